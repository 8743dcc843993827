// SPDX-License-Identifier: GPL-2.0-or-later
// Game controllers through SDL's game-controller interface: pads plugged in and out while the game
// runs, their d-pad, left stick and buttons turned into the game's pad events (platform/Pad.h).
//
// SDL would read the pads on every turn of its event loop and, while one is plugged in, make
// every wait for events a poll that wakes each millisecond. The pads are read here instead, once
// before each wait, and a wait is cut short only as far as reading them needs: every 25 ms while
// a pad is plugged in, every quarter of a second (to notice one plugged in) while none is.
#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <array>
#include <vector>

#include "platform/Pad.h"

namespace platform {

class SdlGamepads {
 public:
  // SDL's game-controller subsystem opens on the first Update; where it cannot be opened the game
  // has no pads.
  SdlGamepads();
  ~SdlGamepads();
  SdlGamepads(const SdlGamepads&) = delete;
  SdlGamepads& operator=(const SdlGamepads&) = delete;

  // Reads the pads: what changed, and pads plugged in or out, join SDL's event queue.
  void Update();
  // The longest wait for events, in milliseconds, before the pads must be read again.
  int ReadInterval() const;
  // Whether a pad is plugged in (Update then reads it each time, else only looks for one at the
  // pace ReadInterval gives).
  bool AnyPlugged() const { return !pads_.empty(); }

  // The pad events of one SDL event (none, one, or for an unplugged pad a release of each of its
  // buttons still held); false when the event is not a game controller's.
  bool Translate(const SDL_Event& event, std::vector<PadEvent>& out);

 private:
  struct Pad {
    SDL_GameController* Controller = nullptr;
    SDL_JoystickID Id = -1;
    int Number = 0;
    std::array<bool, kPadButtons> Buttons{};  // the buttons as SDL reports them (d-pad for the directions)
    std::array<bool, 4> Stick{};              // the left stick's directions, Left Right Up Down
    std::array<bool, kPadButtons> Held{};     // what the game was last told
  };
  Pad* Find(SDL_JoystickID id);
  void Plugged(int deviceIndex);
  void Unplugged(SDL_JoystickID id, std::vector<PadEvent>& out);
  void Report(Pad& pad, std::vector<PadEvent>& out);
  void StickAxis(Pad& pad, int axis, int value);

  bool tried_ = false;
  bool open_ = false;
  bool read_ = false;    // read at least once
  Uint64 lastRead_ = 0;  // SDL_GetTicks64 of the last read
  std::vector<Pad> pads_;
};

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
// Online play in the window: this side of a two-player match with a player on another machine,
// the host on the left and the guest on the right, through the rollback session of net/.
//
// While it plays it has the window's timer, keys and pads to itself: each timer event takes the
// packets that came, runs the session's ticks (the game's own key and tick handlers, with the
// host's random values), and shows the round trip and, while the other side lags, a banner. A
// tick's winner shows only once the tick is confirmed, and the match's replay holds the confirmed
// ticks alone. When the session ends the window is back on the menu as it was before, with a note
// saying why, and the replay is kept. Nothing of this runs unless the player chose online play.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/ReplayRecorder.h"
#include "game/MatchSnapshot.h"
#include "platform/Form.h"
#include "platform/VirtualKeys.h"

namespace ui {
class GameForm;
}

namespace app {

// The key that opens the online dialog on the menu.
constexpr std::int16_t kOnlineKey = platform::VirtualKey::N;

struct OnlineChoice {
  bool Host = false;
  std::string Address;  // the host's name or address, for a guest
  std::uint16_t Port = kOnlinePort;
};

class OnlineGame {
 public:
  // `keep` gets each online session's replay once it has ended (not called when nothing was
  // played); `recorder`, when there is one, records nothing meanwhile.
  OnlineGame(ui::GameForm& game, ReplayRecorder* recorder, std::function<void(const RecordedMatch&)> keep);
  ~OnlineGame();
  OnlineGame(const OnlineGame&) = delete;
  OnlineGame& operator=(const OnlineGame&) = delete;

  // Hosts or joins from the menu. A port that cannot be had or a name that does not resolve
  // leaves the menu as it was, with a note saying so.
  void Start(const OnlineChoice& choice);
  bool Active() const;
  // The program ends: a match going on is left, so that the other side hears it at once, and
  // kept as a replay.
  void Finish();

  struct Side;

 private:
  void Pump();
  void PumpSession();
  void ShowWinner();
  void Show(std::int64_t now);
  // The session is over: its replay kept, and the window back on the menu unless the program ends.
  void End(bool backToMenu);

  ui::GameForm& game_;
  ReplayRecorder* recorder_;
  std::function<void(const RecordedMatch&)> keep_;
  std::unique_ptr<Side> side_;
  // The window's handlers while no online match plays, and the state of the game to go back to.
  struct Saved {
    std::function<void()> OnTimer;
    std::function<bool()> Idle;
    std::function<void(std::int16_t, int)> OnKeyDown, OnKeyUp;
    std::function<void()> OnDeactivate;
    std::function<void(int)> PauseClick;
    std::int32_t Interval = 10;
    std::array<std::string, 3> Hud;
    game::MatchSnapshot Match;
  } saved_;
};

}  // namespace app

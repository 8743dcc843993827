// SPDX-License-Identifier: GPL-2.0-or-later
// Records every match played in the window as a script of the runner (docs/runner.md): the keys,
// clicks and ring moves at their ticks, and every random value drawn, queued with `random` just
// before the event that draws it. The state a match starts from is what the session did before
// it, so a match's script holds the session from start-up, the part before the match marked off
// as such; `tamblix-trace` then reaches the very same state, tick for tick.
//
// It sits between the game window and the real services: the window's key, click, move and timer
// handlers are wrapped, and RandomUnit() and the dialogs pass through it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace ui {
class GameForm;
}

namespace app {

// The line that parts what came before a match from the match itself.
constexpr const char* kMatchMarker = "# the match";

struct RecordedMatch {
  std::string Script;  // the commands, the session before the match first; no header
  int GameMode = 0;    // 0 one player, 1 two players
  int LeftLives = 0;   // the score at its end
  int RightLives = 0;
  bool Won = false;        // ended by the winner dialog, not by Escape or the end of the program
  std::int64_t Ticks = 0;  // of the match itself
};

// A random value as the script writes it: the shortest decimal that reads back as the same 32-bit
// float, whether it is read as a float or as a double rounded to float.
std::string RandomValueText(float value);

class ReplayRecorder : public platform::Services {
 public:
  // `keep` gets each match once it has ended, unless it was left before a life was lost.
  ReplayRecorder(platform::Services& inner, std::function<void(const RecordedMatch&)> keep);

  // Wraps the handlers of the game window; call once, after the window is made.
  void Attach(ui::GameForm& game);

  // The program is ending: a match still going is kept as it stands.
  void Finish();

  // While paused (a replay plays in the window) nothing is recorded: every event passes straight
  // to the game, and the session goes on afterwards from the state it was paused in.
  void Pause(bool paused) { paused_ = paused; }

  void ShowModal(platform::Form& dialog, platform::Form& owner) override;
  float RandomUnit() override;
  platform::MusicPlayer& Music() override { return inner_.Music(); }
  void EndProgram() override { inner_.EndProgram(); }

 private:
  // One event other than a tick: `run` runs the game's handler, `line` is its command.
  void Event(const std::function<void()>& run, std::string line);
  void Tick(const std::function<void()>& run);
  void FlushTicks();
  void FlushRandom();
  void EndMatch();

  struct Nested;

  platform::Services& inner_;
  std::function<void(const RecordedMatch&)> keep_;
  std::vector<std::string> lines_;  // the session since start-up
  std::vector<float> drawn_;        // random values not yet written
  std::int64_t ticks_ = 0;          // ticks not yet written
  static constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);
  std::size_t matchStart_ = kNoMatch;  // the first line of the match going on
  std::int64_t matchTicks_ = 0;
  int matchMode_ = 0;
  int depth_ = 0;     // events running
  bool won_ = false;  // the winner dialog came up in this tick
  bool paused_ = false;
  int wonLeft_ = 0, wonRight_ = 0;
};

}  // namespace app

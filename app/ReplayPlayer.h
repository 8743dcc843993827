// Plays a replay back in the window: the session before the match as fast as it runs, while the
// game starts up (in steps between frames, once the window shows, for a session too long to wait
// for), then the match at the real pace of Timer1 (or `speed` times it). The replay's keys, clicks
// and random values take the place of the player's; of the player's own input only Escape counts,
// and ends the program. The game's handlers stay as they are: events the game raises itself while
// a replayed one runs (Enter on the menu clicks the item under the ring) reach it as in the session,
// and only those that come from the player meanwhile are dropped. Once the last command has run the
// last picture stays until then.
//
// Like the recorder it sits between the game window and the real services.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>

#include "app/ReplayReader.h"
#include "platform/Services.h"

namespace ui {
class GameForm;
}

namespace app {

class ReplayPlayer : public platform::Services {
 public:
  ReplayPlayer(platform::Services& inner, Replay replay, double speed);

  // Takes over the handlers of the game window; call once, after the window is made.
  void Attach(ui::GameForm& game);

  bool Done() const { return !before_ && matchLeft_ == 0 && ticksLeft_ == 0; }
  // While the session before the match still runs, in steps between frames.
  bool CatchingUp() const { return before_; }

  // The dialogs of the session before the match are closed at once, as the runner closes them;
  // those of the match itself show, and wait for the player as in a game.
  void ShowModal(platform::Form& dialog, platform::Form& owner) override;
  // The values the replay queued, in order; a replay that runs out of them is damaged, and that
  // is a failure naming its line.
  float RandomUnit() override;
  platform::MusicPlayer& Music() override { return inner_.Music(); }
  void EndProgram() override { inner_.EndProgram(); }

 private:
  void Run(const runner::Command& command);
  // Runs the match's commands up to and including its next tick; false when there are none.
  bool NextTick();
  // Runs the session before the match on from where it stopped, for about `budget`; true once it
  // has all run. A session of days is so run in steps between which the window shows and takes
  // Escape.
  bool RunBefore(std::chrono::steady_clock::duration budget);
  // One Timer event of the game window, as the window raises it: none while Timer1 is stopped.
  void TickOnce();

  platform::Services& inner_;
  Replay replay_;
  double speed_;
  double owed_ = 0;                            // ticks due at this speed and not yet run
  ReplayPart::Cursor beforeNext_, matchNext_;  // the next commands of either part
  std::int64_t beforeTicksLeft_ = 0;           // of the `tick N` of the session before the match being run
  std::size_t matchLeft_ = 0;                  // commands of the match not yet begun
  std::int64_t ticksLeft_ = 0;                 // of the `tick N` of the match being run
  int line_ = 0;                               // of the command running, for messages
  bool before_ = true;                         // running the session before the match
  bool driving_ = false;                       // running a command of the replay: the menu's items take events
  std::deque<float> queue_;

  // The game's own handlers, which the replay drives.
  std::function<void(std::int16_t, int)> keyDown_, keyUp_;
  std::function<void()> timer_;
  platform::Timer* timer1_ = nullptr;
  ui::GameForm* game_ = nullptr;
  std::function<void(int)> click_[4], move_[4];
};

}  // namespace app

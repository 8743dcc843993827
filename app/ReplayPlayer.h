// SPDX-License-Identifier: GPL-2.0-or-later
// Plays a replay back in the window, given with --replay or chosen from the replays dialog on the
// menu: the session before the match as fast as it runs (in steps between frames, once the window
// shows, for a session too long to wait for), then the match at the real pace of Timer1 (or
// `speed` times it). The replay's keys, clicks and random values take the place of the player's.
// The game's handlers stay as they are: events the game raises itself while a replayed one runs
// (Enter on the menu clicks the item under the ring) reach it as in the session, and only those
// that come from the player meanwhile are dropped.
//
// Of the player's own keys only the viewer's count while a replay plays: Space pauses and goes on,
// + and - double and halve the speed (0.25 to 16), the right arrow runs one tick while paused, and
// Escape ends the program (--replay) or goes back to the menu (a replay chosen there). A caption
// says "replay" with the speed, and "end of replay" once the last command has run; the last
// picture then stays. While no replay plays, everything passes through as if the player were not
// there.
//
// Like the recorder it sits between the game window and the real services.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "app/ReplayReader.h"
#include "game/MatchSnapshot.h"
#include "platform/Services.h"

namespace ui {
class GameForm;
}

namespace app {

class ReplayPlayer : public platform::Services {
 public:
  // Plays nothing until Play.
  explicit ReplayPlayer(platform::Services& inner);
  // Plays `replay` from start-up (--replay): the session before the match runs in the window's Load.
  ReplayPlayer(platform::Services& inner, Replay replay, double speed);

  // Takes over the handlers of the game window; call once, after the window is made.
  void Attach(ui::GameForm& game);

  // From the menu: the window as it opened, the session before the match at once, then the match.
  // `stopped` is told once the viewer has left it by Escape (with an empty text), or why it could
  // not be played; by then the game is back on the menu, as it was before.
  void Play(Replay replay, double speed, std::function<void(const std::string& problem)> stopped);
  bool Playing() const { return playing_; }
  bool Done() const { return !before_ && matchLeft_ == 0 && ticksLeft_ == 0; }
  // While the session before the match still runs, in steps between frames.
  bool CatchingUp() const { return before_; }
  double Speed() const { return speed_; }
  bool Paused() const { return paused_; }

  // A key of the viewer's while a replay plays.
  void ViewerKey(std::int16_t code);

  // The dialogs of the session before the match are closed at once, as the runner closes them;
  // those of the match itself show, and wait for the player as in a game.
  void ShowModal(platform::Form& dialog, platform::Form& owner) override;
  // The values the replay queued, in order; a replay that runs out of them is damaged, and that
  // is a failure naming its line.
  float RandomUnit() override;
  platform::MusicPlayer& Music() override { return inner_.Music(); }
  void EndProgram() override { inner_.EndProgram(); }

 private:
  void Begin(Replay replay, double speed);
  // The session before the match on for about `budget`, and the caption once it has all run.
  void CatchUp(std::chrono::steady_clock::duration budget);
  void Run(const runner::Command& command);
  // Runs the match's commands up to and including its next tick; false when there are none.
  bool NextTick();
  // Runs the session before the match on from where it stopped, for about `budget`; true once it
  // has all run. A session of days is so run in steps between which the window shows and takes
  // Escape.
  bool RunBefore(std::chrono::steady_clock::duration budget);
  // One Timer event of the game window, as the window raises it: none while Timer1 is stopped.
  void TickOnce();
  void TimerEvent();
  void ShowCaption();
  // A replay from the menu: runs `step`, and ends the playback with the reason when it fails.
  void Guarded(const std::function<void()>& step);
  void Stop(const std::string& problem);

  platform::Services& inner_;
  Replay replay_;
  double speed_ = 1.0;
  double owed_ = 0;                            // ticks due at this speed and not yet run
  ReplayPart::Cursor beforeNext_, matchNext_;  // the next commands of either part
  std::int64_t beforeTicksLeft_ = 0;           // of the `tick N` of the session before the match being run
  std::size_t matchLeft_ = 0;                  // commands of the match not yet begun
  std::int64_t ticksLeft_ = 0;                 // of the `tick N` of the match being run
  int line_ = 0;                               // of the command running, for messages
  bool playing_ = false;
  bool before_ = false;   // running the session before the match
  bool driving_ = false;  // running a command of the replay: the menu's items take events
  bool paused_ = false;
  bool fromFile_ = false;  // --replay
  std::deque<float> queue_;
  std::function<void(const std::string&)> stopped_;

  // What a replay played from the menu puts back when it stops.
  struct Saved {
    game::MatchSnapshot Match;
    std::array<bool, 4> Rings{};
    std::array<std::string, 3> Hud;
    std::int32_t Interval = 10;
  } saved_;

  // The game's own handlers, which the replay drives.
  std::function<void(std::int16_t, int)> keyDown_, keyUp_;
  std::function<void()> timer_;
  platform::Timer* timer1_ = nullptr;
  ui::GameForm* game_ = nullptr;
  std::function<void(int)> click_[4], move_[4];
};

}  // namespace app

// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ReplayPlayer.h"

#include <algorithm>
#include <charconv>

#include "app/Options.h"
#include "game/MatchState.h"
#include "platform/Failure.h"
#include "platform/VirtualKeys.h"
#include "ui/GameForm.h"
#include "ui/Language.h"

namespace app {

namespace vk = platform::VirtualKey;

namespace {

// The session before the match runs while the game loads (or the replay is chosen) for at most
// this long, so that the window of any real session opens on the match's start; what is left then
// runs in steps of most of a tick, each between two frames.
constexpr std::chrono::milliseconds kBeforeAtLoad{250};
constexpr std::chrono::milliseconds kBeforeEachTick{8};

}  // namespace

ReplayPlayer::ReplayPlayer(platform::Services& inner) : inner_(inner) {}

// The replay counts as playing from here on, even before Attach. fromFile_ also decides that
// Escape ends the program and that failures pass through Guarded.
ReplayPlayer::ReplayPlayer(platform::Services& inner, Replay replay, double speed) : inner_(inner) {
  Begin(std::move(replay), speed);
  fromFile_ = true;
}

void ReplayPlayer::Begin(Replay replay, double speed) {
  replay_ = std::move(replay);
  speed_ = speed;
  owed_ = 0;
  // The cursors are views into the text that replay_ keeps alive, so they are taken after the move
  // and are of use only until replay_ is replaced.
  beforeNext_ = replay_.Before.Start();
  matchNext_ = replay_.Match.Start();
  beforeTicksLeft_ = 0;
  matchLeft_ = replay_.Match.size();
  ticksLeft_ = 0;
  line_ = 0;
  paused_ = false;
  // Set even when that session is empty, so Done() stays false until CatchUp has found its end.
  before_ = true;
  queue_.clear();
  playing_ = true;
}

void ReplayPlayer::Attach(ui::GameForm& game) {
  game_ = &game;
  platform::Form& window = game.Window();
  // The handlers found here are the ones the replay drives. Run and TickOnce call these copies
  // directly and so get past the wrappers set below.
  keyDown_ = window.OnKeyDown;
  keyUp_ = window.OnKeyUp;
  timer_ = window.Timer1.OnTimer;
  timer1_ = &window.Timer1;
  for (std::size_t i = 0; i < 4; ++i) {
    platform::ImageWidget& image = *game.ControlImage[i];
    click_[i] = image.OnClick;
    move_[i] = image.OnMouseMove;
    // While a replay plays, the player's pointer changes nothing: the replay chooses.
    image.OnClick = [this, i](int index) {
      if ((!playing_ || driving_) && click_[i]) click_[i](index);
    };
    image.OnMouseMove = [this, i](int index) {
      if ((!playing_ || driving_) && move_[i]) move_[i](index);
    };
  }
  window.OnKeyDown = [this](std::int16_t code, int shift) {
    if (!playing_) {
      if (keyDown_) keyDown_(code, shift);
      return;
    }
    ViewerKey(code);
  };
  window.OnKeyUp = [this](std::int16_t code, int shift) {
    if (!playing_ && keyUp_) keyUp_(code, shift);
  };

  if (fromFile_) {
    auto load = window.OnLoad;
    window.OnLoad = [this, load] {
      if (load) load();
      CatchUp(kBeforeAtLoad);
    };
  }
  // The ticks drive the replay, on the menu too; once it has ended, or while it is paused,
  // nothing moves.
  auto idle = window.Timer1.Idle;
  // Reads as: while playing, idle when done or paused; otherwise whatever the earlier Idle says,
  // and not idle if there was none.
  window.Timer1.Idle = [this, idle] { return playing_ ? Done() || paused_ : idle && idle(); };
  window.Timer1.OnTimer = [this] {
    if (!playing_) {
      if (timer_) timer_();
      return;
    }
    Guarded([this] { TimerEvent(); });
  };
}

void ReplayPlayer::Play(Replay replay, double speed, std::function<void(const std::string& problem)> stopped) {
  ui::GameForm& game = *game_;
  // All that Stop puts back is saved before Restart and the replay change it.
  game::SaveMatch(saved_.Match);
  const auto rings = game.MenuRings();
  for (std::size_t i = 0; i < 4; ++i) saved_.Rings[i] = rings[i]->Visible;
  saved_.Hud = {game.PlayerOneLiveLabel->Caption(), game.PlayerTwoLiveLabel->Caption(), game.TimerLabel->Caption()};
  saved_.Interval = timer1_->Interval;
  // Set before the guarded step, which can already fail and call it.
  stopped_ = std::move(stopped);
  Begin(std::move(replay), speed);
  Guarded([this] {
    game_->Restart();
    CatchUp(kBeforeAtLoad);
  });
}

void ReplayPlayer::CatchUp(std::chrono::steady_clock::duration budget) {
  before_ = !RunBefore(budget);
  ShowCaption();
}

bool ReplayPlayer::RunBefore(std::chrono::steady_clock::duration budget) {
  const auto until = std::chrono::steady_clock::now() + budget;
  runner::Command command;
  for (unsigned n = 1;; ++n) {
    // The clock is read on every 256th step only, so a call can run past its budget by the steps
    // in between.
    if (n % 256 == 0 && std::chrono::steady_clock::now() >= until) return false;
    if (beforeTicksLeft_ > 0) {
      --beforeTicksLeft_;
      Run(command);  // one tick of the `tick N`
      continue;
    }
    if (!beforeNext_.Next(command)) return true;
    if (command.Kind == runner::CommandKind::Tick) {
      beforeTicksLeft_ = command.Number;
      command.Number = 1;
      continue;
    }
    Run(command);
  }
}

void ReplayPlayer::Guarded(const std::function<void()>& step) {
  if (fromFile_) return step();  // a failure ends the program, as every other does
  try {
    step();
  } catch (const platform::Failure& failure) {
    // The exception skipped CatchUp's own assignment, which would leave the flag set after the
    // playback has ended.
    before_ = false;
    Stop(failure.Subject() + ": " + failure.Reason());
  }
}

void ReplayPlayer::Stop(const std::string& problem) {
  if (!playing_) return;
  // Cleared first, so that whatever the calls below set off reaches the real services and the
  // game's own handlers, and a second Stop does nothing.
  playing_ = false;
  ui::GameForm& game = *game_;
  game.HideReplayCaption();
  game.ShowMenuScreen();
  // Restored after ShowMenuScreen, so that the saved values are the ones that remain, whatever
  // showing the menu sets.
  game::RestoreMatch(saved_.Match);
  const auto rings = game.MenuRings();
  for (std::size_t i = 0; i < 4; ++i) rings[i]->Visible = saved_.Rings[i];
  game.PlayerOneLiveLabel->SetCaption(saved_.Hud[0]);
  game.PlayerTwoLiveLabel->SetCaption(saved_.Hud[1]);
  game.TimerLabel->SetCaption(saved_.Hud[2]);
  timer1_->Interval = saved_.Interval;
  queue_.clear();
  replay_ = Replay{};
  // Moved out before the call: the callback may open the dialog and start another Play, which sets
  // stopped_ anew.
  if (auto stopped = std::move(stopped_)) stopped(problem);
}

void ReplayPlayer::TimerEvent() {
  if (paused_) return;
  if (before_) return CatchUp(kBeforeEachTick);
  // Each Timer1 event adds the speed and whole ticks are run off it. At 0.25 every fourth event
  // runs a tick; at 4 each event runs four.
  owed_ += speed_;
  while (owed_ >= 1.0) {
    owed_ -= 1.0;
    if (!NextTick()) {
      // Nothing is left to run, so the rest of the debt is dropped.
      owed_ = 0;
      break;
    }
  }
  if (Done()) ShowCaption();
}

void ReplayPlayer::ViewerKey(std::int16_t code) {
  switch (code) {
    case vk::Escape:
      if (fromFile_) return inner_.EndProgram();
      return Stop("");
    case vk::Space:
    case vk::Pause:
      if (Done()) return;
      paused_ = !paused_;
      // A part of a tick still owed is dropped, so playback goes on from a whole tick.
      owed_ = 0;
      break;
    case vk::Equals:
    case vk::KeypadPlus: speed_ = std::min(kMaxSpeed, speed_ * 2); break;
    case vk::Minus:
    case vk::KeypadMinus: speed_ = std::max(kMinSpeed, speed_ / 2); break;
    case vk::Right:
      // One tick whatever the speed, and nothing is added to owed_. Guarded, because a damaged
      // replay can fail here as well as on the timer.
      if (paused_ && !before_ && !Done()) Guarded([this] { NextTick(); });
      break;
    default: return;
  }
  // A failed step has already stopped the playback and hidden the caption, which must not come
  // back over the menu.
  if (playing_) ShowCaption();
}

void ReplayPlayer::ShowCaption() {
  std::string caption;
  if (Done()) {
    caption = ui::Translated("КОНЕЦ ПОВТОРА");
  } else {
    char speed[16];
    // Gives the shortest form, whatever the locale: "2", "0.5", "0.25".
    const auto end = std::to_chars(speed, speed + sizeof speed, speed_).ptr;
    caption = ui::Translated("ПОВТОР") + "  \u00d7" + std::string(speed, end);
    if (paused_) caption += "  " + ui::Translated("пауза");
  }
  game_->ShowReplayCaption(caption);
}

void ReplayPlayer::Run(const runner::Command& command) {
  // Kept for RandomUnit, which names this line when the values run out.
  line_ = command.Line;
  ui::GameForm& game = *game_;
  // What the game does on the replay's events counts; what comes from the player meanwhile does not.
  struct Driving {
    bool& Flag;
    explicit Driving(bool& flag) : Flag(flag) { Flag = true; }
    // Runs on an exception too, so a failed command does not leave the player's pointer able to
    // act on the menu's items.
    ~Driving() { Flag = false; }
  } driving(driving_);
  switch (command.Kind) {
    // Nothing is drawn yet: the values wait for the events that follow, so the script must give
    // them before the event that uses them.
    case runner::CommandKind::Random: queue_.insert(queue_.end(), command.Values.begin(), command.Values.end()); break;
    case runner::CommandKind::Click:
    case runner::CommandKind::Move: {
      const auto index = static_cast<std::size_t>(command.Number);
      // As the runner does: a hidden widget gets no events.
      if (game.ControlImage[index]->Visible) {
        const auto& handler = command.Kind == runner::CommandKind::Click ? click_[index] : move_[index];
        if (handler) handler(static_cast<int>(index));
      }
      break;
    }
    case runner::CommandKind::KeyDown:
      if (keyDown_) keyDown_(static_cast<std::int16_t>(command.Number), 0);
      break;
    case runner::CommandKind::KeyUp:
      if (keyUp_) keyUp_(static_cast<std::int16_t>(command.Number), 0);
      break;
    case runner::CommandKind::Tick:
      for (std::int64_t i = 0; i < command.Number; ++i) TickOnce();
      break;
    default: break;  // the reader lets nothing else in
  }
}

void ReplayPlayer::TickOnce() {
  if (timer1_->Enabled && timer_) timer_();
}

// For `tick 3` the first call runs one tick and leaves 2 in ticksLeft_, and the next two calls run
// those. Commands after the last tick are run by one more call, which returns false.
bool ReplayPlayer::NextTick() {
  if (ticksLeft_ > 0) {
    --ticksLeft_;
    TickOnce();
    return true;
  }
  runner::Command command;
  while (matchLeft_ > 0 && matchNext_.Next(command)) {
    --matchLeft_;
    if (command.Kind != runner::CommandKind::Tick) {
      Run(command);
      continue;
    }
    // Passed over, since ticksLeft_ would become -1 and Done() would never be true.
    if (command.Number == 0) continue;
    line_ = command.Line;
    ticksLeft_ = command.Number - 1;
    TickOnce();
    return true;
  }
  return false;
}

void ReplayPlayer::ShowModal(platform::Form& dialog, platform::Form& owner) {
  if (!playing_ || !before_) return inner_.ShowModal(dialog, owner);
  dialog.Reopen();
  // The default button is clicked in place of the player. A dialog without one is left as it is,
  // and the session goes on.
  if (const platform::Button* ok = dialog.DefaultButton()) ok->Click();
}

float ReplayPlayer::RandomUnit() {
  if (!playing_) return inner_.RandomUnit();
  if (queue_.empty()) {
    // The failure leaves through the game's handler that asked for the value, up to Guarded.
    platform::Fail(platform::FailureKind::Random, replay_.Name + ", line " + std::to_string(line_),
                   "the replay gives no random value for this point: it is damaged or was not recorded by this "
                   "version of the game");
  }
  const float value = queue_.front();
  queue_.pop_front();
  return value;
}

}  // namespace app

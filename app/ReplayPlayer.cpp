#include "app/ReplayPlayer.h"

#include "platform/Failure.h"
#include "platform/VirtualKeys.h"
#include "ui/GameForm.h"

namespace app {

namespace {

// The session before the match runs while the game loads for at most this long, so that the
// window of any real session opens on the match's start; what is left then runs in steps of most
// of a tick, each between two frames.
constexpr std::chrono::milliseconds kBeforeAtLoad{250};
constexpr std::chrono::milliseconds kBeforeEachTick{8};

}  // namespace

ReplayPlayer::ReplayPlayer(platform::Services& inner, Replay replay, double speed)
    : inner_(inner),
      replay_(std::move(replay)),
      speed_(speed),
      beforeNext_(replay_.Before.Start()),
      matchNext_(replay_.Match.Start()),
      matchLeft_(replay_.Match.size()) {}

void ReplayPlayer::Attach(ui::GameForm& game) {
  game_ = &game;
  platform::Form& window = game.Window();
  keyDown_ = window.OnKeyDown;
  keyUp_ = window.OnKeyUp;
  timer_ = window.Timer1.OnTimer;
  timer1_ = &window.Timer1;
  for (std::size_t i = 0; i < 4; ++i) {
    platform::ImageWidget& image = *game.ControlImage[i];
    click_[i] = image.OnClick;
    move_[i] = image.OnMouseMove;
    // The player's pointer changes nothing: the replay chooses. The game's own handlers stay
    // where the game raises them, so an item chosen by a replayed key (Enter on the menu, a pad's
    // button) is chosen as it was in the session.
    image.OnClick = [this, i](int index) {
      if (driving_ && click_[i]) click_[i](index);
    };
    image.OnMouseMove = [this, i](int index) {
      if (driving_ && move_[i]) move_[i](index);
    };
  }
  window.OnKeyDown = [this](std::int16_t code, int) {
    if (code == platform::VirtualKey::Escape) inner_.EndProgram();
  };
  window.OnKeyUp = [](std::int16_t, int) {};

  auto load = window.OnLoad;
  window.OnLoad = [this, load] {
    if (load) load();
    before_ = !RunBefore(kBeforeAtLoad);
  };
  // The ticks drive the replay, on the menu too; once it has ended nothing moves any more.
  window.Timer1.Idle = [this] { return Done(); };
  window.Timer1.OnTimer = [this] {
    if (before_) {
      before_ = !RunBefore(kBeforeEachTick);
      return;
    }
    owed_ += speed_;
    while (owed_ >= 1.0) {
      owed_ -= 1.0;
      if (!NextTick()) {
        owed_ = 0;
        return;
      }
    }
  };
}

void ReplayPlayer::Run(const runner::Command& command) {
  line_ = command.Line;
  ui::GameForm& game = *game_;
  // What the game does on the replay's events counts; what comes from the player meanwhile does not.
  struct Driving {
    bool& Flag;
    explicit Driving(bool& flag) : Flag(flag) { Flag = true; }
    ~Driving() { Flag = false; }
  } driving(driving_);
  switch (command.Kind) {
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

bool ReplayPlayer::RunBefore(std::chrono::steady_clock::duration budget) {
  const auto until = std::chrono::steady_clock::now() + budget;
  runner::Command command;
  for (unsigned n = 1;; ++n) {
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
    if (command.Number == 0) continue;
    line_ = command.Line;
    ticksLeft_ = command.Number - 1;
    TickOnce();
    return true;
  }
  return false;
}

void ReplayPlayer::ShowModal(platform::Form& dialog, platform::Form& owner) {
  if (!before_) return inner_.ShowModal(dialog, owner);
  dialog.Reopen();
  if (const platform::Button* ok = dialog.DefaultButton()) ok->Click();
}

float ReplayPlayer::RandomUnit() {
  if (queue_.empty()) {
    platform::Fail(platform::FailureKind::Random, replay_.Name + ", line " + std::to_string(line_),
                   "the replay gives no random value for this point: it is damaged or was not recorded by this "
                   "version of the game");
  }
  const float value = queue_.front();
  queue_.pop_front();
  return value;
}

}  // namespace app

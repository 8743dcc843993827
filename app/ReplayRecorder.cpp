// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ReplayRecorder.h"

#include <array>
#include <charconv>

#include "game/MatchState.h"
#include "ui/GameForm.h"

namespace app {

std::string RandomValueText(float value) {
  // The shortest decimal of the value as a double is exact enough to give back that double, which
  // is the float itself; reading it as a float rounds to the same value.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, static_cast<double>(value));
  return std::string(text, result.ptr);
}

ReplayRecorder::ReplayRecorder(platform::Services& inner, std::function<void(const RecordedMatch&)> keep)
    : inner_(inner), keep_(std::move(keep)) {}

void ReplayRecorder::Attach(ui::GameForm& game) {
  platform::Form& window = game.Window();
  auto keyDown = window.OnKeyDown;
  auto keyUp = window.OnKeyUp;
  auto timer = window.Timer1.OnTimer;
  window.OnKeyDown = [this, keyDown](std::int16_t code, int shift) {
    Event([&] { keyDown(code, shift); }, "keydown " + std::to_string(code));
  };
  window.OnKeyUp = [this, keyUp](std::int16_t code, int shift) {
    Event([&] { keyUp(code, shift); }, "keyup " + std::to_string(code));
  };
  window.Timer1.OnTimer = [this, timer] { Tick(timer); };

  const std::array<platform::Shape*, 4> rings = game.MenuRings();
  for (platform::ImageWidget* image : game.ControlImage) {
    auto click = image->OnClick;
    auto move = image->OnMouseMove;
    image->OnClick = [this, click](int index) { Event([&] { click(index); }, "click " + std::to_string(index)); };
    // The pointer moving over an item shows its ring; only a move that changes the rings is
    // written (every other leaves the game as it was).
    image->OnMouseMove = [this, move, rings](int index) {
      if (depth_ > 0 || paused_) return move(index);
      bool changed = false;
      bool before[4];
      for (int i = 0; i < 4; ++i) before[i] = rings[i]->Visible;
      move(index);
      for (int i = 0; i < 4; ++i) changed = changed || before[i] != rings[i]->Visible;
      if (!changed) return;
      FlushTicks();
      lines_.push_back("move " + std::to_string(index));
    };
  }
}

void ReplayRecorder::FlushRandom() {
  // A line of at most 16 values keeps the file easy to read.
  for (std::size_t i = 0; i < drawn_.size(); i += 16) {
    std::string line = "random";
    for (std::size_t j = i; j < drawn_.size() && j < i + 16; ++j) line += " " + RandomValueText(drawn_[j]);
    lines_.push_back(std::move(line));
  }
  drawn_.clear();
}

void ReplayRecorder::FlushTicks() {
  if (ticks_ == 0) return;
  // The values the ticks drew go before them: the queue hands them out in order.
  FlushRandom();
  lines_.push_back(ticks_ == 1 ? "tick" : "tick " + std::to_string(ticks_));
  ticks_ = 0;
}

// Keeps count of the events running, so that one raised by another (Enter on the menu clicks
// the item under the ring) is left to the outer one, which raises it again when replayed.
struct ReplayRecorder::Nested {
  int& Depth;
  explicit Nested(int& depth) : Depth(depth) { ++Depth; }
  ~Nested() { --Depth; }
};

void ReplayRecorder::Event(const std::function<void()>& run, std::string line) {
  if (depth_ > 0 || paused_) return run();
  FlushTicks();
  const std::size_t start = lines_.size();
  const bool wasInMatch = game::InMatch != 0;
  {
    Nested nested(depth_);
    run();
  }
  const bool inMatch = game::InMatch != 0;
  // Escape ends the match before its own line: the match's script ends on its last tick, so the
  // last state is the last picture the match showed.
  if (wasInMatch && !inMatch) EndMatch();
  FlushRandom();
  lines_.push_back(std::move(line));
  if (!wasInMatch && inMatch) {
    matchStart_ = start;
    matchTicks_ = 0;
    matchMode_ = game::GameMode;
  }
}

void ReplayRecorder::Tick(const std::function<void()>& run) {
  if (paused_) return run();
  won_ = false;
  run();
  ++ticks_;
  if (matchStart_ != kNoMatch) ++matchTicks_;
  if (won_) {
    // The winner's OK has started the next match already, from the state the dialog left.
    FlushTicks();
    EndMatch();
    won_ = false;  // the win was that match's: the one it started has won nothing yet
    if (game::InMatch != 0) {
      matchStart_ = lines_.size();
      matchTicks_ = 0;
      matchMode_ = game::GameMode;
    }
  }
}

void ReplayRecorder::ShowModal(platform::Form& dialog, platform::Form& owner) {
  if (dialog.Name == "WinForm" && !paused_) {
    won_ = true;
    wonLeft_ = game::LeftPlayer.Lives;
    wonRight_ = game::RightPlayer.Lives;
  }
  inner_.ShowModal(dialog, owner);
}

float ReplayRecorder::RandomUnit() {
  const float value = inner_.RandomUnit();
  drawn_.push_back(value);
  return value;
}

void ReplayRecorder::EndMatch() {
  if (matchStart_ == kNoMatch) return;
  const std::size_t start = matchStart_;
  matchStart_ = kNoMatch;
  RecordedMatch match;
  match.GameMode = matchMode_;
  match.Won = won_;
  match.LeftLives = won_ ? wonLeft_ : game::LeftPlayer.Lives;
  match.RightLives = won_ ? wonRight_ : game::RightPlayer.Lives;
  // A match left (by Escape or the end of the program) before either player lost a life is not
  // worth watching: chosen by mistake, or the one the winner's OK starts at once. One that ran no
  // tick lost none, whatever the lives say (the program ended at the winner dialog, which closed
  // without its OK and left the won match's lives standing).
  const bool untouched = match.LeftLives == game::StartLives && match.RightLives == game::StartLives;
  if (!match.Won && (untouched || matchTicks_ == 0)) return;
  match.Ticks = matchTicks_;
  if (start > 0) match.Script += "# the session before the match, from start-up: the state the match starts from\n";
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (i == start) match.Script += std::string(kMatchMarker) + "\n";
    match.Script += lines_[i] + "\n";
  }
  if (start == lines_.size()) match.Script += std::string(kMatchMarker) + "\n";
  keep_(match);
}

void ReplayRecorder::Finish() {
  if (paused_) return;  // the session was on the menu when the replay began
  FlushTicks();
  if (game::InMatch != 0) EndMatch();
}

}  // namespace app

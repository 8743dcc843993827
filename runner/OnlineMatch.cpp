#include "runner/OnlineMatch.h"

#include <charconv>
#include <cstdlib>

#include "game/MatchSnapshot.h"
#include "game/MatchState.h"
#include "game/PlayerControls.h"
#include "platform/Failure.h"

namespace runner {

namespace {

void AppendNumber(std::string& out, std::int64_t v) {
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// The shortest decimal that reads back as the same 32-bit float, also when read as a double and
// then rounded, as the script reader does.
void AppendRandom(std::string& out, float v) {
  char text[48];
  char* end = std::to_chars(text, text + sizeof text, v).ptr;
  *end = '\0';
  if (static_cast<float>(std::strtod(text, nullptr)) != v) {
    end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 9).ptr;
  }
  out.append(text, end);
}

}  // namespace

std::optional<std::uint8_t> OnlineKeyEvent(std::int64_t keyCode, bool pressed) {
  const int phase = pressed ? game::KeyPressed : game::KeyReleased;
  switch (keyCode) {
    case 65:
    case 37: return net::KeyEventCode(game::ActionLeft, phase);
    case 68:
    case 39: return net::KeyEventCode(game::ActionRight, phase);
    case 87:
    case 38: return net::KeyEventCode(game::ActionJump, phase);
    default: return std::nullopt;
  }
}

std::int16_t PlayerKeyCode(std::uint8_t keyEvent, bool leftPlayer) {
  switch (net::KeyEventAction(keyEvent)) {
    case game::ActionLeft: return leftPlayer ? 65 : 37;
    case game::ActionRight: return leftPlayer ? 68 : 39;
    default: return leftPlayer ? 87 : 38;
  }
}

OnlineMatch::OnlineMatch(Runner& runner) : runner_(runner) {
  runner_.Services().RandomSource = [this] {
    if (next_ >= randoms_.size()) {
      platform::Fail(platform::FailureKind::Random, "RandomUnit",
                     "the host's script queued no further random value (add values to its 'random' lines)");
    }
    return randoms_[next_++];
  };
}

net::MatchStart OnlineMatch::HostStart(std::vector<float> randoms, std::uint32_t ticks) {
  net::MatchStart start;
  Save(start.State);
  start.State.RandomNext = 0;
  start.Randoms = std::move(randoms);
  start.Ticks = ticks;
  return start;
}

void OnlineMatch::Begin(const net::MatchStart& start) {
  randoms_ = start.Randoms;
  game::RestoreMatch(start.State.Match);
  runner_.Game().Window().Timer1.Interval = start.State.TimerInterval;
  next_ = start.State.RandomNext;
  // Both sides open the two-player match from that state, as the menu's item does.
  Command click;
  click.Kind = CommandKind::Click;
  click.Number = 1;
  runner_.Execute(click);
  startTicks_ = runner_.Ticks();
  replay_ = "# the match\n";
  for (std::size_t i = 0; i < randoms_.size(); ++i) {
    replay_ += i % 100 == 0 ? "random " : " ";
    AppendRandom(replay_, randoms_[i]);
    if (i % 100 == 99 || i + 1 == randoms_.size()) replay_ += '\n';
  }
  replay_ += "click 1\n";
}

void OnlineMatch::Save(net::MatchState& into) {
  game::SaveMatch(into.Match);
  into.TimerInterval = runner_.Game().Window().Timer1.Interval;
  into.RandomNext = next_;
}

void OnlineMatch::Restore(const net::MatchState& from, std::uint32_t tick) {
  game::RestoreMatch(from.Match);
  runner_.Game().Window().Timer1.Interval = from.TimerInterval;
  next_ = from.RandomNext;
  runner_.SetTicks(startTicks_ + tick);
}

void OnlineMatch::Tick(std::uint32_t tick, const net::TickKeys& left, const net::TickKeys& right) {
  Held& held = held_[tick % held_.size()];
  held.Left = left;
  held.Right = right;
  runner_.HoldOutput(true);
  Command key;
  for (const auto& [keys, isLeft] : {std::pair{&left, true}, std::pair{&right, false}}) {
    for (std::size_t i = 0; i < keys->Count; ++i) {
      key.Kind = net::KeyEventPhase(keys->Events[i]) == game::KeyPressed ? CommandKind::KeyDown : CommandKind::KeyUp;
      key.Number = PlayerKeyCode(keys->Events[i], isLeft);
      runner_.Execute(key);
    }
  }
  Command one;
  one.Kind = CommandKind::Tick;
  one.Number = 1;
  runner_.Execute(one);
  held.Lines = runner_.TakeOutput();
  runner_.HoldOutput(false);
}

void OnlineMatch::Confirm(std::uint32_t tick) {
  Held& held = held_[tick % held_.size()];
  runner_.Write(held.Lines);
  held.Lines.clear();
  if (held.Left.Count == 0 && held.Right.Count == 0) {
    ++quietTicks_;
    return;
  }
  if (quietTicks_ > 0) {
    replay_ += "tick ";
    AppendNumber(replay_, quietTicks_);
    replay_ += '\n';
    quietTicks_ = 0;
  }
  for (const auto& [keys, isLeft] : {std::pair{&held.Left, true}, std::pair{&held.Right, false}}) {
    for (std::size_t i = 0; i < keys->Count; ++i) {
      replay_ += net::KeyEventPhase(keys->Events[i]) == game::KeyPressed ? "keydown " : "keyup ";
      AppendNumber(replay_, PlayerKeyCode(keys->Events[i], isLeft));
      replay_ += '\n';
    }
  }
  quietTicks_ = 1;
}

std::string OnlineMatch::Replay(const std::string& headerLine) const {
  std::string text = headerLine + "\n" + replay_;
  if (quietTicks_ > 0) {
    text += "tick ";
    AppendNumber(text, quietTicks_);
    text += '\n';
  }
  return text;
}

}  // namespace runner

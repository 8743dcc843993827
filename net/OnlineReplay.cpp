// SPDX-License-Identifier: GPL-2.0-or-later
#include "net/OnlineReplay.h"

#include <charconv>
#include <cstdlib>
#include <utility>

#include "game/PlayerControls.h"

namespace net {

namespace {

// Translates keyboard codes to one-byte key events and back, applies pause and OK events to the
// match's hold, and writes confirmed ticks as a script. Begin resets the writer and must come
// before the first Add; Add then takes the ticks in order, and Script may be asked for at any
// point. Ticks without player keys are only counted, and become one "tick" line when a key or the
// end of the script needs them.
void AppendNumber(std::string& out, std::int64_t v) {
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// The shortest decimal that reads back as the same 32-bit float, also when read as a double and
// then rounded, as the script reader does.
void AppendRandom(std::string& out, float v) {
  char text[48];
  // to_chars writes no terminator, and strtod needs one.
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
    case 37: return KeyEventCode(game::ActionLeft, phase);
    case 68:
    case 39: return KeyEventCode(game::ActionRight, phase);
    case 87:
    case 38: return KeyEventCode(game::ActionJump, phase);
    default: return std::nullopt;
  }
}

// The last case also takes action 3, so callers must leave out pause and OK events first, as Add
// does.
std::int16_t PlayerKeyCode(std::uint8_t keyEvent, bool leftPlayer) {
  switch (KeyEventAction(keyEvent)) {
    case game::ActionLeft: return leftPlayer ? 65 : 37;
    case game::ActionRight: return leftPlayer ? 68 : 39;
    default: return leftPlayer ? 87 : 38;
  }
}

bool TakeHoldEvents(MatchHold& hold, const TickKeys& left, const TickKeys& right) {
  for (const auto& [keys, side] : {std::pair{&left, 1}, std::pair{&right, 2}}) {
    for (std::size_t i = 0; i < keys->Count; ++i) {
      // A second pause event from either side resumes. If both sides pause on one tick, the left
      // sets 1 and the right clears it again, so the match runs on.
      if (keys->Events[i] == PauseEvent) hold.PausedBy = hold.PausedBy != 0 ? 0 : static_cast<std::uint8_t>(side);
      if (keys->Events[i] == ReadyEvent && hold.Won) hold.Ready |= static_cast<std::uint8_t>(side);
    }
  }
  // Both OKs (1 | 2 = 3) end the wait for the winner dialog, but a pause stays in force.
  if (hold.Won && hold.Ready == 3) hold = {hold.PausedBy, false, 0};
  return !hold.Frozen();
}

void ReplayWriter::Begin(const std::vector<float>& randoms) {
  text_ = "# the match\n";
  for (std::size_t i = 0; i < randoms.size(); ++i) {
    text_ += i % 100 == 0 ? "random " : " ";
    AppendRandom(text_, randoms[i]);
    if (i % 100 == 99 || i + 1 == randoms.size()) text_ += '\n';
  }
  text_ += "click 1\n";
  quietTicks_ = 0;
  ticks_ = 0;
}

void ReplayWriter::Add(const TickKeys& left, const TickKeys& right, bool ticked) {
  const auto playerKeys = [](const TickKeys& keys) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < keys.Count; ++i) n += KeyEventAction(keys.Events[i]) != 3 ? 1 : 0;
    return n;
  };
  if (ticked) ++ticks_;
  if (playerKeys(left) == 0 && playerKeys(right) == 0) {
    if (ticked) ++quietTicks_;
    return;
  }
  // The waiting ticks go out before the keys, which take effect on the tick after them.
  if (quietTicks_ > 0) {
    text_ += "tick ";
    AppendNumber(text_, quietTicks_);
    text_ += '\n';
    quietTicks_ = 0;
  }
  for (const auto& [keys, isLeft] : {std::pair{&left, true}, std::pair{&right, false}}) {
    for (std::size_t i = 0; i < keys->Count; ++i) {
      if (KeyEventAction(keys->Events[i]) == 3) continue;  // the pause and the OKs are no key
      text_ += KeyEventPhase(keys->Events[i]) == game::KeyPressed ? "keydown " : "keyup ";
      AppendNumber(text_, PlayerKeyCode(keys->Events[i], isLeft));
      text_ += '\n';
    }
  }
  // This tick runs after its keys, so it starts the next count: 5 quiet ticks, a key tick and 3
  // quiet ticks give "tick 5", the key, "tick 4".
  quietTicks_ = ticked ? 1 : 0;
}

std::string ReplayWriter::Script() const {
  // The waiting ticks go into a copy, so a later Add can still extend the same count.
  std::string text = text_;
  if (quietTicks_ > 0) {
    text += "tick ";
    AppendNumber(text, quietTicks_);
    text += '\n';
  }
  return text;
}

}  // namespace net

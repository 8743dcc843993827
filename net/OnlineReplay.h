// SPDX-License-Identifier: GPL-2.0-or-later
// What an online match and its replay share on both programs: a player's keys as the packets
// carry them, and the replay written from the confirmed ticks, in the runner's script language
// (docs/runner.md), which tamblix-trace and the game's --replay read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/Protocol.h"

namespace net {

// The action of a key of either key set (A/D/W or the arrows) as the one player of a side
// presses or releases it; nothing for any other key.
std::optional<std::uint8_t> OnlineKeyEvent(std::int64_t keyCode, bool pressed);
// The key that gives that event to the left player (A/D/W) or to the right one (arrows).
std::int16_t PlayerKeyCode(std::uint8_t keyEvent, bool leftPlayer);

// How the online match stands beyond the game's own state: paused, and by which player. It
// changes only by the tick's events, so it is the same on both sides at every tick.
// A match's winner, where the start says so, holds it too, until both sides have said OK.
struct MatchHold {
  std::uint8_t PausedBy = 0;  // 0, or 1 for the left player (the host), 2 for the right one
  bool Won = false;           // a winner was shown: waiting for both OKs
  std::uint8_t Ready = 0;     // the OKs had: 1 the left side's, 2 the right side's
  bool Frozen() const { return PausedBy != 0 || Won; }
};

// Takes a tick's pause and OK events (the left player's first) into `hold`; true when the game's
// tick runs (the match is neither paused nor waiting for an OK after them).
bool TakeHoldEvents(MatchHold& hold, const TickKeys& left, const TickKeys& right);
// The tick just run showed a winner: the match waits for both OKs.
inline void HoldForWinner(MatchHold& hold) {
  hold.Won = true;
  hold.Ready = 0;
}

// The replay of one online session: the random values and the click that opened the match, then
// both players' confirmed keys at their ticks.
class ReplayWriter {
 public:
  void Begin(const std::vector<float>& randoms);
  // The next confirmed tick, on these keys; `ticked`: the game's tick ran (the match was not
  // paused), else only the players' keys count.
  void Add(const TickKeys& left, const TickKeys& right, bool ticked = true);
  // The script so far, without a header: "# the match", the random values, "click 1", the keys.
  std::string Script() const;
  std::int64_t Ticks() const { return ticks_; }

 private:
  std::string text_;
  std::int64_t quietTicks_ = 0;  // confirmed ticks not yet written
  std::int64_t ticks_ = 0;
};

}  // namespace net

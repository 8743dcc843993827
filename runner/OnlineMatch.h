// SPDX-License-Identifier: GPL-2.0-or-later
// The game of the runner as one side of an online match plays it: the session's ticks run the
// runner's key and timer handlers, a tick's lines are written once it is confirmed, and the
// confirmed keys of both players and the random values make the match's replay.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/OnlineReplay.h"
#include "net/Session.h"
#include "runner/Runner.h"

namespace runner {

using net::OnlineKeyEvent;
using net::PlayerKeyCode;

class OnlineMatch : public net::Match {
 public:
  // Plays in `runner`, which has run its start-up.
  explicit OnlineMatch(Runner& runner);

  // The host's start: the state start-up left, the random values, the match's length in ticks.
  net::MatchStart HostStart(std::vector<float> randoms, std::uint32_t ticks);

  void Begin(const net::MatchStart& start) override;
  void Save(net::MatchState& into) override;
  void Restore(const net::MatchState& from, std::uint32_t tick) override;
  void Tick(std::uint32_t tick, const net::TickKeys& left, const net::TickKeys& right) override;
  void Confirm(std::uint32_t tick) override;

  // Whether this side is to say OK to a winner now (a host's start that makes the winner wait).
  bool TakeReady() { return std::exchange(readyWanted_, false); }

  // The replay of the match confirmed so far, as tamblix-trace and the game read it.
  std::string Replay(const std::string& headerLine) const;

 private:
  Runner& runner_;
  std::vector<float> randoms_;
  std::uint32_t next_ = 0;
  struct Held {
    std::string Lines;
    net::TickKeys Left, Right;
    net::MatchHold Before;               // the pause before the tick
    std::int64_t RunnerTicksBefore = 0;  // the runner's ticks before it (a paused tick runs none)
    bool Ticked = true;
    bool Won = false;  // the winner dialog came up in it
  };
  bool winnerWaits_ = false, wonThisTick_ = false, readyWanted_ = false;
  net::MatchHold hold_;
  std::array<Held, net::Session::Ring> held_{};
  net::ReplayWriter replay_;
};

}  // namespace runner

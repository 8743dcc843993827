// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/OnlineReplay.h"
#include "net/Protocol.h"

namespace {

net::TickKeys Keys(std::vector<std::uint8_t> events) {
  net::TickKeys keys;
  for (std::uint8_t e : events) keys.Events[keys.Count++] = e;
  return keys;
}

constexpr std::uint8_t P = net::PauseEvent;
const std::uint8_t LeftDown = *net::OnlineKeyEvent(65, true);
const std::uint8_t LeftUp = *net::OnlineKeyEvent(65, false);

// A pause key pauses the match on both sides, by whichever player pressed it, and the next one,
// by either player, resumes it; two at one tick cancel out. A paused tick runs no tick of the
// game: the replay holds the keys pressed meanwhile, but not the tick.
TEST(OnlineHold, PauseKeysAndTheReplay) {
  struct Step {
    std::vector<std::uint8_t> Left, Right;
    bool Runs;
    std::uint8_t PausedBy;
  };
  // clang-format off
  const std::vector<Step> steps = {
      {{LeftDown}, {}, true, 0},  // a key: the match runs
      {{}, {P}, false, 2},        // the right player pauses
      {{}, {}, false, 2},
      {{LeftUp}, {}, false, 2},   // a key let go while paused still counts
      {{P}, {}, true, 0},         // the left player resumes
      {{P}, {P}, true, 0},        // both at once: nothing
      {{}, {}, true, 0},
  };
  // clang-format on
  net::MatchHold hold;
  net::ReplayWriter replay;
  replay.Begin({0.25f});
  for (const Step& step : steps) {
    const net::TickKeys left = Keys(step.Left), right = Keys(step.Right);
    EXPECT_EQ(net::TakeHoldEvents(hold, left, right), step.Runs);
    EXPECT_EQ(hold.PausedBy, step.PausedBy);
    replay.Add(left, right, step.Runs);
  }
  EXPECT_EQ(replay.Ticks(), 4);
  EXPECT_EQ(replay.Script(), "# the match\nrandom 0.25\nclick 1\nkeydown 65\ntick 1\nkeyup 65\ntick 3\n");
  EXPECT_TRUE(net::ValidKeyEvent(P));
  EXPECT_TRUE(net::ValidKeyEvent(net::ReadyEvent));
  EXPECT_FALSE(net::ValidKeyEvent(net::KeyEventCode(0, 2)));
}

// After a winner the match waits for both sides' OK, however many times one side says it; an
// OK with no winner waiting counts for nothing.
TEST(OnlineHold, AWinnerWaitsForBothOks) {
  constexpr std::uint8_t Ok = net::ReadyEvent;
  net::MatchHold hold;
  EXPECT_TRUE(net::TakeHoldEvents(hold, Keys({Ok}), Keys({})));
  EXPECT_EQ(hold.Ready, 0);
  net::HoldForWinner(hold);
  EXPECT_FALSE(net::TakeHoldEvents(hold, Keys({Ok}), Keys({})));
  EXPECT_FALSE(net::TakeHoldEvents(hold, Keys({Ok}), Keys({})));
  EXPECT_TRUE(net::TakeHoldEvents(hold, Keys({}), Keys({Ok})));
  EXPECT_FALSE(hold.Won);
  // Both at one tick, and a pause meanwhile that outlasts the wait.
  net::HoldForWinner(hold);
  EXPECT_FALSE(net::TakeHoldEvents(hold, Keys({P}), Keys({})));
  EXPECT_FALSE(net::TakeHoldEvents(hold, Keys({Ok}), Keys({Ok})));
  EXPECT_EQ(hold.PausedBy, 1);
  EXPECT_TRUE(net::TakeHoldEvents(hold, Keys({P}), Keys({})));
}

}  // namespace

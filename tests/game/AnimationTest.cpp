// SPDX-License-Identifier: GPL-2.0-or-later
// The frame step after each draw: forwards, backwards or frozen, wrapping or holding at the ends.
#include <gtest/gtest.h>

#include <vector>

#include "game/Animation.h"
#include "platform/Failure.h"

namespace {

using game::Actor;
using game::Int16;

struct Stepping {
  Int16 Count, Start, Direction;
  bool Loop;
  std::vector<Int16> Frames;  // the frame before each step, starting with Start
};

class StepAnimationTable : public ::testing::TestWithParam<Stepping> {};

TEST_P(StepAnimationTable, FollowsTheTable) {
  const Stepping& s = GetParam();
  Actor a;
  a.ActiveSet = 1;  // the set that is stepped is the active one
  a.Sets[1].FrameCount = s.Count;
  a.Frame = s.Start;
  a.AnimDirection = s.Direction;
  std::vector<Int16> frames;
  for (std::size_t i = 0; i < s.Frames.size(); ++i) {
    frames.push_back(a.Frame);
    game::StepAnimation(a, game::ToBool16(s.Loop));
  }
  EXPECT_EQ(frames, s.Frames);
}

INSTANTIATE_TEST_SUITE_P(Table, StepAnimationTable,
                         ::testing::Values(
                             // A jump plays forward and holds its last frame; the fall plays back and holds the first.
                             Stepping{6, 0, 0, false, {0, 1, 2, 3, 4, 5, 5, 5}},
                             Stepping{6, 5, 1, false, {5, 4, 3, 2, 1, 0, 0, 0}},
                             // The bomb spins round in either direction.
                             Stepping{10, 8, 0, true, {8, 9, 0, 1}}, Stepping{10, 1, 1, true, {1, 0, 9, 8}},
                             // The explosion runs once through its seven frames and comes back to the first.
                             Stepping{7, 0, 0, true, {0, 1, 2, 3, 4, 5, 6, 0}},
                             // A frame past the end comes straight back into range; one far below walks towards it.
                             Stepping{6, 6, 0, true, {6, 0, 1}}, Stepping{6, 6, 0, false, {6, 5, 5}},
                             Stepping{6, -3, 0, false, {-3, -2, -1, 0}},
                             // A set never loaded (no frames) steps too: forwards it lands on -1, backwards on 0 or -1.
                             Stepping{0, 0, 0, false, {0, -1, -1}}, Stepping{0, 0, 1, true, {0, -1, -1}},
                             // Any other direction freezes the animation.
                             Stepping{6, 3, 2, true, {3, 3, 3}}, Stepping{6, 3, -1, false, {3, 3, 3}}));

TEST(StepAnimation, AFrameAtTheEdgeOfSixteenBitsIsAnOverflow) {
  Actor a;
  a.Sets[0].FrameCount = 6;
  a.Frame = 32767;
  EXPECT_THROW(game::StepAnimation(a, game::True16), platform::Failure);
}

}  // namespace

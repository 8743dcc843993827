// SPDX-License-Identifier: GPL-2.0-or-later
// A player's motion: the jump, the floor, the walls and the net.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "FakeHost.h"
#include "game/PlayerMotion.h"
#include "tests/FailureOf.h"

namespace gametest {
namespace {

using namespace game;

Actor Player(Int16 x, Int16 y, float vx, float vy, Bool16 landed = True16) {
  Actor p;
  p.X = x;
  p.Y = y;
  p.VX = vx;
  p.VY = vy;
  p.Landed = landed;
  p.Radius = 50;
  return p;
}

TEST(StepPlayerTest, JumpRisesStopsFallsAndLandsOnTheThirtyFirstTick) {
  Actor p = Player(190, 400, 15.0f, -30.0f, False16);
  const std::vector<Int16> wantY = {370, 342, 316, 292, 270, 250, 232, 216, 202, 190, 180, 172, 166, 162, 160, 160,
                                    162, 166, 172, 180, 190, 202, 216, 232, 250, 270, 292, 316, 342, 370, 400};
  for (std::size_t tick = 1; tick <= wantY.size(); ++tick) {
    StepPlayer(p);
    SCOPED_TRACE(tick);
    ASSERT_EQ(p.Y, wantY[tick - 1]);
    // Forwards while rising and on the top tick; backwards from the first falling tick on.
    EXPECT_EQ(p.AnimDirection, tick >= 16 ? 1 : 0);
    EXPECT_EQ(p.Landed, tick == 31 ? True16 : False16);
    if (tick == 15) {
      EXPECT_EQ(p.VY, 0.0f);
    }
    if (tick == 30) {
      EXPECT_EQ(p.VY, 30.0f);
    }
    // Walking right from 190: 265 is the edge of the net, which lets go from tick 6 to 25 only,
    // and the right wall holds the player at 580 from tick 26.
    if (tick == 5) {
      EXPECT_EQ(p.X, 265);
    }
    if (tick == 25) {
      EXPECT_EQ(p.X, 565);
    }
  }
  EXPECT_EQ(p.VY, 0.0f);
  EXPECT_EQ(p.X, 580);
  EXPECT_EQ(p.VX, 15.0f);
}

constexpr Bool16 T = True16;
constexpr Bool16 F = False16;

// A row gives the player as it stands before the tick (a standing player of radius 50 at (100, 400)
// unless it says otherwise) and what the tick changes; what it leaves out stays as it was.
struct StepCase {
  const char* Name;
  Int16 X = 100, Y = 400;
  float VX = 0.0f, VY = 0.0f;
  Bool16 Landed = T;
  Int16 ActiveSet = 0;
  // after
  std::optional<Int16> WantX{}, WantY{};
  std::optional<float> WantVY{};
  std::optional<Bool16> WantLanded{};
  Int16 WantAnimDirection = 0;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.Name; }

class StepPlayerTable : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepPlayerTable, MovesOneTick) {
  const StepCase& c = GetParam();
  Actor p = Player(c.X, c.Y, c.VX, c.VY, c.Landed);
  p.ActiveSet = c.ActiveSet;
  ActorState want = StateOf(p);
  want.X = c.WantX.value_or(c.X);
  want.Y = c.WantY.value_or(c.Y);
  want.VY = c.WantVY.value_or(c.VY);
  want.Landed = c.WantLanded.value_or(c.Landed);
  want.AnimDirection = c.WantAnimDirection;
  StepPlayer(p);
  EXPECT_EQ(StateOf(p), want);  // VX among the rest: walls and net never change it
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, StepPlayerTable,
    ::testing::Values(
        StepCase{.Name = "StandingGetsNoGravity"},
        StepCase{.Name = "BelowTheFloorLineRisingSlowlyNoGravity", .Y = 430, .VY = -2.0f, .Landed = F, .WantY = 428},
        StepCase{.Name = "FallOntoTheLine", .Y = 398, .VY = 2.0f, .Landed = F, .WantY = 400, .WantVY = 0.0f,
            .WantLanded = T},
        StepCase{.Name = "FallThroughTheLine", .Y = 390, .VY = 24.0f, .Landed = F, .WantY = 400, .WantVY = 0.0f,
            .WantLanded = T},
        StepCase{.Name = "TopOfTheJumpTurnsTheAnimation", .Y = 160, .Landed = F, .WantVY = 2.0f,
            .WantAnimDirection = 1},
        StepCase{.Name = "OtherSetKeepsItsDirection", .Y = 160, .Landed = F, .ActiveSet = 1, .WantVY = 2.0f},
        // Halves go to the even neighbour.
        StepCase{.Name = "HalvesToEven", .X = 101, .Y = 300, .VX = 0.5f, .VY = 0.5f, .Landed = F, .WantX = 102,
            .WantVY = 2.5f, .WantAnimDirection = 1},
        StepCase{.Name = "LeftWall", .X = 60, .VX = -15.0f, .WantX = 50},
        StepCase{.Name = "AtTheLeftWall", .X = 50},
        StepCase{.Name = "RightWall", .X = 570, .VX = 15.0f, .WantX = 580},
        StepCase{.Name = "AtTheRightWall", .X = 565, .VX = 15.0f, .WantX = 580},
        // The net, from the left: 266 to 314 go back to 265.
        StepCase{.Name = "NetFromLeft266", .X = 251, .VX = 15.0f, .WantX = 265},
        StepCase{.Name = "NetFromLeft314", .X = 299, .VX = 15.0f, .WantX = 265},
        StepCase{.Name = "NetEdgeLeftAlone", .X = 250, .VX = 15.0f, .WantX = 265},
        // From the right: 315 to 364 go to 365; 315 itself counts as the right half.
        StepCase{.Name = "NetFromRight364", .X = 379, .VX = -15.0f, .WantX = 365},
        StepCase{.Name = "NetFromRight315", .X = 330, .VX = -15.0f, .WantX = 365},
        StepCase{.Name = "NetEdgeRightAlone", .X = 380, .VX = -15.0f, .WantX = 365},
        // Feet level with the top of the net: free; one pixel lower: held.
        StepCase{.Name = "FeetLevelWithTheNetTop", .X = 300, .Y = 250, .Landed = F, .WantVY = 2.0f,
            .WantAnimDirection = 1},
        StepCase{.Name = "FeetJustBelowTheNetTop", .X = 300, .Y = 251, .Landed = F, .WantX = 265, .WantVY = 2.0f,
            .WantAnimDirection = 1},
        // Come down after crossing: the half of the centre decides.
        StepCase{.Name = "LandsJustRightOfTheNet", .X = 330, .Y = 390, .VY = 10.0f, .Landed = F, .WantX = 365,
            .WantY = 400, .WantVY = 0.0f, .WantLanded = T},
        StepCase{.Name = "LandsJustLeftOfTheNet", .X = 300, .Y = 390, .VY = 10.0f, .Landed = F, .WantX = 265,
            .WantY = 400, .WantVY = 0.0f, .WantLanded = T}),
    [](const auto& info) { return std::string(info.param.Name); });
// clang-format on

TEST(StepPlayerTest, PositionOutOfSixteenBitsIsAnOverflow) {
  Actor p = Player(100, 32760, 0.0f, 8.0f, False16);
  const auto failure = tests::FailureOf([&] { StepPlayer(p); });
  ASSERT_TRUE(failure) << "no failure raised";
  EXPECT_EQ(failure->Kind(), platform::FailureKind::Overflow);
}

}  // namespace
}  // namespace gametest

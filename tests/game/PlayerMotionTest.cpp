// A player's motion: the jump, the floor, the walls and the net.
#include <gtest/gtest.h>

#include <vector>

#include "FakeHost.h"
#include "game/PlayerMotion.h"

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
  const std::vector<Int16> wantY = {370, 342, 316, 292, 270, 250, 232, 216, 202, 190, 180,
                                    172, 166, 162, 160, 160, 162, 166, 172, 180, 190, 202,
                                    216, 232, 250, 270, 292, 316, 342, 370, 400};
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

struct StepCase {
  const char* Name;
  Int16 X, Y;
  float VX, VY;
  Bool16 Landed;
  Int16 ActiveSet;
  // after
  Int16 WantX, WantY;
  float WantVY;
  Bool16 WantLanded;
  Int16 WantAnimDirection;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.Name; }

class StepPlayerTable : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepPlayerTable, MovesOneTick) {
  const StepCase& c = GetParam();
  Actor p = Player(c.X, c.Y, c.VX, c.VY, c.Landed);
  p.ActiveSet = c.ActiveSet;
  ActorState want = StateOf(p);
  want.X = c.WantX;
  want.Y = c.WantY;
  want.VY = c.WantVY;
  want.Landed = c.WantLanded;
  want.AnimDirection = c.WantAnimDirection;
  StepPlayer(p);
  EXPECT_EQ(StateOf(p), want);  // VX among the rest: walls and net never change it
}

constexpr Bool16 T = True16;
constexpr Bool16 F = False16;

INSTANTIATE_TEST_SUITE_P(
    Cases, StepPlayerTable,
    ::testing::Values(
        StepCase{"StandingGetsNoGravity", 100, 400, 0.0f, 0.0f, T, 0, 100, 400, 0.0f, T, 0},
        StepCase{"BelowTheFloorLineRisingSlowlyNoGravity", 100, 430, 0.0f, -2.0f, F, 0, 100, 428, -2.0f, F, 0},
        StepCase{"FallOntoTheLine", 100, 398, 0.0f, 2.0f, F, 0, 100, 400, 0.0f, T, 0},
        StepCase{"FallThroughTheLine", 100, 390, 0.0f, 24.0f, F, 0, 100, 400, 0.0f, T, 0},
        StepCase{"TopOfTheJumpTurnsTheAnimation", 100, 160, 0.0f, 0.0f, F, 0, 100, 160, 2.0f, F, 1},
        StepCase{"OtherSetKeepsItsDirection", 100, 160, 0.0f, 0.0f, F, 1, 100, 160, 2.0f, F, 0},
        // Halves go to the even neighbour.
        StepCase{"HalvesToEven", 101, 300, 0.5f, 0.5f, F, 0, 102, 300, 2.5f, F, 1},
        StepCase{"LeftWall", 60, 400, -15.0f, 0.0f, T, 0, 50, 400, 0.0f, T, 0},
        StepCase{"AtTheLeftWall", 50, 400, 0.0f, 0.0f, T, 0, 50, 400, 0.0f, T, 0},
        StepCase{"RightWall", 570, 400, 15.0f, 0.0f, T, 0, 580, 400, 0.0f, T, 0},
        StepCase{"AtTheRightWall", 565, 400, 15.0f, 0.0f, T, 0, 580, 400, 0.0f, T, 0},
        // The net, from the left: 266 to 314 go back to 265.
        StepCase{"NetFromLeft266", 251, 400, 15.0f, 0.0f, T, 0, 265, 400, 0.0f, T, 0},
        StepCase{"NetFromLeft314", 299, 400, 15.0f, 0.0f, T, 0, 265, 400, 0.0f, T, 0},
        StepCase{"NetEdgeLeftAlone", 250, 400, 15.0f, 0.0f, T, 0, 265, 400, 0.0f, T, 0},
        // From the right: 315 to 364 go to 365; 315 itself counts as the right half.
        StepCase{"NetFromRight364", 379, 400, -15.0f, 0.0f, T, 0, 365, 400, 0.0f, T, 0},
        StepCase{"NetFromRight315", 330, 400, -15.0f, 0.0f, T, 0, 365, 400, 0.0f, T, 0},
        StepCase{"NetEdgeRightAlone", 380, 400, -15.0f, 0.0f, T, 0, 365, 400, 0.0f, T, 0},
        // Feet level with the top of the net: free; one pixel lower: held.
        StepCase{"FeetLevelWithTheNetTop", 300, 250, 0.0f, 0.0f, F, 0, 300, 250, 2.0f, F, 1},
        StepCase{"FeetJustBelowTheNetTop", 300, 251, 0.0f, 0.0f, F, 0, 265, 251, 2.0f, F, 1},
        // Come down after crossing: the half of the centre decides.
        StepCase{"LandsJustRightOfTheNet", 330, 390, 0.0f, 10.0f, F, 0, 365, 400, 0.0f, T, 0},
        StepCase{"LandsJustLeftOfTheNet", 300, 390, 0.0f, 10.0f, F, 0, 265, 400, 0.0f, T, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(StepPlayerTest, PositionOutOfSixteenBitsIsAnOverflow) {
  Actor p = Player(100, 32760, 0.0f, 8.0f, False16);
  try {
    StepPlayer(p);
    FAIL() << "no failure raised";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.Kind(), platform::FailureKind::Overflow);
  }
}

}  // namespace
}  // namespace gametest

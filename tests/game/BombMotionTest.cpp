// The bomb's flight: bounce, ceiling, drag, walls, net and the speed cap.
#include <gtest/gtest.h>

#include <vector>

#include "FakeHost.h"
#include "game/BombMotion.h"

namespace gametest {
namespace {

using namespace game;

class BombTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearGameState(); }
  static void Place(Int16 x, Int16 y, float vx, float vy, Int16 bounces = 0) {
    Bomb.X = x;
    Bomb.Y = y;
    Bomb.VX = vx;
    Bomb.VY = vy;
    Bomb.Radius = 40;
    Bomb.Bounces = bounces;
  }
};

TEST_F(BombTest, FreeBounceTakesThirtyFourTicksFromFloorToFloor) {
  Place(100, 410, 0.0f, -33.0f, 1);
  const std::vector<Int16> wantY = {377, 346, 317, 290, 265, 242, 221, 202, 185, 170, 157, 146,
                                    137, 130, 125, 122, 121, 122, 125, 130, 137, 146, 157, 170,
                                    185, 202, 221, 242, 265, 290, 317, 346, 377, 410};
  for (std::size_t tick = 1; tick <= wantY.size(); ++tick) {
    StepBomb();
    SCOPED_TRACE(tick);
    ASSERT_EQ(Bomb.Y, wantY[tick - 1]);
    if (tick == 17) {
      EXPECT_EQ(Bomb.VY, 1.0f);
    }
    if (tick == 33) {
      EXPECT_EQ(Bomb.VY, 33.0f);
    }
    EXPECT_EQ(Bomb.Bounces, tick == 34 ? 2 : 1);
  }
  EXPECT_EQ(Bomb.VY, -33.0f);
}

struct StepCase {
  const char* Name;
  Int16 X, Y;
  float VX, VY;
  // after
  Int16 WantX, WantY;
  float WantVX, WantVY;
  Int16 WantBouncesAdded;
  Int16 WantAnimDirection;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.Name; }

class StepBombTable : public BombTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepBombTable, MovesOneTick) {
  const StepCase& c = GetParam();
  Place(c.X, c.Y, c.VX, c.VY, 1);
  ActorState want = StateOf(Bomb);
  want.X = c.WantX;
  want.Y = c.WantY;
  want.VX = c.WantVX;
  want.VY = c.WantVY;
  want.Bounces = static_cast<Int16>(1 + c.WantBouncesAdded);
  want.AnimDirection = c.WantAnimDirection;
  StepBomb();
  EXPECT_EQ(StateOf(Bomb), want);
}

// The net rows keep the bomb on the floor at rest vertically (Y 410, VY 0: no gravity there), so
// that only the horizontal rules act; VX is given before this tick's drag of 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepBombTable,
    ::testing::Values(
        // The floor: one rebound speed whatever the impact.
        StepCase{"FloorHitSlow", 100, 408, 0.0f, 5.0f, 100, 410, 0.0f, -33.0f, 1, 0},
        StepCase{"FloorHitFast", 100, 400, 0.0f, 40.0f, 100, 410, 0.0f, -33.0f, 1, 0},
        StepCase{"OnTheFloorAtRest", 100, 410, 0.0f, 0.0f, 100, 410, 0.0f, 0.0f, 0, 0},
        StepCase{"BelowTheFloorRising", 100, 430, 0.0f, -4.0f, 100, 426, 0.0f, -4.0f, 0, 0},
        // The ceiling at -120: on the line the rise goes on, one pixel above it stops.
        StepCase{"CeilingLineKeepsVY", 100, -110, 0.0f, -10.0f, 100, -120, 0.0f, -8.0f, 0, 0},
        StepCase{"AboveTheCeilingStops", 100, -111, 0.0f, -10.0f, 100, -121, 0.0f, 2.0f, 0, 0},
        // Drag takes a whole half pixel off, then the move rounds halves to even.
        StepCase{"DragToAHalf", 101, 410, 1.0f, 0.0f, 102, 410, 0.5f, 0.0f, 0, 0},
        StepCase{"DragToZero", 102, 410, 0.5f, 0.0f, 102, 410, 0.0f, 0.0f, 0, 0},
        StepCase{"DragCrossesZero", 102, 410, 0.25f, 0.0f, 102, 410, -0.25f, 0.0f, 0, 1},
        StepCase{"DragCrossesZeroBack", 102, 410, -0.25f, 0.0f, 102, 410, 0.25f, 0.0f, 0, 0},
        // Walls: touching is no hit; a hit reverses the VX that drag left.
        StepCase{"LeftWallTouch", 45, 410, -5.5f, 0.0f, 40, 410, -5.0f, 0.0f, 0, 1},
        StepCase{"LeftWallHit", 44, 410, -5.5f, 0.0f, 40, 410, 5.0f, 0.0f, 0, 0},
        StepCase{"RightWallTouch", 585, 410, 5.5f, 0.0f, 590, 410, 5.0f, 0.0f, 0, 0},
        StepCase{"RightWallHit", 586, 410, 5.5f, 0.0f, 590, 410, -5.0f, 0.0f, 0, 1},
        // The net: towards it rebounds, away from it is set down on the other half.
        StepCase{"NetRightHalfTowards", 346, 410, -6.5f, 0.0f, 355, 410, 6.0f, 0.0f, 0, 0},
        StepCase{"NetRightHalfAway", 334, 410, 6.5f, 0.0f, 275, 410, 6.0f, 0.0f, 0, 0},
        StepCase{"NetLeftHalfTowards", 294, 410, 6.5f, 0.0f, 275, 410, -6.0f, 0.0f, 0, 1},
        StepCase{"NetLeftHalfAway", 306, 410, -6.5f, 0.0f, 355, 410, -6.0f, 0.0f, 0, 1},
        StepCase{"NetStillAt355GoesLeft", 355, 410, 0.0f, 0.0f, 275, 410, 0.0f, 0.0f, 0, 0},
        StepCase{"NetStillAt315GoesLeft", 315, 410, 0.0f, 0.0f, 275, 410, 0.0f, 0.0f, 0, 0},
        StepCase{"NetStillAt276GoesRight", 276, 410, 0.0f, 0.0f, 355, 410, 0.0f, 0.0f, 0, 0},
        StepCase{"NetEdge275LeftAlone", 275, 410, 0.0f, 0.0f, 275, 410, 0.0f, 0.0f, 0, 0},
        StepCase{"Net356OutOfTheZone", 356, 410, 0.0f, 0.0f, 356, 410, 0.0f, 0.0f, 0, 0},
        StepCase{"BottomLevelWithTheNetTop", 300, 260, 0.0f, 0.0f, 300, 260, 0.0f, 2.0f, 0, 0},
        StepCase{"BottomJustBelowTheNetTop", 300, 261, 0.0f, 0.0f, 355, 261, 0.0f, 2.0f, 0, 0},
        // The cap, after the moves that used the uncapped speed: 30, 40 (50) becomes 24, 32.
        StepCase{"CapAboveForty", 100, 100, 30.5f, 38.0f, 130, 138, 24.0f, 32.0f, 0, 0},
        StepCase{"ExactlyFortyLeftAlone", 100, 100, 24.5f, 30.0f, 124, 130, 24.0f, 32.0f, 0, 0},
        StepCase{"CapAfterAHardHitMovesFirst", 100, 300, 0.0f, -50.0f, 100, 250, 0.0f, -40.0f, 0, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BombTest, WorkedNetExampleCrossesThenBouncesBack) {
  Place(300, 410, 20.5f, 0.0f);
  StepBomb();
  EXPECT_EQ(Bomb.X, 275);
  EXPECT_EQ(Bomb.VX, 20.0f);
  StepBomb();  // drag 19.5, nearest(294.5) = 294, then rule B
  EXPECT_EQ(Bomb.X, 275);
  EXPECT_EQ(Bomb.VX, -19.5f);
  EXPECT_EQ(Bomb.AnimDirection, 1);
}

TEST_F(BombTest, SlowReboundFromTheNetIsSetDownOnTheLeftNextTick) {
  Place(355, 410, -1.3f, 0.0f);  // drag leaves -0.8, the move reaches 354
  StepBomb();
  EXPECT_EQ(Bomb.X, 355);
  EXPECT_EQ(Bomb.VX, static_cast<float>(-(static_cast<double>(-1.3f) + 0.5)));
  StepBomb();  // drag leaves 0.3: X stays 355, and rule A sets it down
  EXPECT_EQ(Bomb.X, 275);
}

TEST_F(BombTest, DragNearZeroSwingsForEverWhileXStops) {
  Place(100, 410, 3.7f, 0.0f);
  const double start = 3.7f;  // every step is exact: a whole half off the 32-bit value
  const std::vector<double> wantVX = {start - 0.5, start - 1.0, start - 1.5, start - 2.0, start - 2.5,
                                      start - 3.0, start - 3.5, start - 4.0, start - 3.5, start - 4.0};
  const std::vector<Int16> wantX = {103, 106, 108, 110, 111, 112, 112, 112, 112, 112};
  for (std::size_t tick = 0; tick < wantVX.size(); ++tick) {
    StepBomb();
    SCOPED_TRACE(tick + 1);
    EXPECT_EQ(Bomb.VX, static_cast<float>(wantVX[tick]));
    EXPECT_EQ(Bomb.X, wantX[tick]);
    EXPECT_EQ(Bomb.AnimDirection, wantVX[tick] < 0 ? 1 : 0);
  }
}

TEST_F(BombTest, PositionOutOfSixteenBitsIsAnOverflow) {
  Place(32767, 100, 1.0f + 0.5f, 0.0f);
  EXPECT_THROW(
      {
        try {
          StepBomb();
        } catch (const platform::Failure& failure) {
          EXPECT_EQ(failure.Kind(), platform::FailureKind::Overflow);
          throw;
        }
      },
      platform::Failure);
}

}  // namespace
}  // namespace gametest

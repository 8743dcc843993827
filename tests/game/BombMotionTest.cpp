// SPDX-License-Identifier: GPL-2.0-or-later
// The bomb's flight: bounce, ceiling, drag, walls, net and the speed cap.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "FakeHost.h"
#include "game/BombMotion.h"
#include "tests/FailureOf.h"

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

// A row gives the bomb before the tick (radius 40 at rest on the floor at (100, 410), one floor
// hit behind it, unless it says otherwise) and what the tick changes; what it leaves out stays.
struct StepCase {
  const char* Name;
  Int16 X = 100, Y = 410;
  float VX = 0.0f, VY = 0.0f;
  // after
  std::optional<Int16> WantX{}, WantY{};
  std::optional<float> WantVX{}, WantVY{};
  Int16 WantBouncesAdded = 0;
  Int16 WantAnimDirection = 0;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.Name; }

class StepBombTable : public BombTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepBombTable, MovesOneTick) {
  const StepCase& c = GetParam();
  Place(c.X, c.Y, c.VX, c.VY, 1);
  ActorState want = StateOf(Bomb);
  want.X = c.WantX.value_or(c.X);
  want.Y = c.WantY.value_or(c.Y);
  want.VX = c.WantVX.value_or(c.VX);
  want.VY = c.WantVY.value_or(c.VY);
  want.Bounces = static_cast<Int16>(1 + c.WantBouncesAdded);
  want.AnimDirection = c.WantAnimDirection;
  StepBomb();
  EXPECT_EQ(StateOf(Bomb), want);
}

// The net rows keep the bomb on the floor at rest vertically (Y 410, VY 0: no gravity there), so
// that only the horizontal rules act; VX is given before this tick's drag of 0.5.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, StepBombTable,
    ::testing::Values(
        // The floor: one rebound speed whatever the impact.
        StepCase{.Name = "FloorHitSlow", .Y = 408, .VY = 5.0f, .WantY = 410, .WantVY = -33.0f, .WantBouncesAdded = 1},
        StepCase{.Name = "FloorHitFast", .Y = 400, .VY = 40.0f, .WantY = 410, .WantVY = -33.0f, .WantBouncesAdded = 1},
        StepCase{.Name = "OnTheFloorAtRest"},
        StepCase{.Name = "BelowTheFloorRising", .Y = 430, .VY = -4.0f, .WantY = 426},
        // The ceiling at -120: on the line the rise goes on, one pixel above it stops.
        StepCase{.Name = "CeilingLineKeepsVY", .Y = -110, .VY = -10.0f, .WantY = -120, .WantVY = -8.0f},
        StepCase{.Name = "AboveTheCeilingStops", .Y = -111, .VY = -10.0f, .WantY = -121, .WantVY = 2.0f},
        // Drag takes a whole half pixel off, then the move rounds halves to even.
        StepCase{.Name = "DragToAHalf", .X = 101, .VX = 1.0f, .WantX = 102, .WantVX = 0.5f},
        StepCase{.Name = "DragToZero", .X = 102, .VX = 0.5f, .WantVX = 0.0f},
        StepCase{.Name = "DragCrossesZero", .X = 102, .VX = 0.25f, .WantVX = -0.25f, .WantAnimDirection = 1},
        StepCase{.Name = "DragCrossesZeroBack", .X = 102, .VX = -0.25f, .WantVX = 0.25f},
        // Walls: touching is no hit; a hit reverses the VX that drag left.
        StepCase{.Name = "LeftWallTouch", .X = 45, .VX = -5.5f, .WantX = 40, .WantVX = -5.0f, .WantAnimDirection = 1},
        StepCase{.Name = "LeftWallHit", .X = 44, .VX = -5.5f, .WantX = 40, .WantVX = 5.0f},
        StepCase{.Name = "RightWallTouch", .X = 585, .VX = 5.5f, .WantX = 590, .WantVX = 5.0f},
        StepCase{.Name = "RightWallHit", .X = 586, .VX = 5.5f, .WantX = 590, .WantVX = -5.0f, .WantAnimDirection = 1},
        // The net: towards it rebounds, away from it is set down on the other half.
        StepCase{.Name = "NetRightHalfTowards", .X = 346, .VX = -6.5f, .WantX = 355, .WantVX = 6.0f},
        StepCase{.Name = "NetRightHalfAway", .X = 334, .VX = 6.5f, .WantX = 275, .WantVX = 6.0f},
        StepCase{.Name = "NetLeftHalfTowards", .X = 294, .VX = 6.5f, .WantX = 275, .WantVX = -6.0f,
            .WantAnimDirection = 1},
        StepCase{.Name = "NetLeftHalfAway", .X = 306, .VX = -6.5f, .WantX = 355, .WantVX = -6.0f,
            .WantAnimDirection = 1},
        StepCase{.Name = "NetStillAt355GoesLeft", .X = 355, .WantX = 275},
        StepCase{.Name = "NetStillAt315GoesLeft", .X = 315, .WantX = 275},
        StepCase{.Name = "NetStillAt276GoesRight", .X = 276, .WantX = 355},
        StepCase{.Name = "NetEdge275LeftAlone", .X = 275},
        StepCase{.Name = "Net356OutOfTheZone", .X = 356},
        StepCase{.Name = "BottomLevelWithTheNetTop", .X = 300, .Y = 260, .WantVY = 2.0f},
        StepCase{.Name = "BottomJustBelowTheNetTop", .X = 300, .Y = 261, .WantX = 355, .WantVY = 2.0f},
        // The cap, after the moves that used the uncapped speed: 30, 40 (50) becomes 24, 32.
        StepCase{.Name = "CapAboveForty", .Y = 100, .VX = 30.5f, .VY = 38.0f, .WantX = 130, .WantY = 138,
            .WantVX = 24.0f, .WantVY = 32.0f},
        StepCase{.Name = "ExactlyFortyLeftAlone", .Y = 100, .VX = 24.5f, .VY = 30.0f, .WantX = 124, .WantY = 130,
            .WantVX = 24.0f, .WantVY = 32.0f},
        StepCase{.Name = "CapAfterAHardHitMovesFirst", .Y = 300, .VY = -50.0f, .WantY = 250, .WantVY = -40.0f}),
    [](const auto& info) { return std::string(info.param.Name); });
// clang-format on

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
  const auto failure = tests::FailureOf([] { StepBomb(); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Kind(), platform::FailureKind::Overflow);
}

}  // namespace
}  // namespace gametest

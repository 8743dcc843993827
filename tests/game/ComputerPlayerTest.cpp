// SPDX-License-Identifier: GPL-2.0-or-later
// The computer player: where it walks, when it jumps, and its idle counter.
#include <gtest/gtest.h>

#include <optional>

#include "FakeHost.h"
#include "game/ComputerPlayer.h"

namespace gametest {
namespace {

using namespace game;

constexpr Bool16 T = True16;
constexpr Bool16 F = False16;

// A row gives the bomb (at (230, 100), still, unless it says otherwise), whether the left player
// is on the floor, the wait so far and the random value the call draws, if it draws one; then
// what the call leaves: the speed (standing unless it says otherwise), a jump, the wait (as it
// was unless it says otherwise).
struct AiCase {
  const char* Name;
  Int16 BombX = 230, BombY = 100;
  float BombVY = 0.0f;
  Bool16 Landed = T;
  Int32 IdleBefore = 5;
  std::optional<float> Random{};
  // after
  float WantVX = 0.0f;
  bool WantJump = false;
  std::optional<Int32> WantIdle{};
};
void PrintTo(const AiCase& c, std::ostream* os) { *os << c.Name; }

class ComputerPlayerTable : public GameTest, public ::testing::WithParamInterface<AiCase> {};

TEST_P(ComputerPlayerTable, SteersTheLeftPlayer) {
  const AiCase& c = GetParam();
  LeftPlayer.X = 200;
  LeftPlayer.Y = 400;
  LeftPlayer.VX = 7.0f;  // no value the computer gives: standing must overwrite it
  LeftPlayer.Landed = c.Landed;
  LeftPlayer.Frame = 4;
  LeftPlayer.AnimDirection = 1;
  Bomb.X = c.BombX;
  Bomb.Y = c.BombY;
  Bomb.VY = c.BombVY;
  AiIdleTicks = c.IdleBefore;
  if (c.Random) host.Randoms = {*c.Random};

  GameSnapshot want = Snapshot();
  want.Left.VX = c.WantVX;
  want.AiIdleTicks = c.WantIdle.value_or(c.IdleBefore);
  if (c.WantJump) {
    want.Left.VY = -30.0f;
    want.Left.Frame = 0;
    want.Left.AnimDirection = 0;
    want.Left.Landed = False16;
  }
  StepComputerPlayer();
  EXPECT_EQ(Snapshot(), want);
  EXPECT_TRUE(host.Randoms.empty()) << "the value queued was not drawn";
}

// The left player stands at (200, 400); the reach is 80 and the aimed window 140.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ComputerPlayerTable,
    ::testing::Values(
        // Where it walks.
        AiCase{.Name = "InLineStepsLeft", .BombX = 200, .BombVY = 20.0f, .WantVX = -15.0f, .WantIdle = 6},
        AiCase{.Name = "OutOfReachLeft", .BombX = 120, .WantVX = -15.0f},
        AiCase{.Name = "OutOfReachRight", .BombX = 280, .WantVX = 15.0f},
        AiCase{.Name = "JustWithinReachStands", .BombX = 279, .BombVY = 20.0f, .WantIdle = 6},
        AiCase{.Name = "JustWithinReachLeftStands", .BombX = 121, .BombVY = 20.0f, .WantIdle = 6},
        // The aimed jump: close vertically and slow, equality of the window passing.
        AiCase{.Name = "AimedJumpAtTheWindow", .BombY = 260, .BombVY = 9.5f, .WantJump = true, .WantIdle = 0},
        AiCase{.Name = "AimedJumpBelow", .BombY = 540, .BombVY = -9.5f, .WantJump = true, .WantIdle = 0},
        AiCase{.Name = "JustOutsideTheWindow", .BombY = 259, .WantIdle = 6},
        AiCase{.Name = "TooFastDown", .BombY = 300, .BombVY = 10.0f, .WantIdle = 6},
        AiCase{.Name = "TooFastUp", .BombY = 300, .BombVY = -10.0f, .WantIdle = 6},
        AiCase{.Name = "AimedInTheAirResetsOnly", .BombY = 300, .Landed = F, .WantIdle = 0},
        AiCase{.Name = "AimedInLineStillStepsLeft", .BombX = 200, .BombY = 300, .WantVX = -15.0f, .WantJump = true,
            .WantIdle = 0},
        // The random jump on the 61st waiting call: below one half jumps, one half does not.
        AiCase{.Name = "CountsUpToSixty", .BombVY = 20.0f, .IdleBefore = 59, .WantIdle = 60},
        AiCase{.Name = "RandomJump", .BombVY = 20.0f, .IdleBefore = 60, .Random = 0.25f, .WantJump = true,
            .WantIdle = 0},
        AiCase{.Name = "RandomHalfNoJump", .BombVY = 20.0f, .IdleBefore = 60, .Random = 0.5f, .WantIdle = 0},
        AiCase{.Name = "RandomDrawnInTheAir", .BombVY = 20.0f, .Landed = F, .IdleBefore = 60, .Random = 0.25f,
            .WantIdle = 0},
        AiCase{.Name = "OutOfReachKeepsTheCount", .BombX = 300, .BombVY = 20.0f, .IdleBefore = 60, .WantVX = 15.0f},
        AiCase{.Name = "AimedJumpBeforeTheRandomOne", .BombY = 300, .IdleBefore = 60, .WantJump = true, .WantIdle = 0}),
    [](const auto& info) { return std::string(info.param.Name); });
// clang-format on

}  // namespace
}  // namespace gametest

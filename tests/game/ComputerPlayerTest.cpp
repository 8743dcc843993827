// The computer player: where it walks, when it jumps, and its idle counter.
#include <gtest/gtest.h>

#include "FakeHost.h"
#include "game/ComputerPlayer.h"

namespace gametest {
namespace {

using namespace game;

struct AiCase {
  const char* Name;
  Int16 BombX, BombY;
  float BombVY;
  Bool16 Landed;
  Int32 IdleBefore;
  int Randoms;   // how many values the call may draw (0 or 1)
  float Random;  // the value it draws
  // after
  float WantVX;
  bool WantJump;
  Int32 WantIdle;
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
  if (c.Randoms > 0) host.Randoms = {c.Random};

  GameSnapshot want = Snapshot();
  want.Left.VX = c.WantVX;
  want.AiIdleTicks = c.WantIdle;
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

constexpr Bool16 T = True16;
constexpr Bool16 F = False16;

// The left player stands at (200, 400); the reach is 80 and the aimed window 140.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComputerPlayerTable,
    ::testing::Values(
        // Where it walks.
        AiCase{"InLineStepsLeft", 200, 100, 20.0f, T, 5, 0, 0.0f, -15.0f, false, 6},
        AiCase{"OutOfReachLeft", 120, 100, 0.0f, T, 5, 0, 0.0f, -15.0f, false, 5},
        AiCase{"OutOfReachRight", 280, 100, 0.0f, T, 5, 0, 0.0f, 15.0f, false, 5},
        AiCase{"JustWithinReachStands", 279, 100, 20.0f, T, 5, 0, 0.0f, 0.0f, false, 6},
        AiCase{"JustWithinReachLeftStands", 121, 100, 20.0f, T, 5, 0, 0.0f, 0.0f, false, 6},
        // The aimed jump: close vertically and slow, equality of the window passing.
        AiCase{"AimedJumpAtTheWindow", 230, 260, 9.5f, T, 5, 0, 0.0f, 0.0f, true, 0},
        AiCase{"AimedJumpBelow", 230, 540, -9.5f, T, 5, 0, 0.0f, 0.0f, true, 0},
        AiCase{"JustOutsideTheWindow", 230, 259, 0.0f, T, 5, 0, 0.0f, 0.0f, false, 6},
        AiCase{"TooFastDown", 230, 300, 10.0f, T, 5, 0, 0.0f, 0.0f, false, 6},
        AiCase{"TooFastUp", 230, 300, -10.0f, T, 5, 0, 0.0f, 0.0f, false, 6},
        AiCase{"AimedInTheAirResetsOnly", 230, 300, 0.0f, F, 5, 0, 0.0f, 0.0f, false, 0},
        AiCase{"AimedInLineStillStepsLeft", 200, 300, 0.0f, T, 5, 0, 0.0f, -15.0f, true, 0},
        // The random jump on the 61st waiting call: below one half jumps, one half does not.
        AiCase{"CountsUpToSixty", 230, 100, 20.0f, T, 59, 0, 0.0f, 0.0f, false, 60},
        AiCase{"RandomJump", 230, 100, 20.0f, T, 60, 1, 0.25f, 0.0f, true, 0},
        AiCase{"RandomHalfNoJump", 230, 100, 20.0f, T, 60, 1, 0.5f, 0.0f, false, 0},
        AiCase{"RandomDrawnInTheAir", 230, 100, 20.0f, F, 60, 1, 0.25f, 0.0f, false, 0},
        AiCase{"OutOfReachKeepsTheCount", 300, 100, 20.0f, T, 60, 0, 0.0f, 15.0f, false, 60},
        AiCase{"AimedJumpBeforeTheRandomOne", 230, 300, 0.0f, T, 60, 0, 0.0f, 0.0f, true, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace gametest

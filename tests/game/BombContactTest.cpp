// Contact between a player and the bomb: the push-out, the impulse and the Touching latch.
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeHost.h"
#include "game/BombContact.h"
#include "game/BombMotion.h"

namespace gametest {
namespace {

using namespace game;

struct ContactCase {
  const char* Name;
  Int16 PX, PY;
  float PVX, PVY;
  Bool16 Touching;
  Int16 BX, BY;
  float BVX, BVY;
  // after
  Int16 WantBX, WantBY;
  float WantBVX, WantBVY;
  Bool16 WantTouching;
};
void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.Name; }

class ContactTable : public ::testing::TestWithParam<ContactCase> {};

TEST_P(ContactTable, ResolvesOneCheck) {
  const ContactCase& c = GetParam();
  ClearGameState();
  Actor& p = RightPlayer;
  p.X = c.PX;
  p.Y = c.PY;
  p.VX = c.PVX;
  p.VY = c.PVY;
  p.Radius = 50;
  p.Touching = c.Touching;
  Bomb.X = c.BX;
  Bomb.Y = c.BY;
  Bomb.VX = c.BVX;
  Bomb.VY = c.BVY;
  Bomb.Radius = 40;

  GameSnapshot want = Snapshot();
  want.Right.Touching = c.WantTouching;
  want.Bomb.X = c.WantBX;
  want.Bomb.Y = c.WantBY;
  want.Bomb.VX = c.WantBVX;
  want.Bomb.VY = c.WantBVY;
  ResolveBombContact(p);
  EXPECT_EQ(Snapshot(), want);  // the player's own position and speed among the rest
}

constexpr Bool16 T = True16;
constexpr Bool16 F = False16;

INSTANTIATE_TEST_SUITE_P(
    Cases, ContactTable,
    ::testing::Values(
        // The serve: the bomb 70 above a standing player, after one tick of gravity.
        ContactCase{"Serve", 500, 400, 0.0f, 0.0f, F, 500, 330, 0.0f, 2.0f, 500, 310, 0.0f, -22.0f, T},
        // The hit at an angle: d = 80 along (-0.6, 0.8), the player's VX added whole.
        ContactCase{"HitAtAnAngle", 495, 400, 15.0f, 0.0f, F, 543, 336, -5.0f, 15.0f, 549, 328, 34.0f, -17.0f, T},
        ContactCase{"MovingAwayPushOutOnly", 495, 400, 15.0f, 0.0f, F, 543, 336, 5.0f, -15.0f, 549, 328, 5.0f, -15.0f,
                    T},
        // Moving across the line (a = 0): the impulse is the overlap alone.
        ContactCase{"AcrossTheLine", 500, 400, 0.0f, 0.0f, F, 500, 330, 3.0f, 0.0f, 500, 310, 3.0f, -20.0f, T},
        // Falling onto a rising player: -VY - o + P.VY, and the player's VX joins in.
        ContactCase{"OntoAJumpingPlayer", 500, 400, 15.0f, -20.0f, F, 500, 330, 0.0f, 10.0f, 500, 310, 15.0f, -50.0f,
                    T},
        // The latch: a lasting contact is pushed out without a new impulse.
        ContactCase{"LatchedServe", 500, 400, 0.0f, 0.0f, T, 500, 330, 0.0f, 2.0f, 500, 310, 0.0f, 2.0f, T},
        // Exactly touching is no contact, nor are centres on one point; either opens the latch.
        ContactCase{"ExactlyTouching", 500, 400, 0.0f, 0.0f, T, 500, 310, 1.0f, 2.0f, 500, 310, 1.0f, 2.0f, F},
        ContactCase{"SameCentre", 500, 400, 0.0f, 0.0f, T, 500, 400, 1.0f, 2.0f, 500, 400, 1.0f, 2.0f, F},
        ContactCase{"FarApart", 100, 400, 0.0f, 0.0f, T, 500, 330, 1.0f, 2.0f, 500, 330, 1.0f, 2.0f, F}),
    [](const auto& info) { return std::string(info.param.Name); });

// The serve's rally on the spot: up to 178, back down to touching distance, then a contact whose
// impulse exceeds the cap, which the next move uses before the cap applies.
TEST(ContactServeTest, ServeRisesFallsAndIsReturnedFaster) {
  ClearGameState();
  RightPlayer.X = 500;
  RightPlayer.Y = 400;
  RightPlayer.Radius = 50;
  Bomb.X = 500;
  Bomb.Y = 330;
  Bomb.Radius = 40;
  auto tick = [] {
    StepBomb();
    ResolveBombContact(RightPlayer);
  };
  tick();  // the serve
  ASSERT_EQ(Bomb.Y, 310);
  ASSERT_EQ(Bomb.VY, -22.0f);
  tick();
  EXPECT_EQ(Bomb.Y, 288);
  EXPECT_EQ(RightPlayer.Touching, False16);
  Int16 top = Bomb.Y;
  for (int t = 2; t <= 23; ++t) {
    tick();
    top = std::min(top, Bomb.Y);
  }
  EXPECT_EQ(top, 178);
  EXPECT_EQ(Bomb.Y, 310);  // exactly touching: no contact
  EXPECT_EQ(RightPlayer.Touching, False16);
  tick();  // reaches 334 with VY 26: o = 24, a = 26
  EXPECT_EQ(Bomb.Y, 310);
  EXPECT_EQ(Bomb.VY, -50.0f);
  EXPECT_EQ(RightPlayer.Touching, True16);
  StepBomb();
  EXPECT_EQ(Bomb.Y, 260);
  EXPECT_EQ(Bomb.VY, -40.0f);
}

// With the latch closed the bomb rests on the player, gathering speed up to the cap, until the
// player walks out from under it; then it rolls off along the line of the centres and falls.
TEST(ContactLatchTest, BombRestsOnALatchedPlayerUntilHeWalksAway) {
  ClearGameState();
  RightPlayer.X = 500;
  RightPlayer.Y = 400;
  RightPlayer.Radius = 50;
  RightPlayer.Touching = True16;
  Bomb.X = 500;
  Bomb.Y = 330;
  Bomb.Radius = 40;
  for (int tick = 1; tick <= 25; ++tick) {
    StepBomb();
    ResolveBombContact(RightPlayer);
    ASSERT_EQ(Bomb.X, 500);
    ASSERT_EQ(Bomb.Y, 310);
    ASSERT_EQ(Bomb.VY, static_cast<float>(tick < 20 ? 2 * tick : 40));
  }
  EXPECT_EQ(RightPlayer.Touching, True16);

  int ticks = 0;
  while (RightPlayer.Touching == True16 && ticks < 10) {
    RightPlayer.X = static_cast<Int16>(RightPlayer.X + 15);  // walking right
    StepBomb();
    ResolveBombContact(RightPlayer);
    EXPECT_EQ(Bomb.VX, 0.0f);  // no impulse on the way
    ++ticks;
  }
  EXPECT_EQ(RightPlayer.Touching, False16);
  EXPECT_LT(Bomb.X, 500);  // pushed off to the left, away from the player
  EXPECT_LT(ticks, 10);
}

}  // namespace
}  // namespace gametest

// SPDX-License-Identifier: GPL-2.0-or-later
// Contact between a player and the bomb: the push-out, the impulse and the Touching latch.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "FakeHost.h"
#include "game/BombContact.h"
#include "game/BombMotion.h"

namespace gametest {
namespace {

using namespace game;

constexpr Bool16 T = True16;
constexpr Bool16 F = False16;

// A row gives the right player (radius 50, standing at (500, 400) with its latch open) and the
// bomb (radius 40, at rest 70 above it) unless it says otherwise, and what the check changes of
// the bomb and the latch; what it leaves out stays as it was.
struct ContactCase {
  const char* Name;
  Int16 PX = 500, PY = 400;
  float PVX = 0.0f, PVY = 0.0f;
  Bool16 Touching = F;
  Int16 BX = 500, BY = 330;
  float BVX = 0.0f, BVY = 0.0f;
  // after
  std::optional<Int16> WantBX{}, WantBY{};
  std::optional<float> WantBVX{}, WantBVY{};
  std::optional<Bool16> WantTouching{};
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
  want.Right.Touching = c.WantTouching.value_or(c.Touching);
  want.Bomb.X = c.WantBX.value_or(c.BX);
  want.Bomb.Y = c.WantBY.value_or(c.BY);
  want.Bomb.VX = c.WantBVX.value_or(c.BVX);
  want.Bomb.VY = c.WantBVY.value_or(c.BVY);
  ResolveBombContact(p);
  EXPECT_EQ(Snapshot(), want);  // the player's own position and speed among the rest
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ContactTable,
    ::testing::Values(
        // The serve: the bomb 70 above a standing player, after one tick of gravity.
        ContactCase{.Name = "Serve", .BVY = 2.0f, .WantBY = 310, .WantBVY = -22.0f, .WantTouching = T},
        // The hit at an angle: d = 80 along (-0.6, 0.8), the player's VX added whole.
        ContactCase{.Name = "HitAtAnAngle", .PX = 495, .PVX = 15.0f, .BX = 543, .BY = 336, .BVX = -5.0f, .BVY = 15.0f,
            .WantBX = 549, .WantBY = 328, .WantBVX = 34.0f, .WantBVY = -17.0f, .WantTouching = T},
        ContactCase{.Name = "MovingAwayPushOutOnly", .PX = 495, .PVX = 15.0f, .BX = 543, .BY = 336, .BVX = 5.0f,
            .BVY = -15.0f, .WantBX = 549, .WantBY = 328, .WantTouching = T},
        // Moving across the line (a = 0): the impulse is the overlap alone.
        ContactCase{.Name = "AcrossTheLine", .BVX = 3.0f, .WantBY = 310, .WantBVY = -20.0f, .WantTouching = T},
        // Falling onto a rising player: -VY - o + P.VY, and the player's VX joins in.
        ContactCase{.Name = "OntoAJumpingPlayer", .PVX = 15.0f, .PVY = -20.0f, .BVY = 10.0f, .WantBY = 310,
            .WantBVX = 15.0f, .WantBVY = -50.0f, .WantTouching = T},
        // The latch: a lasting contact is pushed out without a new impulse.
        ContactCase{.Name = "LatchedServe", .Touching = T, .BVY = 2.0f, .WantBY = 310},
        // Exactly touching is no contact, nor are centres on one point; either opens the latch.
        ContactCase{.Name = "ExactlyTouching", .Touching = T, .BY = 310, .BVX = 1.0f, .BVY = 2.0f, .WantTouching = F},
        ContactCase{.Name = "SameCentre", .Touching = T, .BY = 400, .BVX = 1.0f, .BVY = 2.0f, .WantTouching = F},
        ContactCase{.Name = "FarApart", .PX = 100, .Touching = T, .BVX = 1.0f, .BVY = 2.0f, .WantTouching = F}),
    [](const auto& info) { return std::string(info.param.Name); });
// clang-format on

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

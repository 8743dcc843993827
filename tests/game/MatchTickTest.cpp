// SPDX-License-Identifier: GPL-2.0-or-later
// The tick and the explosion check: what is drawn and in which order, the explosion phase, the
// time-out, the winner dialog and the failures the tick's arithmetic can raise.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "FakeHost.h"
#include "game/MatchTick.h"
#include "tests/FailureOf.h"

namespace gametest {
namespace {

using namespace game;

// A row gives the rally clock, the bounces and the places (the bomb on its third floor hit at
// (500, 410) in the first second, the players standing at 500 and 100, unless it says otherwise),
// and what the check does.
struct ExplosionCase {
  const char* Name;
  double RallyTime = 1.0;
  Int16 Bounces = 3;
  Int16 BombX = 500, BombY = 410;
  Int16 RightX = 500, RightY = 400;
  Int16 LeftX = 100, LeftY = 400;
  // after
  bool WantExplosion = false;
  bool WantRightLoses = false;
  bool WantLeftLoses = false;
};
void PrintTo(const ExplosionCase& c, std::ostream* os) { *os << c.Name; }

class CheckExplosionTable : public GameTest, public ::testing::WithParamInterface<ExplosionCase> {};

TEST_P(CheckExplosionTable, TakesTheLivesOnTheBombsSide) {
  const ExplosionCase& c = GetParam();
  RallyTime = c.RallyTime;
  ExplosionFrames = 7;
  ExplosionTick = 8;
  Bomb.Bounces = c.Bounces;
  Bomb.X = c.BombX;
  Bomb.Y = c.BombY;
  Bomb.VX = -3.5f;
  Bomb.VY = 12.0f;
  Bomb.Frame = 3;
  Bomb.AnimDirection = 1;
  RightPlayer.X = c.RightX;
  RightPlayer.Y = c.RightY;
  LeftPlayer.X = c.LeftX;
  LeftPlayer.Y = c.LeftY;

  GameSnapshot want = Snapshot();
  if (c.WantExplosion) {
    want.ExplosionFrames = 7;  // the explosion set's frame count
    want.ExplosionTick = 0;
    want.RallyTime = 0.0;
    want.Bomb.ActiveSet = 1;
    want.Bomb.AnimDirection = 0;
    want.Bomb.Frame = 0;
    want.Bomb.Bounces = 0;
  }
  if (c.WantRightLoses) --want.Right.Lives;
  if (c.WantLeftLoses) --want.Left.Lives;
  CheckExplosion();
  EXPECT_EQ(Snapshot(), want);  // position and speed of the bomb among the rest
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckExplosionTable,
    ::testing::Values(
        ExplosionCase{.Name = "NotYet", .RallyTime = 9.96, .Bounces = 2},
        ExplosionCase{.Name = "ThirdHitLeft", .BombX = 100, .WantExplosion = true, .WantLeftLoses = true},
        ExplosionCase{.Name = "ThirdHitRight", .WantExplosion = true, .WantRightLoses = true},
        ExplosionCase{.Name = "ThirdHitBothOnTheLeft", .BombX = 100, .RightX = 200, .WantExplosion = true,
            .WantRightLoses = true, .WantLeftLoses = true},
        ExplosionCase{.Name = "ThirdHitIgnoresHeight", .RallyTime = 5.0, .BombY = 100, .WantExplosion = true,
            .WantRightLoses = true},
        ExplosionCase{.Name = "BombOnTheNetLine", .BombX = 315, .WantExplosion = true},
        ExplosionCase{.Name = "PlayerOnTheLineBombLeft", .BombX = 200, .RightX = 315, .WantExplosion = true,
            .WantLeftLoses = true},
        ExplosionCase{.Name = "PlayerOnTheLineBombRight", .BombX = 400, .LeftX = 315, .WantExplosion = true,
            .WantRightLoses = true},
        ExplosionCase{.Name = "TimeOutAtExactlyTen", .RallyTime = 10.0, .Bounces = 0, .BombY = 330,
            .WantExplosion = true, .WantRightLoses = true},
        // After a time-out the blast reaches less than 225 below the bomb's centre.
        ExplosionCase{.Name = "TimeOut225BelowKeeps", .RallyTime = 10.04, .Bounces = 0, .BombY = 175,
            .WantExplosion = true},
        ExplosionCase{.Name = "TimeOut224BelowLoses", .RallyTime = 10.04, .Bounces = 0, .BombY = 176,
            .WantExplosion = true, .WantRightLoses = true},
        ExplosionCase{.Name = "TimeOutPlayerAboveLoses", .RallyTime = 10.04, .Bounces = 0, .BombX = 100, .BombY = 300,
            .LeftY = 160, .WantExplosion = true, .WantLeftLoses = true},
        ExplosionCase{.Name = "TimeOutWithThirdHitUsesHeight", .RallyTime = 10.04, .BombY = 175,
            .WantExplosion = true}),
    [](const auto& info) { return std::string(info.param.Name); });
// clang-format on

// A match in play: past any explosion phase, the bomb about to serve over the right player.
class TickTest : public GameTest {
 protected:
  void StartPlay(Int16 gameMode, float bombSide = 0.25f) {
    host.Randoms = {bombSide};
    ResetMatch();
    InMatch = 1;
    GameMode = gameMode;
    ExplosionFrames = 7;
    ExplosionTick = 8;
    host.Calls.clear();
  }
  std::vector<std::string> Drawing() const {
    const std::string net = "blit " + DataFolder + "Net.bmp 310 300 copy";
    return {"clear", net, "draw RightPlayer frame 0", "draw LeftPlayer frame 0", "draw Bomb frame 0"};
  }
};

TEST_F(TickTest, OnTheMenuATickDoesNothing) {
  StartPlay(0);
  InMatch = 0;
  const GameSnapshot before = Snapshot();
  MatchTick();
  EXPECT_TRUE(host.Calls.empty());
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(TickTest, PlayTickDrawsTheOldStateThenMovesAndReadsTheIntervalAnew) {
  StartPlay(1);
  RallyTime = 1.0;
  host.Interval = 20;
  MatchTick();
  std::vector<std::string> want = Drawing();
  want.insert(want.end(), {"caption PlayerOneLive 15", "caption PlayerTwoLive 15", "caption Timer 10"});
  EXPECT_EQ(host.Calls, want);
  // The serve happened in this tick's step; the clock gained 20 x 4 ms.
  EXPECT_EQ(Bomb.Y, 310);
  EXPECT_EQ(Bomb.VY, -22.0f);
  EXPECT_EQ(RallyTime, 0.08 + 1.0);
}

// Each actor is drawn with the frame the last tick left it, then its animation steps: the players'
// frames hold at the ends of their sets, the bomb's spin wraps round.
TEST_F(TickTest, AnimationsStepRightAfterTheirActorIsDrawn) {
  StartPlay(1);
  RightPlayer.Frame = 5;  // the last of six, running forwards
  LeftPlayer.Frame = 0;   // the first, running backwards
  LeftPlayer.AnimDirection = 1;
  Bomb.Frame = 9;  // the last of ten, spinning forwards
  MatchTick();
  const std::vector<std::string> draws = host.CallsStartingWith("draw");
  EXPECT_EQ(draws,
            (std::vector<std::string>{"draw RightPlayer frame 5", "draw LeftPlayer frame 0", "draw Bomb frame 9"}));
  EXPECT_EQ(RightPlayer.Frame, 5);
  EXPECT_EQ(LeftPlayer.Frame, 0);
  EXPECT_EQ(Bomb.Frame, 0);
  MatchTick();
  EXPECT_EQ(host.CallsStartingWith("draw").back(), "draw Bomb frame 0");
  EXPECT_EQ(Bomb.Frame, 1);
}

TEST_F(TickTest, FirstTickOfTheProgramIsAOneTickExplosionPhase) {
  host.Randoms = {0.25f, 0.75f};
  ResetMatch();  // the menu's item: ExplosionTick and ExplosionFrames are still both 0
  InMatch = 1;
  GameMode = 0;
  host.Calls.clear();
  GameSnapshot want = Snapshot();
  want.Bomb.X = 100;  // the second ResetRally chose the other side
  want.ExplosionTick = 1;
  want.Right.Frame = want.Left.Frame = want.Bomb.Frame = 1;  // each animation stepped after its draw

  MatchTick();
  std::vector<std::string> calls = Drawing();
  calls.insert(calls.end(), {"caption PlayerOneLive 15", "caption PlayerTwoLive 15", "caption Timer 11", "random"});
  EXPECT_EQ(host.Calls, calls);
  EXPECT_EQ(Snapshot(), want);

  MatchTick();  // play begins
  EXPECT_EQ(host.Caption(HudLabel::Timer), "11");
  EXPECT_EQ(RallyTime, 0.04);
  EXPECT_EQ(LeftPlayer.Landed, False16);  // the computer jumped at the bomb above it
}

TEST_F(TickTest, ExplosionPhaseLastsEightTicksAndPlacesTheNextRallyOnTheLast) {
  StartPlay(1);
  Bomb.X = 100;  // about to hit the floor for the third time, on the left
  Bomb.Y = 405;
  Bomb.VY = 5.0f;
  Bomb.Bounces = 2;
  LeftPlayer.X = 200;

  MatchTick();  // tick E
  EXPECT_EQ(LeftPlayer.Lives, 14);
  EXPECT_EQ(RightPlayer.Lives, 15);
  EXPECT_EQ(ExplosionTick, 0);
  EXPECT_EQ(ExplosionFrames, 7);
  EXPECT_EQ(RallyTime, 0.04);

  const GameSnapshot frozen = Snapshot();
  host.Randoms = {0.75f};
  for (int tick = 1; tick <= 8; ++tick) {
    SCOPED_TRACE(tick);
    host.Calls.clear();
    MatchTick();
    EXPECT_EQ(host.Caption(HudLabel::Timer), "10");
    EXPECT_EQ(host.Caption(HudLabel::PlayerOneLive), "14");
    EXPECT_EQ(ExplosionTick, tick);
    EXPECT_EQ(host.CallsStartingWith("random").size(), tick == 8 ? 1u : 0u);
    if (tick < 8) {
      // Nothing moves and the clock stands; only the animations go on: the explosion plays its
      // seven frames and wraps round, the players' frames hold at the last.
      GameSnapshot still = frozen;
      still.ExplosionTick = static_cast<Int16>(tick);
      still.Right.Frame = std::min<Int16>(static_cast<Int16>(frozen.Right.Frame + tick), 5);
      still.Left.Frame = std::min<Int16>(static_cast<Int16>(frozen.Left.Frame + tick), 5);
      still.Bomb.Frame = static_cast<Int16>((frozen.Bomb.Frame + tick) % 7);
      EXPECT_EQ(Snapshot(), still);
    }
  }
  // The last tick placed the next rally, after drawing: the bomb has its flight set back and
  // keeps the speed it exploded with.
  EXPECT_EQ(Bomb.X, 100);
  EXPECT_EQ(Bomb.Y, 330);
  EXPECT_EQ(Bomb.ActiveSet, 0);
  EXPECT_EQ(Bomb.VY, frozen.Bomb.VY);
  EXPECT_EQ(LeftPlayer.X, 100);
  EXPECT_EQ(RallyTime, 0.04);

  MatchTick();  // E+9: play again
  EXPECT_EQ(ExplosionTick, 8);
  EXPECT_EQ(RallyTime, 0.08);
}

// The bomb rests on the latched right player, so the rally can only end by time-out.
class TimeOutTest : public TickTest, public ::testing::WithParamInterface<std::pair<double, int>> {};

TEST_P(TimeOutTest, FiresOnThePlayTickThatSeesTwoHundredFiftyOneSteps) {
  const auto [startClock, firingTick] = GetParam();
  StartPlay(1);
  RallyTime = startClock;
  RightPlayer.Touching = True16;
  for (int tick = 1; tick < firingTick; ++tick) {
    MatchTick();
    ASSERT_EQ(ExplosionTick, 8) << "exploded early, on play tick " << tick;
  }
  EXPECT_EQ(host.Caption(HudLabel::Timer), "1");
  MatchTick();
  EXPECT_EQ(host.Caption(HudLabel::Timer), "0");
  EXPECT_EQ(ExplosionTick, 0);
  // The bomb rests 90 above the right player's centre: within reach of the blast.
  EXPECT_EQ(RightPlayer.Lives, 14);
  EXPECT_EQ(LeftPlayer.Lives, 15);
}

// A new match starts its clock at 0; a rally after an explosion at 0.04.
INSTANTIATE_TEST_SUITE_P(Clocks, TimeOutTest, ::testing::Values(std::make_pair(0.0, 252), std::make_pair(0.04, 251)));

struct WinnerCase {
  Int16 RightLives, LeftLives;
  std::vector<std::string> Pictures;  // loaded and set, in order
};
void PrintTo(const WinnerCase& c, std::ostream* os) {
  *os << "lives right " << c.RightLives << " left " << c.LeftLives;
}

class WinnerTest : public TickTest, public ::testing::WithParamInterface<WinnerCase> {};

TEST_P(WinnerTest, ShowsTheResultThenPlaysTheNewMatchInTheSameTick) {
  const WinnerCase& c = GetParam();
  StartPlay(1);
  RightPlayer.Lives = c.RightLives;
  LeftPlayer.Lives = c.LeftLives;
  RallyTime = 3.0;
  host.Interval = 20;      // the dialog's OK sets it back to 10
  host.Randoms = {0.25f};  // ResetMatch: the bomb over the right player
  MatchTick();

  std::vector<std::string> want;
  for (const auto& name : c.Pictures) {
    want.push_back("load " + DataFolder + name);
    want.push_back("winpicture " + DataFolder + name);
  }
  want.insert(want.end(), {"winform", "random"});
  const auto& calls = host.Calls;
  ASSERT_GE(calls.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(calls.begin() + 8, calls.end()), want);
  EXPECT_EQ(host.Caption(HudLabel::PlayerTwoLive), std::to_string(c.RightLives));  // drawn before
  EXPECT_EQ(RightPlayer.Lives, 15);
  EXPECT_EQ(LeftPlayer.Lives, 15);
  EXPECT_EQ(RallyTime, 0.04);
  EXPECT_EQ(Bomb.Y, 310);  // the new match's serve, in this very tick
  EXPECT_EQ(Bomb.VY, -22.0f);
}

INSTANTIATE_TEST_SUITE_P(Results, WinnerTest,
                         ::testing::Values(WinnerCase{0, 4, {"Ewin.jpg"}}, WinnerCase{7, 0, {"Gwin.jpg"}},
                                           WinnerCase{0, 0, {"Ewin.jpg", "Gwin.jpg", "Nwin.jpg"}},
                                           WinnerCase{-1, 3, {"Ewin.jpg"}}));

struct OverflowCase {
  const char* Name;
  std::function<void(FakeHost&)> Setup;
};
void PrintTo(const OverflowCase& c, std::ostream* os) { *os << c.Name; }

class TickOverflowTest : public TickTest, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(TickOverflowTest, RaisesAnOverflowFailure) {
  StartPlay(1);
  GetParam().Setup(host);
  const auto failure = tests::FailureOf([&] { MatchTick(); });
  ASSERT_TRUE(failure) << "no failure raised";
  EXPECT_EQ(failure->Kind(), platform::FailureKind::Overflow);
}

INSTANTIATE_TEST_SUITE_P(Cases, TickOverflowTest,
                         ::testing::Values(OverflowCase{"BombFallsOutOfRange",
                                                        [](FakeHost&) {
                                                          Bomb.Y = -32760;
                                                          Bomb.VY = -9.0f;
                                                        }},
                                           OverflowCase{"BouncesPastTheLimit",
                                                        [](FakeHost&) {
                                                          Bomb.Y = 405;
                                                          Bomb.VY = 5.0f;
                                                          Bomb.Bounces = 32767;
                                                        }},
                                           OverflowCase{"ExplosionTickPastTheLimit",
                                                        [](FakeHost& host) {
                                                          ExplosionTick = ExplosionFrames = 32767;
                                                          host.Randoms = {0.5f};
                                                        }},
                                           OverflowCase{"IntervalProduct",
                                                        [](FakeHost& host) { host.Interval = 0x20000000; }}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace gametest

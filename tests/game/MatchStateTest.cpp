// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up, the start of a rally and the start of a match: what they set, and all they leave be.
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeHost.h"
#include "game/MatchState.h"

namespace gametest {
namespace {

using namespace game;

TEST(InitGameTest, LoadsInOrderAndPlacesTheActorsLeavingTheRestZero) {
  ClearGameState();
  FakeHost host;
  SetHost(&host);
  InitGame();

  const std::string folder = std::string("Data") + static_cast<char>(std::filesystem::path::preferred_separator);
  EXPECT_EQ(DataFolder, folder);
  EXPECT_EQ(host.Calls, (std::vector<std::string>{"load " + folder + "Net.bmp", "sprites Char2 6", "sprites Char1 6",
                                                  "sprites bomb 10", "sprites exp 7"}));
  ASSERT_TRUE(NetPicture);
  EXPECT_EQ(NetPicture->Path, folder + "Net.bmp");

  GameSnapshot expected{};
  expected.Right = {0, 0, 0, 500, 400, 0.0f, 0.0f, True16, 50, False16, 0, StartLives};
  expected.Left = {0, 0, 0, 100, 400, 0.0f, 0.0f, True16, 50, False16, 0, StartLives};
  expected.Bomb = {0, 0, 0, 100, 330, 0.0f, 0.0f, False16, 40, False16, 0, 0};
  EXPECT_EQ(Snapshot(), expected);  // clock, mode, screen, explosion phase and AI counter all 0
  EXPECT_EQ(RightPlayer.Sets[1].FrameCount, 0);
  EXPECT_EQ(LeftPlayer.Sets[1].FrameCount, 0);
  SetHost(nullptr);
}

// Every field the resets must not touch, set to a value no reset would give.
void Scramble() {
  for (Actor* a : {&RightPlayer, &LeftPlayer, &Bomb}) {
    a->X = 222;
    a->Y = 111;
    a->VX = -7.25f;
    a->VY = 13.5f;
    a->Landed = False16;
    a->Radius = 33;
    a->Touching = True16;
    a->Frame = 4;
    a->AnimDirection = 1;
    a->ActiveSet = 1;
    a->Bounces = 2;
    a->Lives = 3;
  }
  RallyTime = 7.5;
  GameMode = 1;
  InMatch = 1;
  ExplosionFrames = 7;
  ExplosionTick = 5;
  AiIdleTicks = 42;
}

// What ResetRally gives a scrambled state when the bomb goes to bombX.
GameSnapshot AfterRally(Int16 bombX) {
  GameSnapshot s = Snapshot();
  s.Right.Landed = s.Left.Landed = True16;
  s.Right.X = 500;
  s.Left.X = 100;
  s.Right.Y = s.Left.Y = 400;
  s.Right.Radius = s.Left.Radius = 50;
  s.Bomb.X = bombX;
  s.Bomb.Y = 330;
  s.Bomb.Radius = 40;
  s.Bomb.ActiveSet = 0;
  return s;
}

struct SideCase {
  float Random;
  Int16 BombX;
};
void PrintTo(const SideCase& c, std::ostream* os) { *os << "random " << c.Random; }

class ResetRallySide : public GameTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(ResetRallySide, PlacesTheActorsAndLeavesEverythingElse) {
  Scramble();
  const GameSnapshot expected = AfterRally(GetParam().BombX);
  host.Randoms = {GetParam().Random};
  ResetRally();
  EXPECT_EQ(Snapshot(), expected);
  EXPECT_TRUE(host.Randoms.empty());
}

// Below one half, strictly, goes to the right player; one half itself goes to the left.
INSTANTIATE_TEST_SUITE_P(Values, ResetRallySide,
                         ::testing::Values(SideCase{0.0f, 500}, SideCase{0.49999997f, 500}, SideCase{0.5f, 100},
                                           SideCase{0.99999994f, 100}));

TEST_F(GameTest, TwoRalliesDrawTwoValuesAndCanChangeSides) {
  host.Randoms = {0.75f, 0.25f};
  ResetRally();
  EXPECT_EQ(Bomb.X, 100);
  ResetRally();
  EXPECT_EQ(Bomb.X, 500);
  EXPECT_EQ(host.CallsStartingWith("random").size(), 2u);
}

TEST_F(GameTest, ResetMatchIsARallyWithTheClockAtZeroAndFullLives) {
  Scramble();
  GameSnapshot expected = AfterRally(500);
  expected.RallyTime = 0.0;
  expected.Right.Lives = expected.Left.Lives = StartLives;
  host.Randoms = {0.125f};
  ResetMatch();
  // Bounces, the explosion phase, the mode, the screen and the AI counter are as they were.
  EXPECT_EQ(Snapshot(), expected);
  EXPECT_EQ(host.CallsStartingWith("random").size(), 1u);
}

}  // namespace
}  // namespace gametest

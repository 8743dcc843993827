// SPDX-License-Identifier: GPL-2.0-or-later
// The controls: what one action does to a player, and which key reaches which player.
#include <gtest/gtest.h>

#include "FakeHost.h"
#include "game/PlayerControls.h"

namespace gametest {
namespace {

using namespace game;

struct ActionCase {
  const char* Name;
  Int16 Action;
  Int16 Phase;
  Bool16 Landed;  // before
  float VX;       // before
  // after
  float WantVX;
  bool WantJump;
};
void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.Name; }

class ApplyPlayerActionTable : public ::testing::TestWithParam<ActionCase> {};

TEST_P(ApplyPlayerActionTable, ChangesOnlyWhatTheActionSays) {
  const ActionCase& c = GetParam();
  Actor player;
  player.X = 300;
  player.Y = 350;
  player.VX = c.VX;
  player.VY = 6.0f;
  player.Landed = c.Landed;
  player.Frame = 3;
  player.AnimDirection = 1;
  player.Radius = 50;
  player.Lives = 9;

  ActorState want = StateOf(player);
  want.VX = c.WantVX;
  if (c.WantJump) {
    want.VY = -30.0f;
    want.Frame = 0;
    want.AnimDirection = 0;
    want.ActiveSet = 0;
    want.Landed = False16;
  }
  ApplyPlayerAction(player, c.Action, c.Phase);
  EXPECT_EQ(StateOf(player), want);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, ApplyPlayerActionTable,
    ::testing::Values(ActionCase{"JumpFromTheFloor", ActionJump, KeyPressed, True16, 15.0f, 15.0f, true},
                      ActionCase{"JumpInTheAirDoesNothing", ActionJump, KeyPressed, False16, 15.0f, 15.0f, false},
                      ActionCase{"JumpReleasedDoesNothing", ActionJump, KeyReleased, True16, 15.0f, 15.0f, false},
                      ActionCase{"LeftPressed", ActionLeft, KeyPressed, True16, 15.0f, -15.0f, false},
                      ActionCase{"RightPressed", ActionRight, KeyPressed, False16, -15.0f, 15.0f, false},
                      ActionCase{"RepeatedPressSameSpeed", ActionRight, KeyPressed, True16, 15.0f, 15.0f, false},
                      // A release stops the player whatever the sign, even with the other direction held.
                      ActionCase{"LeftReleasedWhileWalkingRight", ActionLeft, KeyReleased, True16, 15.0f, 0.0f, false},
                      ActionCase{"RightReleasedWhileWalkingLeft", ActionRight, KeyReleased, True16, -15.0f, 0.0f,
                                 false},
                      ActionCase{"UnknownActionPressed", 3, KeyPressed, True16, 15.0f, 15.0f, false},
                      ActionCase{"UnknownActionReleased", -1, KeyReleased, True16, 15.0f, 15.0f, false},
                      ActionCase{"UnknownPhase", ActionLeft, 2, True16, 15.0f, 15.0f, false}),
    [](const auto& info) { return std::string(info.param.Name); });

struct KeyCase {
  Int16 Code;
  Int16 Phase;
  Int16 GameMode;
  char Player;  // 'R', 'L' or '-' for nobody
  float WantVX;
  bool WantJump;
};
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << "key " << c.Code << " phase " << c.Phase << " mode " << c.GameMode;
}

class PlayerKeyTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PlayerKeyTable, ReachesTheRightPlayerOrNobody) {
  const KeyCase& c = GetParam();
  ClearGameState();
  for (Actor* a : {&RightPlayer, &LeftPlayer}) {
    a->X = 200;
    a->Y = 400;
    a->VX = 5.0f;  // a speed no key gives, to see which one changed
    a->Landed = True16;
    a->Radius = 50;
  }
  GameMode = c.GameMode;
  GameSnapshot want = Snapshot();
  if (c.Player != '-') {
    ActorState& p = c.Player == 'R' ? want.Right : want.Left;
    p.VX = c.WantVX;
    if (c.WantJump) {
      p.VY = -30.0f;
      p.Landed = False16;
    }
  }
  PlayerKey(c.Code, c.Phase);
  EXPECT_EQ(Snapshot(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PlayerKeyTable,
    ::testing::Values(
        // Arrows: the right player, in either mode.
        KeyCase{37, KeyPressed, 0, 'R', -15.0f, false}, KeyCase{39, KeyPressed, 1, 'R', 15.0f, false},
        KeyCase{38, KeyPressed, 0, 'R', 5.0f, true}, KeyCase{37, KeyReleased, 1, 'R', 0.0f, false},
        KeyCase{39, KeyReleased, 0, 'R', 0.0f, false}, KeyCase{38, KeyReleased, 0, '-', 0.0f, false},
        // A, D, W: the left player in a two-player match only, on press and on release.
        KeyCase{65, KeyPressed, 1, 'L', -15.0f, false}, KeyCase{68, KeyPressed, 1, 'L', 15.0f, false},
        KeyCase{87, KeyPressed, 1, 'L', 5.0f, true}, KeyCase{68, KeyReleased, 1, 'L', 0.0f, false},
        KeyCase{65, KeyPressed, 0, '-', 0.0f, false}, KeyCase{68, KeyReleased, 0, '-', 0.0f, false},
        KeyCase{87, KeyPressed, 0, '-', 0.0f, false}, KeyCase{65, KeyReleased, 2, '-', 0.0f, false},
        // Escape is the window's; the down arrow, lower-case letters and the rest do nothing.
        KeyCase{27, KeyPressed, 1, '-', 0.0f, false}, KeyCase{27, KeyReleased, 1, '-', 0.0f, false},
        KeyCase{40, KeyPressed, 1, '-', 0.0f, false}, KeyCase{97, KeyPressed, 1, '-', 0.0f, false},
        KeyCase{83, KeyPressed, 1, '-', 0.0f, false}, KeyCase{0, KeyReleased, 1, '-', 0.0f, false}));

}  // namespace
}  // namespace gametest

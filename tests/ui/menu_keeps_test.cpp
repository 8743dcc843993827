// SPDX-License-Identifier: GPL-2.0-or-later
// What the menu keeps of a match it was left for (docs/kept-on-purpose.md): Escape clears nothing,
// and the next match starts with the speeds and the floor hits as they stood.
#include <gtest/gtest.h>

#include "game/MatchState.h"
#include "platform/VirtualKeys.h"
#include "platform/headless/HeadlessServices.h"
#include "ui/GameForm.h"

namespace {

namespace VirtualKey = platform::VirtualKey;

TEST(MenuKeeps, SpeedsAndFloorHitsIntoTheNextMatch) {
  platform::HeadlessServices services;
  services.RandomSource = [] { return 0.25f; };
  game::ClearGameState();
  ui::GameForm game(services);
  game.Load();
  game.ControlImageClick(0);  // a one-player match
  game.Window().Timer1.OnTimer();
  game::Bomb.Bounces = 2;  // the bomb on its second floor hit
  game.KeyDown(VirtualKey::Left, 0);
  game.KeyDown(VirtualKey::Escape, 0);
  ASSERT_TRUE(game.MenuShown());

  // On the menu the arrows still reach the right player; A or D let go is nobody's in one-player play.
  game.KeyDown(VirtualKey::Right, 0);
  game::LeftPlayer.VX = 7.0f;
  game.KeyUp(VirtualKey::D, 0);
  EXPECT_EQ(game::LeftPlayer.VX, 7.0f);

  game.ControlImageClick(0);
  EXPECT_EQ(game::InMatch, 1);
  EXPECT_EQ(game::RightPlayer.VX, 15.0f);  // walking right as the match starts
  EXPECT_EQ(game::Bomb.Bounces, 2);        // one more floor hit explodes it
}

}  // namespace

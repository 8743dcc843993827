#include <gtest/gtest.h>

#include "game/MatchState.h"
#include "platform/headless/HeadlessServices.h"
#include "ui/FormAbout.h"
#include "ui/GameForm.h"
#include "ui/WinForm.h"

namespace {

// The winner dialog's one button is both its default and its cancel button, so OK, Enter and
// Escape all do the same: the interval back at 10, a reset match, the dialog closed.
TEST(WinForm, OkEnterAndEscapeResetTheMatchAndClose) {
  platform::HeadlessServices services;
  game::ClearGameState();
  ui::GameForm gameForm(services);  // the host ResetMatch draws its random value through
  services.RandomSource = [] { return 0.75f; };

  ui::WinForm dialog(gameForm.Window().Timer1);
  const platform::Form& form = dialog.Window();
  ASSERT_EQ(form.DefaultButton(), dialog.WinButtonOK);
  ASSERT_EQ(form.CancelButton(), dialog.WinButtonOK);
  EXPECT_TRUE(form.Borderless);
  EXPECT_EQ(form.ClientWidth, 546);
  EXPECT_EQ(form.ClientHeight, 213);

  game::RightPlayer.Lives = 0;
  game::LeftPlayer.Lives = 3;
  game::RallyTime = 4.2;
  game::InMatch = 1;
  game::GameMode = 1;
  gameForm.Window().Timer1.Interval = 55;
  form.CancelButton()->Click();

  EXPECT_TRUE(form.Closed());
  EXPECT_EQ(gameForm.Window().Timer1.Interval, 10);
  EXPECT_EQ(game::RightPlayer.Lives, game::StartLives);
  EXPECT_EQ(game::LeftPlayer.Lives, game::StartLives);
  EXPECT_EQ(game::RallyTime, 0.0);
  EXPECT_EQ(game::Bomb.X, 100);  // 0.75 puts the bomb over the left player
  // The match goes on in its mode.
  EXPECT_EQ(game::InMatch, 1);
  EXPECT_EQ(game::GameMode, 1);
}

TEST(FormAbout, ItsButtonClosesTheBoxAndTouchesNothingElse) {
  ui::FormAbout about;
  const platform::Form& form = about.Window();
  ASSERT_EQ(form.DefaultButton(), about.CommandOK);
  ASSERT_EQ(form.CancelButton(), about.CommandOK);
  EXPECT_EQ(form.ClientWidth, 599);
  EXPECT_EQ(about.Label3->Caption(), "Програмирование, графика, музыка, дизайн и идея :");
  // Every caption fits inside the frame.
  for (const platform::Label* label : {about.Label1, about.Label2, about.Label3, about.Label4, about.Label5}) {
    EXPECT_LE(label->Left + label->Width, 3 + 592) << label->Name;
  }
  form.DefaultButton()->Click();
  EXPECT_TRUE(form.Closed());
}

}  // namespace

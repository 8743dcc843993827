#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/MatchState.h"
#include "platform/VirtualKeys.h"
#include "platform/headless/HeadlessServices.h"
#include "ui/FormAbout.h"
#include "ui/GameForm.h"
#include "ui/WinForm.h"

namespace {

// Every widget of a dialog lies inside its frame, and the frame inside the dialog.
void ExpectInsideTheFrame(const platform::Form& form, const platform::Shape& frame) {
  EXPECT_GE(frame.Left, 0);
  EXPECT_GE(frame.Top, 0);
  EXPECT_LE(frame.Left + frame.Width, form.ClientWidth);
  EXPECT_LE(frame.Top + frame.Height, form.ClientHeight);
  for (const auto& widget : form.Widgets()) {
    if (widget.get() == &frame) continue;
    EXPECT_GE(widget->Left, frame.Left) << widget->Name;
    EXPECT_GE(widget->Top, frame.Top) << widget->Name;
    EXPECT_LE(widget->Left + widget->Width, frame.Left + frame.Width) << widget->Name;
    EXPECT_LE(widget->Top + widget->Height, frame.Top + frame.Height) << widget->Name;
  }
}

// The winner dialog's one button is both its default and its cancel button, so a click on OK,
// Enter and Escape all do the same: the interval back at 10, a reset match, the dialog closed.
struct WinCase {
  std::string Name;
  std::function<void(platform::Form&, const platform::Button&)> Press;
};

class WinFormPress : public ::testing::TestWithParam<WinCase> {};

TEST_P(WinFormPress, ResetsTheMatchAndCloses) {
  platform::HeadlessServices services;
  game::ClearGameState();
  ui::GameForm gameForm(services);  // the host ResetMatch draws its random value through
  services.RandomSource = [] { return 0.75f; };

  ui::WinForm dialog(gameForm.Window().Timer1);
  platform::Form& form = dialog.Window();
  EXPECT_TRUE(form.Borderless);
  ExpectInsideTheFrame(form, *dialog.Shape1);

  game::RightPlayer.Lives = 0;
  game::LeftPlayer.Lives = 3;
  game::RallyTime = 4.2;
  game::InMatch = 1;
  game::GameMode = 1;
  gameForm.Window().Timer1.Interval = 55;
  GetParam().Press(form, *dialog.WinButtonOK);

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

void ClickOn(platform::Form& form, const platform::Widget& widget) {
  const int x = widget.Left + widget.Width / 2, y = widget.Top + widget.Height / 2;
  form.MouseButtonInput(x, y, true);
  form.MouseButtonInput(x, y, false);
}

INSTANTIATE_TEST_SUITE_P(Ways, WinFormPress,
                         ::testing::Values(WinCase{"ClickOnOK", ClickOn},
                                           WinCase{"Enter",
                                                   [](platform::Form& f, const platform::Button&) {
                                                     f.KeyInput(platform::VirtualKey::Enter, 0, true, false);
                                                   }},
                                           WinCase{"Escape",
                                                   [](platform::Form& f, const platform::Button&) {
                                                     f.KeyInput(platform::VirtualKey::Escape, 0, true, false);
                                                   }}),
                         [](const auto& info) { return info.param.Name; });

TEST(FormAbout, ItsButtonClosesTheBoxAndTouchesNothingElse) {
  ui::FormAbout about;
  platform::Form& form = about.Window();
  ASSERT_EQ(form.DefaultButton(), about.CommandOK);
  ASSERT_EQ(form.CancelButton(), about.CommandOK);
  EXPECT_EQ(about.Label3->Caption(), "Програмирование, графика, музыка, дизайн и идея :");
  // Every caption, the line and OK fit inside the frame.
  ExpectInsideTheFrame(form, *about.Shape1);
  ClickOn(form, *about.CommandOK);
  EXPECT_TRUE(form.Closed());
}

}  // namespace

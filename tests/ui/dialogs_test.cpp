// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/MatchState.h"
#include "platform/VirtualKeys.h"
#include "platform/headless/HeadlessServices.h"
#include "ui/FormAbout.h"
#include "ui/GameForm.h"
#include "ui/OnlineForm.h"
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

// The online dialog: Host closes it at once; Join takes the address typed (the default port
// when it names none) and refuses, staying open, a field that is empty or holds no address;
// Escape and Cancel choose nothing. The field takes what the keyboard types, Backspace erases,
// and Space presses no button there.
TEST(OnlineForm, HostJoinAndCancel) {
  using Choice = ui::OnlineForm::Choice;
  using platform::VirtualKey::Enter;
  struct Case {
    const char* Typed;
    std::function<void(ui::OnlineForm&)> Press;
    Choice Want;
    const char* Host = "";
    std::uint16_t Port = 0;
    bool Problem = false;
  };
  const auto enter = [](ui::OnlineForm& d) { d.Window().KeyInput(Enter, 0, true, false); };
  for (const Case& c : {
           Case{"", [](ui::OnlineForm& d) { ClickOn(d.Window(), *d.HostButton); }, Choice::Host},
           Case{"example.org", enter, Choice::Join, "example.org", 26517},
           Case{"10.0.0.7:4000", [](ui::OnlineForm& d) { ClickOn(d.Window(), *d.JoinButton); }, Choice::Join,
                "10.0.0.7", 4000},
           Case{"", enter, Choice::None, "", 0, true},
           Case{"host:99999", enter, Choice::None, "", 0, true},
           Case{"x", [](ui::OnlineForm& d) { d.Window().KeyInput(platform::VirtualKey::Escape, 0, true, false); },
                Choice::None},
           Case{"x", [](ui::OnlineForm& d) { ClickOn(d.Window(), *d.CancelButton); }, Choice::None},
       }) {
    ui::OnlineForm dialog(26517);
    platform::Form& form = dialog.Window();
    ExpectInsideTheFrame(form, *dialog.Shape1);
    form.TextInput(c.Typed);
    c.Press(dialog);
    EXPECT_EQ(dialog.Chosen(), c.Want) << c.Typed;
    EXPECT_EQ(form.Closed(), !c.Problem) << c.Typed;
    EXPECT_EQ(dialog.ProblemLabel->Visible, c.Problem) << c.Typed;
    if (c.Want == Choice::Join) {
      EXPECT_EQ(dialog.Address().Host, c.Host);
      EXPECT_EQ(dialog.Address().Port, c.Port);
    }
  }

  ui::OnlineForm dialog(26517, "old");
  platform::Form& form = dialog.Window();
  form.TextInput("é ab\x1b[c");  // printable ASCII alone, and no space
  EXPECT_EQ(dialog.AddressBox->Text(), "oldab[c");
  form.KeyInput(platform::VirtualKey::Backspace, 0, true, false);
  form.KeyInput(platform::VirtualKey::Backspace, 0, false, false);
  EXPECT_EQ(dialog.AddressBox->Text(), "oldab[");
  form.KeyInput(platform::VirtualKey::Space, 0, true, false);
  form.KeyInput(platform::VirtualKey::Space, 0, false, false);
  EXPECT_FALSE(form.Closed());
  form.TextInput(std::string(100, '1'));
  EXPECT_EQ(dialog.AddressBox->Text().size(), dialog.AddressBox->MaxLength);
}

}  // namespace

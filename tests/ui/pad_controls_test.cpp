// SPDX-License-Identifier: GPL-2.0-or-later
// The pads and the keys on the game window: which player each pad steers in each mode, Back as
// Escape and Start as the pause, the menu moved and chosen from by pads and keys, and the dialogs'
// buttons.
#include <gtest/gtest.h>

#include <string>

#include "game/MatchState.h"
#include "platform/headless/HeadlessServices.h"
#include "ui/GameForm.h"
#include "ui/PauseKeys.h"

namespace {

using platform::PadButton;
using platform::PadEvent;

class PadControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::ClearGameState();
    services_.RandomSource = [] { return 0.25f; };
    form_.Load();
  }

  void Pad(int pad, PadButton button, bool down) { form_.Window().PadInput(PadEvent{pad, button, down}); }
  void Press(int pad, PadButton button) {
    Pad(pad, button, true);
    Pad(pad, button, false);
  }
  // The item whose ring shows, or -1.
  int Ring() {
    const platform::Shape* rings[4] = {form_.OnePlayerShape, form_.TwoPlayerShape, form_.AboutShape, form_.ExitShape};
    for (int i = 0; i < 4; ++i)
      if (rings[i]->Visible) return i;
    return -1;
  }
  void StartMatch(int mode) {
    form_.ControlImageClick(static_cast<game::Int16>(mode));
    ASSERT_EQ(game::InMatch, 1);
  }

  platform::HeadlessServices services_;
  ui::GameForm form_{services_};
};

// Each mode, each pad, each button: which player walks or jumps.
TEST_F(PadControlsTest, EachPadSteersThePlayerOfItsMode) {
  struct Case {
    int Mode, Pad;
    PadButton Button;
    float LeftVX, RightVX;  // while held
    bool LeftJumps, RightJumps;
  };
  const Case cases[] = {
      {0, 0, PadButton::Left, 0, -15, false, false}, {0, 0, PadButton::Right, 0, 15, false, false},
      {0, 0, PadButton::South, 0, 0, false, true},   {0, 1, PadButton::Right, 0, 15, false, false},
      {1, 0, PadButton::Left, -15, 0, false, false}, {1, 0, PadButton::Right, 15, 0, false, false},
      {1, 0, PadButton::South, 0, 0, true, false},   {1, 1, PadButton::Left, 0, -15, false, false},
      {1, 1, PadButton::South, 0, 0, false, true},   {1, 2, PadButton::Right, 0, 0, false, false},
      {1, 0, PadButton::Up, 0, 0, false, false},     {1, 1, PadButton::Down, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.Mode) + " pad " + std::to_string(c.Pad) + " button " +
                 std::to_string(static_cast<int>(c.Button)));
    SetUp();
    form_.KeyDown(27, 0);  // back on the menu
    StartMatch(c.Mode);
    Pad(c.Pad, c.Button, true);
    EXPECT_EQ(game::LeftPlayer.VX, c.LeftVX);
    EXPECT_EQ(game::RightPlayer.VX, c.RightVX);
    EXPECT_EQ(game::LeftPlayer.VY, c.LeftJumps ? -30.0f : 0.0f);
    EXPECT_EQ(game::RightPlayer.VY, c.RightJumps ? -30.0f : 0.0f);
    Pad(c.Pad, c.Button, false);
    EXPECT_EQ(game::LeftPlayer.VX, 0.0f);
    EXPECT_EQ(game::RightPlayer.VX, 0.0f);
    EXPECT_EQ(game::InMatch, 1);
  }
}

// A button let go releases the key it pressed, even when the mode has changed in between.
TEST_F(PadControlsTest, ReleaseLetsGoOfTheKeyThePressPressed) {
  Pad(0, PadButton::Right, true);  // on the menu: the right player's key, as the arrows there
  EXPECT_EQ(game::RightPlayer.VX, 15.0f);
  StartMatch(1);
  Pad(0, PadButton::Left, true);  // now the left player's
  EXPECT_EQ(game::LeftPlayer.VX, -15.0f);
  Pad(0, PadButton::Right, false);
  EXPECT_EQ(game::RightPlayer.VX, 0.0f);
  EXPECT_EQ(game::LeftPlayer.VX, -15.0f);
  Pad(0, PadButton::Left, false);
  EXPECT_EQ(game::LeftPlayer.VX, 0.0f);
}

// Start pauses a match and resumes it, from any pad; Back leaves the match; on the menu Start
// chooses the item under the ring.
TEST_F(PadControlsTest, StartPausesBackIsEscape) {
  ui::AttachPauseKeys(form_);
  StartMatch(0);
  Press(1, PadButton::Start);
  EXPECT_TRUE(form_.Paused());
  Press(0, PadButton::Start);
  EXPECT_FALSE(form_.Paused());
  Pad(1, PadButton::Start, true);
  Pad(1, PadButton::Back, true);  // leaves the match paused or not
  EXPECT_EQ(game::InMatch, 0);
  EXPECT_TRUE(form_.MenuShown());
  EXPECT_FALSE(form_.Paused());
  Pad(1, PadButton::Back, false);
  Pad(1, PadButton::Start, false);
  form_.ControlImageMouseMove(1);
  Press(0, PadButton::Start);
  EXPECT_EQ(game::InMatch, 1);
  EXPECT_EQ(game::GameMode, 1);
}

// Up and down go round the four items; the south button chooses the one under the ring. The
// arrows and Enter do the same, and the arrows still reach the right player as on the menu before.
TEST_F(PadControlsTest, PadsAndKeysMoveTheRingAndChoose) {
  ASSERT_EQ(Ring(), 0);
  Press(0, PadButton::Down);
  Press(1, PadButton::Down);
  EXPECT_EQ(Ring(), 2);
  for (int i = 0; i < 3; ++i) Press(0, PadButton::Up);
  EXPECT_EQ(Ring(), 3);
  EXPECT_EQ(game::RightPlayer.VY, 0.0f);  // the pad's up is no jump
  form_.KeyDown(40, 0);
  form_.KeyUp(40, 0);
  EXPECT_EQ(Ring(), 0);
  form_.KeyDown(38, 0);
  form_.KeyUp(38, 0);
  EXPECT_EQ(Ring(), 3);
  EXPECT_EQ(game::RightPlayer.VY, -30.0f);  // the up arrow is the right player's jump on the menu too
  form_.ControlImageMouseMove(1);           // the mouse and the keys move the same ring
  form_.KeyDown(40, 0);
  EXPECT_EQ(Ring(), 2);

  int abouts = 0;
  services_.OnShowModal = [&](platform::Form& dialog) {
    ++abouts;
    EXPECT_EQ(dialog.Name, "FormAbout");
    dialog.PadInput(PadEvent{0, PadButton::South, true});  // the dialog's button
    EXPECT_TRUE(dialog.Closed());
  };
  Pad(0, PadButton::South, true);
  EXPECT_EQ(abouts, 1);
  Pad(0, PadButton::South, false);
  form_.KeyDown(13, 0);
  EXPECT_EQ(abouts, 2);
  EXPECT_EQ(Ring(), 2);

  form_.KeyDown(38, 0);
  Press(0, PadButton::South);
  EXPECT_EQ(game::InMatch, 1);
  EXPECT_EQ(game::GameMode, 1);
  // In a match the menu's moves are gone: the keys and the south button are the players' own.
  form_.KeyDown(40, 0);
  form_.KeyDown(13, 0);
  EXPECT_EQ(game::InMatch, 1);
  EXPECT_EQ(Ring(), -1);
  Pad(0, PadButton::South, true);
  EXPECT_EQ(game::LeftPlayer.VY, -30.0f);
}

// The dialogs have no pad handler of their own: the south button and Start press the default
// button, Back the cancel button, the rest nothing; a release presses nothing.
TEST(DialogPads, SouthStartAndBackPressTheButton) {
  struct Case {
    PadButton Button;
    bool Down;
    bool Closes;
  };
  const Case cases[] = {{PadButton::South, true, true},   {PadButton::Start, true, true}, {PadButton::Back, true, true},
                        {PadButton::South, false, false}, {PadButton::Left, true, false}, {PadButton::Up, true, false}};
  for (const Case& c : cases) {
    platform::Form dialog("Dialog", "Dialog", 100, 100);
    auto& ok = dialog.Add<platform::Button>("OK");
    ok.Default = ok.Cancel = true;
    ok.OnClick = [&dialog] { dialog.Close(); };
    dialog.PadInput(PadEvent{3, c.Button, c.Down});
    EXPECT_EQ(dialog.Closed(), c.Closes) << static_cast<int>(c.Button) << " " << c.Down;
  }
}

}  // namespace

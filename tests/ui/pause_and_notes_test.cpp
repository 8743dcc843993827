// SPDX-License-Identifier: GPL-2.0-or-later
// Pause and the notes on the game window: what pauses (P, Pause, the window losing the keyboard)
// and only in a match, that nothing reaches the match while paused but Escape and let-go keys,
// what resumes; and the notes laid out inside the window, gone by themselves and with their screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/MatchState.h"
#include "platform/VirtualKeys.h"
#include "platform/headless/HeadlessServices.h"
#include "ui/GameForm.h"
#include "ui/PauseKeys.h"

namespace {

using platform::VirtualKey::Escape;
constexpr std::int16_t kRightArrow = platform::VirtualKey::Right, kEscape = Escape;

class PauseAndNotes : public ::testing::Test {
 protected:
  void SetUp() override {
    game::ClearGameState();
    services_.RandomSource = [] { return 0.25f; };
    form_.Load();
    // What reaches the game's own handler (and whoever watches it, the replay recorder).
    auto game = Window().OnKeyDown;
    Window().OnKeyDown = [this, game](std::int16_t code, int shift) {
      seen_.push_back(code);
      game(code, shift);
    };
    ui::AttachPauseKeys(form_, [this] { return !replayPlaying_; });
  }
  platform::Form& Window() { return form_.Window(); }
  void Down(std::int16_t code) { Window().OnKeyDown(code, 0); }
  void Up(std::int16_t code) { Window().OnKeyUp(code, 0); }
  void StartMatch() { form_.ControlImageClick(0); }

  platform::HeadlessServices services_;
  ui::GameForm form_{services_};
  std::vector<std::int16_t> seen_;
  bool replayPlaying_ = false;
};

TEST_F(PauseAndNotes, PAndPausePauseAMatchAndResumeIt) {
  for (std::int16_t key : {platform::VirtualKey::P, platform::VirtualKey::Pause}) {
    StartMatch();
    Down(key);
    EXPECT_TRUE(form_.Paused());
    EXPECT_FALSE(Window().Timer1.Enabled);  // no Timer event runs
    EXPECT_TRUE(form_.PauseShade->Visible && form_.PauseLabel->Visible);
    Down(key);  // its repeats
    Up(key);
    EXPECT_TRUE(form_.Paused());
    Down(key);
    Up(key);
    EXPECT_FALSE(form_.Paused());
    EXPECT_TRUE(Window().Timer1.Enabled);
    EXPECT_FALSE(form_.PauseShade->Visible || form_.PauseLabel->Visible || form_.PauseHintLabel->Visible);
    Down(kEscape);
  }
  EXPECT_EQ(seen_, (std::vector<std::int16_t>{kEscape, kEscape}));  // never the pause keys in a match
}

TEST_F(PauseAndNotes, TheMenuDoesNotPause) {
  Down(platform::VirtualKey::P);
  Up(platform::VirtualKey::P);
  Window().OnDeactivate();
  form_.Pause();
  EXPECT_FALSE(form_.Paused());
  EXPECT_TRUE(Window().Timer1.Enabled);
  EXPECT_EQ(seen_, std::vector<std::int16_t>{platform::VirtualKey::P});  // to the game, as any key on the menu
}

// A replay playing has its own pause: the keys and the keyboard's loss pass on to it.
TEST_F(PauseAndNotes, AReplayPlayingDoesNotPause) {
  StartMatch();
  replayPlaying_ = true;
  Down(platform::VirtualKey::P);
  Up(platform::VirtualKey::P);
  Window().OnDeactivate();
  EXPECT_FALSE(form_.Paused());
  EXPECT_EQ(seen_, std::vector<std::int16_t>{platform::VirtualKey::P});
}

TEST_F(PauseAndNotes, WhilePausedOnlyEscapeAndLetGoKeysReachTheMatch) {
  StartMatch();
  Down(kRightArrow);
  EXPECT_EQ(game::RightPlayer.VX, 15.0f);
  Window().OnDeactivate();  // another program took the keyboard
  ASSERT_TRUE(form_.Paused());
  Up(kRightArrow);
  EXPECT_EQ(game::RightPlayer.VX, 0.0f);  // let go while paused: he does not walk on afterwards
  Down(kRightArrow);
  EXPECT_EQ(game::RightPlayer.VX, 0.0f);  // pressed while paused: nothing
  Up(kRightArrow);
  EXPECT_EQ(seen_, std::vector<std::int16_t>{kRightArrow});
  form_.PauseShade->OnClick(0);  // a click anywhere on the window
  EXPECT_FALSE(form_.Paused());

  Down(platform::VirtualKey::P);
  Down(kEscape);
  EXPECT_EQ(game::InMatch, 0);
  EXPECT_FALSE(form_.Paused());
  EXPECT_TRUE(Window().Timer1.Enabled);
  Up(platform::VirtualKey::P);
}

TEST_F(PauseAndNotes, TheMusicNoteShowsAWhileInTheTopRightCorner) {
  form_.ShowMusicNote(false);
  EXPECT_EQ(form_.NoteLabels[0]->Caption(), "МУЗЫКА ВЫКЛЮЧЕНА");
  EXPECT_FALSE(form_.NoteLabels[1]->Visible);
  const platform::Shade& plaque = *form_.NotePlaque;
  EXPECT_TRUE(plaque.Visible && form_.NoteFrame->Visible);
  EXPECT_EQ(plaque.Left + plaque.Width, 612);
  EXPECT_GT(plaque.Left, 320);
  EXPECT_FALSE(plaque.TakesMouse());  // the menu under it still takes the pointer
  const platform::Label& line = *form_.NoteLabels[0];
  EXPECT_TRUE(line.Left > plaque.Left && line.Left + line.Width < plaque.Left + plaque.Width);
  EXPECT_TRUE(line.Top > plaque.Top && line.Top + line.Height < plaque.Top + plaque.Height);
  ASSERT_TRUE(Window().NoteTimer.Running());
  EXPECT_EQ(Window().NoteTimer.Interval(), 1500);

  form_.ShowMusicNote(true);  // in the place of the one showing, for its whole time again
  EXPECT_EQ(form_.NoteLabels[0]->Caption(), "МУЗЫКА ВКЛЮЧЕНА");
  EXPECT_EQ(Window().NoteTimer.Starts(), 2u);
  Window().NoteTimer.Fire();
  EXPECT_FALSE(plaque.Visible || form_.NoteFrame->Visible || form_.NoteLabels[0]->Visible);

  form_.ShowMusicNote(true);
  StartMatch();  // a note goes with its screen
  EXPECT_FALSE(plaque.Visible || form_.NoteLabels[0]->Visible);
  EXPECT_FALSE(Window().NoteTimer.Running());
}

TEST_F(PauseAndNotes, SettingsProblemsShowOnTheMenuOnly) {
  const std::string longest(300, 'x');
  form_.ShowSettingsProblems({"settings.ini:1: one", longest, "settings.ini:3: three", "settings.ini:4: four"});
  const std::vector<std::string> shown{"Ошибки в файле настроек:", "settings.ini:1: one", longest, "и ещё несколько"};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const platform::Label& line = *form_.NoteLabels[i];
    EXPECT_TRUE(line.Visible);
    EXPECT_EQ(line.Caption(), shown[i]);
    EXPECT_GE(line.Left, 8);
    EXPECT_LE(line.Left + line.Width, 632) << i;  // a long line is cut off inside the window
  }
  const platform::Shade& plaque = *form_.NotePlaque;
  EXPECT_EQ(plaque.Left, 8);
  EXPECT_EQ(plaque.Top + plaque.Height, 472);
  EXPECT_LE(plaque.Left + plaque.Width, 632);
  EXPECT_EQ(Window().NoteTimer.Interval(), 8000);
  Window().NoteTimer.Fire();

  form_.ShowSettingsProblems({});
  EXPECT_FALSE(plaque.Visible);
  StartMatch();
  form_.ShowSettingsProblems({"settings.ini:1: one"});
  EXPECT_FALSE(plaque.Visible);
}

// On the menu in the corner of the settings' notes, in a match under M's note; beside M's note
// either way, each for its own time.
TEST_F(PauseAndNotes, ASettingNotKeptShowsBesideTheMusicNoteForATimeOfItsOwn) {
  const platform::Shade& music = *form_.NotePlaque;
  const platform::Shade& unsaved = *form_.UnsavedNotePlaque;
  const auto shows = [&](const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < form_.UnsavedNoteLabels.size(); ++i) {
      const platform::Label& line = *form_.UnsavedNoteLabels[i];
      EXPECT_EQ(line.Visible, i < lines.size()) << i;
      if (i >= lines.size()) continue;
      EXPECT_EQ(line.Caption(), lines[i]);
      EXPECT_GE(line.Left, unsaved.Left + 10);  // a long line is cut off inside the plaque and the window
      EXPECT_LE(line.Left + line.Width, unsaved.Left + unsaved.Width - 10) << i;
    }
    EXPECT_TRUE(unsaved.Visible && form_.UnsavedNoteFrame->Visible);
    EXPECT_GE(unsaved.Left, 8);
    EXPECT_LE(unsaved.Left + unsaved.Width, 632);
    EXPECT_FALSE(unsaved.TakesMouse());
  };
  const std::vector<std::string> readOnly{"Настройки не сохранены:",
                                          "settings.ini: cannot be written: Read-only file system"};
  form_.ShowMusicNote(false);
  form_.ShowSettingsNotKept({readOnly[1]});
  shows(readOnly);
  EXPECT_EQ(unsaved.Left, 8);
  EXPECT_EQ(unsaved.Top + unsaved.Height, 472);
  EXPECT_TRUE(music.Visible);
  EXPECT_EQ(form_.NoteLabels[0]->Caption(), "МУЗЫКА ВЫКЛЮЧЕНА");
  EXPECT_EQ(Window().SecondNoteTimer.Interval(), 8000);
  form_.ShowMusicNote(true);  // M again leaves it as it is
  Window().NoteTimer.Fire();
  EXPECT_FALSE(music.Visible);
  EXPECT_TRUE(unsaved.Visible);
  ASSERT_TRUE(Window().SecondNoteTimer.Running());
  Window().SecondNoteTimer.Fire();
  EXPECT_FALSE(unsaved.Visible || form_.UnsavedNoteFrame->Visible || form_.UnsavedNoteLabels[0]->Visible);

  // In the menu's corner, a note takes the place of the one there.
  form_.ShowSettingsProblems({"settings.ini:1: one"});
  const std::string longest(300, 'x');
  form_.ShowSettingsNotKept({longest, "two", "three"});
  shows({readOnly[0], longest, "и ещё несколько"});
  EXPECT_FALSE(music.Visible || form_.NoteLabels[0]->Visible);
  form_.ShowMenuNote({"the other player left"});
  EXPECT_TRUE(music.Visible);
  EXPECT_FALSE(unsaved.Visible || form_.UnsavedNoteLabels[0]->Visible);

  form_.ShowSettingsNotKept({readOnly[1]});
  StartMatch();  // it goes with its screen
  EXPECT_FALSE(unsaved.Visible || form_.UnsavedNoteLabels[0]->Visible);
  EXPECT_FALSE(Window().SecondNoteTimer.Running());
  form_.ShowMusicNote(true);
  form_.ShowSettingsNotKept({readOnly[1]});  // M or F11 in a match: under M's note, and shorter
  shows(readOnly);
  EXPECT_TRUE(music.Visible);
  EXPECT_EQ(unsaved.Left + unsaved.Width, 612);
  EXPECT_GT(unsaved.Top, music.Top + music.Height);
  EXPECT_EQ(Window().SecondNoteTimer.Interval(), 4000);
  Down(kEscape);
  EXPECT_FALSE(unsaved.Visible);
}

}  // namespace

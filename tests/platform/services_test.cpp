// SPDX-License-Identifier: GPL-2.0-or-later
// The error report and the headless backend's services.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/Failure.h"
#include "platform/headless/HeadlessServices.h"
#include "tests/FailureOf.h"

using platform::Failure;
using platform::FailureKind;

namespace {

// Checks how failures and warnings are written and shown, then drives the headless services
// through their hooks. The report tests put a lambda in the message box sink, capture stderr and
// compare both with exact text. The sink outlives a single call and the lambdas refer to locals of
// the test, so each of these tests ends by setting it back to nullptr. The later tests share a
// fixture with a one-button dialog and watch ShowModal, the random numbers, the music and the
// program's end through callbacks that count or record.
TEST(ErrorReport, WritesOneLineShowsTheBoxAndReturnsOne) {
  std::vector<std::string> boxes;
  platform::SetMessageBoxSink(
      [&](const std::string& title, const std::string& text) { boxes.push_back(title + "|" + text); });
  const auto failure =
      tests::FailureOf([] { platform::Fail(FailureKind::DataFile, "Data/Fback.jpg", "file not found"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Kind(), FailureKind::DataFile);
  EXPECT_STREQ(failure->what(), "Data/Fback.jpg: file not found");

  ::testing::internal::CaptureStderr();
  const int status = platform::ReportFailure(*failure);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tamblix: Data/Fback.jpg: file not found\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(boxes, std::vector<std::string>{"Tamblix|Data/Fback.jpg: file not found"});
  platform::SetMessageBoxSink(nullptr);
}

TEST(ErrorReport, AFailureWhileReportingIsOnlyWrittenOut) {
  int boxes = 0;
  // A box that fails on its own and reports that too.
  platform::SetMessageBoxSink([&](const std::string&, const std::string&) {
    // Counted before the nested report, so a sink entered again from within itself would show as 2
    // or more; the count of 1 below proves the nested report only writes its line.
    ++boxes;
    platform::ReportFailure(Failure(FailureKind::Display, "message box", "cannot be shown"));
    // Leaves the sink by a failure instead of a return. The third line expected below and the
    // status of 1 show that ReportFailure takes it in and still finishes.
    platform::Fail(FailureKind::Display, "message box", "still cannot be shown");
  });
  ::testing::internal::CaptureStderr();
  const int status = platform::ReportFailure(Failure(FailureKind::Overflow, "16-bit addition", "result 32768"));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(err,
            "tamblix: 16-bit addition: result 32768\n"
            "tamblix: message box: cannot be shown\n"
            "tamblix: message box: still cannot be shown\n");
  platform::SetMessageBoxSink(nullptr);
}

// A warning is written as a failure is reported, on stderr or on the stream given, and shows no box.
TEST(ErrorReport, AWarningIsWrittenAsAFailureIsReported) {
  int boxes = 0;
  platform::SetMessageBoxSink([&](const std::string&, const std::string&) { ++boxes; });
  // Want is the whole line with its real newline. An empty Subject drops its ": " too. In the last
  // case the carriage return, 0xC3 and newline of Reason become \x0D\xC3\x0A, so the message stays
  // on one line, while the two backslashes already in it are not doubled.
  struct Case {
    std::string Subject, Reason, Want;
  };
  for (const Case& c :
       {Case{"/home/a b/settings.ini:3", "no such setting", "tamblix: /home/a b/settings.ini:3: no such setting\n"},
        Case{"", "HOME is not set; the settings will not be kept",
             "tamblix: HOME is not set; the settings will not be kept\n"},
        // A file's name or text with bytes a terminal acts on: escaped, an escaped quote kept.
        Case{"/tmp/\x1B]0;owned\x07/Data", "bad line 'a\\\\b' \r\xC3\n",
             "tamblix: /tmp/\\x1B]0;owned\\x07/Data: bad line 'a\\\\b' \\x0D\\xC3\\x0A\n"}}) {
    ::testing::internal::CaptureStderr();
    // Goes through the sink as well as stderr: one box for each of the three cases, which makes
    // the 3 checked after the loop.
    platform::ReportFailure(Failure(FailureKind::DataFile, c.Subject, c.Reason));
    const std::string reported = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    platform::Warn(c.Subject, c.Reason);
    const std::string warned = ::testing::internal::GetCapturedStderr();
    std::ostringstream messages;
    platform::Warn(messages, c.Subject, c.Reason);
    EXPECT_EQ(warned, c.Want);
    EXPECT_EQ(messages.str(), c.Want);
    EXPECT_EQ(warned, reported) << "a warning quotes its subject and reason as the error report does";
  }
  EXPECT_EQ(boxes, 3);  // the reports', none of the warnings'
  platform::SetMessageBoxSink(nullptr);
}

// The single button is both default and cancel, so either way of answering the dialog lands in the
// same handler. The handler has to call Close itself: a dialog still open after the press would
// make ShowModal fail.
class Headless : public ::testing::Test {
 protected:
  Headless() : dialog_("WinForm", "Победитель", 546, 213), owner_("GameForm", "Tamblix", 640, 480) {
    ok_ = &dialog_.Add<platform::Button>("WinButtonOK");
    ok_->Default = ok_->Cancel = true;
    ok_->OnClick = [this] {
      ++presses_;
      dialog_.Close();
    };
  }
  platform::HeadlessServices services_;
  platform::Form dialog_, owner_;
  platform::Button* ok_;
  int presses_ = 0;
};

TEST_F(Headless, ShowModalPressesTheDefaultButtonOrHandsTheDialogOver) {
  services_.ShowModal(dialog_, owner_);
  EXPECT_EQ(presses_, 1);
  EXPECT_TRUE(dialog_.Closed());

  // Shown again: open again, and a driver that closes it itself decides instead.
  std::vector<bool> openWhenHanded;
  // With this hook set, ShowModal leaves the button alone: presses_ goes from 1 to 2 by the click
  // in here, where an automatic press on top would give 3.
  services_.OnShowModal = [&](platform::Form& d) {
    openWhenHanded.push_back(!d.Closed());
    d.CancelButton()->Click();
  };
  services_.ShowModal(dialog_, owner_);
  EXPECT_EQ(openWhenHanded, std::vector<bool>{true});
  EXPECT_EQ(presses_, 2);
}

TEST_F(Headless, ADialogNothingClosesIsAFailureNotAHang) {
  // The button is still the cancel button and no OnShowModal is set, so this also shows that
  // ShowModal does not fall back on cancel.
  ok_->Default = false;
  const auto f = tests::FailureOf([&] { services_.ShowModal(dialog_, owner_); });
  ASSERT_TRUE(f) << "ShowModal returned with the dialog open";
  EXPECT_EQ(f->Subject(), "WinForm");
}

TEST_F(Headless, RandomMusicAndTheEnd) {
  platform::UnitRandom standard;
  // Both generators must advance in step, one draw for each RandomUnit call; an extra draw
  // anywhere in the services would break the exact equality.
  for (int i = 0; i < 5; ++i) {
    const float v = services_.RandomUnit();
    EXPECT_EQ(v, standard.Next());  // the standard generator, never seeded
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 1.0f);
  }
  services_.RandomSource = [] { return 0.25f; };
  EXPECT_EQ(services_.RandomUnit(), 0.25f);

  std::vector<std::string> played;
  // Set on the concrete player but triggered through the MusicPlayer interface, which shows both
  // accessors reach the same object.
  services_.HeadlessMusicPlayer().OnPlay = [&](const std::string& file) { played.push_back(file); };
  platform::MusicPlayer& music = services_.Music();
  EXPECT_TRUE(music.CanPlayMusic());
  music.SetMusicFile("Data/Menu.mid");
  music.PlayMusic();
  music.SetMusicFile("Data/Game.mid");
  music.PlayMusic();
  EXPECT_EQ(played, (std::vector<std::string>{"Data/Menu.mid", "Data/Game.mid"}));

  // The settings are held, clamped to 0..100, and change nothing the game is told about.
  platform::HeadlessMusic& headless = services_.HeadlessMusicPlayer();
  EXPECT_EQ(headless.MusicVolume(), 100);
  EXPECT_TRUE(headless.MusicOn());
  for (const auto& [asked, held] : {std::pair{40, 40}, {-3, 0}, {250, 100}, {0, 0}}) {
    music.SetMusicVolume(asked);
    EXPECT_EQ(headless.MusicVolume(), held) << asked;
  }
  music.SetMusicOn(false);
  EXPECT_FALSE(headless.MusicOn());
  // No new file is set, so Game.mid is reported a second time and played grows from 2 to 3.
  music.PlayMusic();  // still reported: the game started a tune, silent or not
  music.SetMusicOn(true);
  EXPECT_TRUE(headless.MusicOn());
  EXPECT_EQ(played.size(), 3u);

  int ends = 0;
  services_.OnEndProgram = [&] { ++ends; };
  EXPECT_FALSE(services_.Ended());
  // Returns to the caller: ending is a flag and a callback here, so the test can go on and check
  // both.
  services_.EndProgram();
  EXPECT_TRUE(services_.Ended());
  EXPECT_EQ(ends, 1);
}

}  // namespace

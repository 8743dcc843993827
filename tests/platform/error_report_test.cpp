// SPDX-License-Identifier: GPL-2.0-or-later
// The error report: what an exception that reaches an entry point becomes, the report's window
// (its lines, its button, its size), and the choice between that window and SDL's message box.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ErrorReport.h"
#include "platform/Failure.h"
#include "platform/sdl/SdlErrorReport.h"

namespace {

using platform::ErrorReportForm;
using platform::Failure;
using platform::FailureKind;

// Throw is a plain function pointer, so a row can only hold a lambda that captures nothing; what
// it raises has to be written inside it. Kind, Subject and Reason are the three parts of the
// Failure expected back.
struct CaughtCase {
  const char* Name;
  void (*Throw)();
  FailureKind Kind;
  const char* Subject;
  const char* Reason;
};

// The rows cover four ways to a Failure. One that is already a Failure keeps its own subject, so
// "the game" does not appear in the first row. Running out of memory has a fixed wording, another
// standard exception gives its type name and its what() text, and a thrown int gives only its
// type.
TEST(ErrorReport, EveryExceptionBecomesAFailureNamingTheOperationAndTheReason) {
  const CaughtCase cases[] = {
      {"failure", [] { platform::Fail(FailureKind::DataFile, "Data/Fback.jpg", "file not found"); },
       FailureKind::DataFile, "Data/Fback.jpg", "file not found"},
      {"bad_alloc", [] { throw std::bad_alloc(); }, FailureKind::Unexpected, "the game", "out of memory"},
      {"length_error", [] { throw std::length_error("basic_string::_M_create"); }, FailureKind::Unexpected, "the game",
       "unexpected error: std::length_error: basic_string::_M_create"},
      {"int", [] { throw 7; }, FailureKind::Unexpected, "the game", "unexpected error: an exception of type int"},
  };
  for (const CaughtCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The pointer is declared outside the try block so that FailureFrom runs after the handler has
    // ended. It has to work from the pointer alone, as no exception is being handled by then.
    std::exception_ptr error;
    try {
      c.Throw();
    } catch (...) {
      error = std::current_exception();
    }
    const Failure failure = platform::FailureFrom(error, "the game");
    EXPECT_EQ(failure.Kind(), c.Kind);
    EXPECT_EQ(failure.Subject(), c.Subject);
    EXPECT_EQ(failure.Reason(), c.Reason);
  }
}

// Two lines are expected, in this order: the failure being reported, then the sink's own exception
// under the subject "the error report's window". The sink's exception must not escape
// ReportFailure, which still returns 1.
TEST(ErrorReport, ASinkThatThrowsAnythingIsWrittenOutOnce) {
  platform::SetMessageBoxSink([](const std::string&, const std::string&) { throw std::bad_alloc(); });
  ::testing::internal::CaptureStderr();
  const int status = platform::ReportFailure(Failure(FailureKind::DataFile, "Data/Net.bmp", "file not found"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "tamblix: Data/Net.bmp: file not found\n"
            "tamblix: the error report's window: out of memory\n");
  EXPECT_EQ(status, 1);
  // The sink is not tied to this test's scope, so it is taken out again; left in place, it would
  // throw in later reports of the same process. The checks above are EXPECTs, so a mismatch still
  // reaches this line.
  platform::SetMessageBoxSink(nullptr);
}

// Width is in pixels of the rendered font, not in characters.
struct WrapCase {
  const char* Name;
  std::string Text;
  int Width;
  std::vector<std::string> Lines;
};

TEST(ErrorReport, TextWrapsAtSpacesLineBreaksAndInsideLongWords) {
  const platform::FontSpec font = ErrorReportForm::MessageFont();
  const int wide = 1000;
  const WrapCase cases[] = {
      {"one line", "Data/Fback.jpg: file not found", wide, {"Data/Fback.jpg: file not found"}},
      {"its own breaks", "first\n\nthird", wide, {"first", "", "third"}},
      {"runs of spaces", "a   b ", wide, {"a b"}},
      {"Cyrillic kept", "Победитель: файл", wide, {"Победитель: файл"}},
      {"controls and bad bytes",
       std::string("a\tb\x01\x7f\xc2\x85 \xff\xc3(\xed\xa0\x80"),
       wide,
       {"a b??? ?"
        "?(???"}},
      {"narrow", "one two three", platform::RenderText(font, "one two")->Width, {"one two", "three"}},
      {"a path broken after a slash",
       "/very/long/folder/name/Data/Fback.jpg",
       platform::RenderText(font, "/very/long/folder/name/Dat")->Width,
       {"/very/long/folder/name/", "Data/Fback.jpg"}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(platform::WrapText(font, c.Text, c.Width), c.Lines);
  }
}

// Checks that wrapping loses nothing: the lines are joined again and compared with the text, with
// spaces removed from both sides because a break may swallow them.
TEST(ErrorReport, ALongMessageKeepsEveryCharacterInLinesThatFit) {
  const platform::FontSpec font = ErrorReportForm::MessageFont();
  std::string text = "Data/";
  for (int i = 0; i < 60; ++i) text += "x";  // a word too long for a line, with no slash in it
  text += ".bmp: the picture is damaged and cannot be drawn; перекодируйте его заново";
  const std::vector<std::string> lines = platform::WrapText(font, text, 150);
  // Makes sure that the text really was broken up; a single unwrapped line would prove little
  // about the joining below.
  ASSERT_GT(lines.size(), 3u);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(platform::RenderText(font, line)->Width, 150) << line;
    // The text has no line breaks of its own, so there is no reason for an empty line.
    EXPECT_FALSE(line.empty());
    joined += line;
  }
  std::string withoutSpaces;
  // Going byte by byte is fine for the Cyrillic part too, since a space byte does not occur inside
  // a longer UTF-8 sequence.
  for (char c : text)
    if (c != ' ') withoutSpaces += c;
  joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
  EXPECT_EQ(joined, withoutSpaces);
}

TEST(ErrorReport, TheWindowShowsTheMessageAndOneButtonThatClosesIt) {
  ErrorReportForm report("Tamblix", "Data/Char20003M.bmp: file not found");
  platform::Form& form = report.Window();
  EXPECT_EQ(form.Caption, "Tamblix");
  EXPECT_FALSE(form.Borderless);  // a title bar with its close box
  EXPECT_EQ(report.Lines(), std::vector<std::string>{"Data/Char20003M.bmp: file not found"});
  // An ASSERT, because the lines below dereference the pointer.
  ASSERT_NE(report.OK, nullptr);
  EXPECT_EQ(report.OK->Caption, "OK");
  EXPECT_EQ(form.DefaultButton(), report.OK);  // Enter and Space
  EXPECT_EQ(form.CancelButton(), report.OK);   // Escape and the close box
  EXPECT_EQ(form.MouseTarget(report.OK->Left + 5, report.OK->Top + 5), report.OK);

  // Everything lies inside the window, and the message's picture differs from another's.
  for (const auto& widget : form.Widgets()) {
    // Hidden widgets and Lines are left out of the bounds check.
    if (!widget->Visible || dynamic_cast<platform::Line*>(widget.get()) != nullptr) continue;
    EXPECT_GE(widget->Left, 0) << widget->Name;
    EXPECT_LE(widget->Left + widget->Width, form.ClientWidth) << widget->Name;
    EXPECT_LE(widget->Top + widget->Height, form.ClientHeight) << widget->Name;
  }
  platform::Canvas one, other;
  form.Compose(one);
  // The temporary form lives until the end of the full expression, so it is still there while
  // Compose draws it. The two messages differ in one digit.
  ErrorReportForm("Tamblix", "Data/Char20004M.bmp: file not found").Window().Compose(other);
  // Pictures of different widths would differ whatever they showed, so equal widths are required
  // before the pixels are compared.
  ASSERT_EQ(one.Width, other.Width);
  EXPECT_NE(one.Pixels, other.Pixels);

  EXPECT_FALSE(form.Closed());
  report.OK->Click();
  EXPECT_TRUE(form.Closed());
}

// The text is 200000 times five characters, a million in all, without a line break, so it is the
// limit on lines that ends it.
TEST(ErrorReport, AHugeMessageIsCutToAWindowThatFitsTheScreen) {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "word ";
  ErrorReportForm report("Tamblix", text);
  ASSERT_EQ(report.Lines().size(), static_cast<std::size_t>(ErrorReportForm::MaxLines));
  const std::string& last = report.Lines().back();
  // The subtraction needs a last line of at least three bytes; with fewer, substr would throw.
  EXPECT_EQ(last.substr(last.size() - 3), "...");
  // The dots count towards the width: the line has to fit with them already added.
  EXPECT_LE(platform::RenderText(ErrorReportForm::MessageFont(), last)->Width, ErrorReportForm::MaxTextWidth);
  EXPECT_LE(report.Window().ClientWidth, 640);
  EXPECT_LE(report.Window().ClientHeight, 480);
}

// The choice of window, with both ways faked: the game's own window first, SDL's box only where
// it cannot open, and a word on stderr for each way that failed.
TEST(ErrorReport, SdlsMessageBoxOnlyWhenTheGamesOwnWindowCannotOpen) {
  // BoxShows is what the fake box returns, and Shown is what ShowErrorReport should return. In the
  // first row BoxShows has no effect, because the box is not called.
  struct Case {
    const char* Name;
    void (*Own)(platform::Form&);
    bool BoxShows;
    bool Shown;
    int BoxCalls;
    std::string Stderr;
  };
  const Case cases[] = {
      {"own window", [](platform::Form& form) { form.Close(); }, true, true, 0, ""},
      {"no window", [](platform::Form&) { platform::Fail(FailureKind::Display, "window", "cannot open it"); }, true,
       true, 1, "tamblix: window: cannot open it\n"},
      {"out of memory", [](platform::Form&) { throw std::bad_alloc(); }, true, true, 1,
       "tamblix: the error report's window: out of memory\n"},
      {"neither", [](platform::Form&) { platform::Fail(FailureKind::Display, "window", "cannot open it"); }, false,
       false, 1,
       "tamblix: window: cannot open it\n"
       "tamblix: SDL's message box cannot be shown either: Couldn't load font\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> boxes;
    platform::ErrorReportWindows windows;
    windows.ShowOwn = c.Own;
    // The fake fills in the reason even when it reports success. The rows where the box shows
    // expect no such text on stderr, which proves that the reason is used only after a false
    // return.
    windows.ShowSdlBox = [&](const std::string& title, const std::string& text, std::string& why) {
      boxes.push_back(title + "|" + text);
      why = "Couldn't load font";
      return c.BoxShows;
    };
    ::testing::internal::CaptureStderr();
    const bool shown = platform::ShowErrorReport("Tamblix", "Data/Net.bmp: file not found", windows);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.Stderr);
    EXPECT_EQ(shown, c.Shown);
    // A count of 0 builds an empty list and 1 a single entry, so this checks both how often the
    // box was called and with which title and text.
    EXPECT_EQ(boxes, std::vector<std::string>(c.BoxCalls, "Tamblix|Data/Net.bmp: file not found"));
  }
}

}  // namespace

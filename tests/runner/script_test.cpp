// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "platform/Failure.h"
#include "runner/Script.h"
#include "tests/FailureOf.h"

namespace {

using runner::CommandKind;
using runner::ParseLine;

// An empty optional means there is nothing to run, which differs from a refused line, where
// ParseLine fails. The lone "\r" is what an empty line of a CRLF script leaves behind.
TEST(ScriptParse, BlankAndCommentLinesGiveNothing) {
  for (const char* line : {"", "   ", "\t", "# a note", "  # indented note", "\r"}) {
    EXPECT_FALSE(ParseLine(line, 1).has_value()) << "'" << line << "'";
  }
}

TEST(ScriptParse, CommandsAndTheirValues) {
  auto random = ParseLine("random 0.25 0.75 0.5", 1);
  ASSERT_TRUE(random);
  EXPECT_EQ(random->Kind, CommandKind::Random);
  // These three values are exact in binary, so they compare equal without any rounding.
  EXPECT_EQ(random->Values, (std::vector<float>{0.25f, 0.75f, 0.5f}));

  // Values are rounded to the nearest 32-bit float.
  auto rounded = ParseLine("random 0.1", 1);
  EXPECT_EQ(rounded->Values.front(), 0.1f);

  // Without a number, tick counts as one.
  EXPECT_EQ(ParseLine("tick", 1)->Number, 1);
  EXPECT_EQ(ParseLine("tick 250", 1)->Number, 250);
  EXPECT_EQ(ParseLine("click 3", 1)->Number, 3);
  EXPECT_EQ(ParseLine("keyup 39", 1)->Kind, CommandKind::KeyUp);
  // The trailing carriage return must go before the number is read, or CRLF scripts would fail as
  // "not a whole number".
  EXPECT_EQ(ParseLine("keydown 27\r", 1)->Number, 27);
  EXPECT_EQ(ParseLine("shot out/menu.PNG", 1)->File, "out/menu.PNG");

  auto speed = ParseLine("set Bomb.VX -0.3", 1);
  EXPECT_EQ(speed->Target, runner::Variable::ActorVX);
  EXPECT_EQ(speed->Actor, runner::ActorName::Bomb);
  // The speed is rounded to 32 bits and then widened. A plain -0.3 is a different double and would
  // not compare equal.
  EXPECT_EQ(speed->FloatValue, static_cast<double>(-0.3f));

  auto clock = ParseLine("set RallyTime 9.999999999999963", 1);
  // The clock keeps full double precision; as a 32-bit float this value would become 10.
  EXPECT_EQ(clock->FloatValue, 9.999999999999963);

  auto lives = ParseLine("set LeftPlayer.Lives -32768", 1);
  // The lowest 16-bit value is taken, while the table below refuses 32768 for Bomb.X.
  EXPECT_EQ(lives->IntegerValue, -32768);
  EXPECT_EQ(ParseLine("set AiIdleTicks 2147483647", 1)->IntegerValue, 2147483647);
}

struct BadLine {
  const char* Line;
  const char* Reason;  // a word the message must contain
};

class ScriptParseRejects : public ::testing::TestWithParam<BadLine> {};

// The 17 passed as the line number must come back in the failure's subject.
TEST_P(ScriptParseRejects, NamesTheLineAndTheReason) {
  const auto failure = tests::FailureOf([&] { ParseLine(GetParam().Line, 17); });
  ASSERT_TRUE(failure) << "accepted: " << GetParam().Line;
  EXPECT_EQ(failure->Kind(), platform::FailureKind::Script);
  EXPECT_NE(failure->Subject().find("17"), std::string::npos);
  EXPECT_NE(failure->Reason().find(GetParam().Reason), std::string::npos) << failure->Reason();
}

// Many rows sit just past a limit: click 3 is accepted above, click 4 is not. 0.99999999 is below
// 1 as written but rounds to 1.0f, so the range has to hold for the rounded value. 1e39 is a fine
// double but exceeds the largest float, about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptParseRejects,
    ::testing::Values(BadLine{"jump", "unknown command"}, BadLine{"Tick 1", "unknown command"},
                      BadLine{"tick 1 2", "tick [N]"}, BadLine{"tick -1", "out of range"},
                      BadLine{"tick 1x", "not a whole number"}, BadLine{"click", "click N"},
                      BadLine{"click 4", "out of range"}, BadLine{"move -1", "out of range"},
                      BadLine{"keydown 32768", "out of range"}, BadLine{"keydown 99999999999999999999", "out of range"},
                      BadLine{"random", "at least one"}, BadLine{"random 1", "[0, 1)"},
                      BadLine{"random -0.1", "[0, 1)"}, BadLine{"random 0.99999999", "[0, 1)"},
                      BadLine{"random nan", "not a decimal"}, BadLine{"random 0.5,0.2", "not a decimal"},
                      BadLine{"set Bomb.X 32768", "out of range"}, BadLine{"set Bomb.X 1.5", "not a whole number"},
                      BadLine{"set Bomb.Colour 1", "unknown variable"}, BadLine{"set Ball.X 1", "unknown variable"},
                      BadLine{"set Lives 1", "unknown variable"}, BadLine{"set RallyTime", "set NAME VALUE"},
                      BadLine{"set RallyTime inf", "not a decimal"}, BadLine{"set Bomb.VX 1e39", "32-bit float"},
                      BadLine{"set AiIdleTicks 2147483648", "out of range"}, BadLine{"ui now", "expected 'ui'"},
                      BadLine{"shot menu.jpg", "must end in .png"}, BadLine{"shot menu.bmp", "must end in .png"},
                      BadLine{"shot \x1B[2J.png", "control bytes"}));

// A reader of part of the language (a replay: input, random values and ticks) refuses the rest
// by name before it looks at the values.
TEST(ScriptParse, ACommandSetLimitsWhatIsTaken) {
  const runner::CommandSet input{CommandKind::Random, CommandKind::KeyDown, CommandKind::KeyUp, CommandKind::Tick};
  EXPECT_EQ(ParseLine("keydown 39", 1, input)->Kind, CommandKind::KeyDown);
  EXPECT_EQ(ParseLine("tick 5", 1, input)->Number, 5);
  // "shot x.bmp" also has a bad extension, yet the reason must be the command itself, which pins
  // the order of the checks.
  for (const char* line : {"shot /etc/passwd.png", "shot x.bmp", "set Bomb.X 1", "click 0", "ui"}) {
    const auto failure = tests::FailureOf([&] { ParseLine(line, 9, input); });
    EXPECT_TRUE(failure) << "accepted: " << line;
    // Skips the reads of an absent failure, and the remaining lines still get tried.
    if (!failure) continue;
    EXPECT_EQ(failure->Subject(), "script line 9");
    EXPECT_NE(failure->Reason().find("is not allowed here"), std::string::npos) << failure->Reason();
  }
}

TEST(ScriptParse, LineNumbersPastThirtyTwoBits) {
  const std::int64_t line = (std::int64_t{1} << 40) + 1;
  EXPECT_EQ(ParseLine("tick", line)->Line, line);
  const auto failure = tests::FailureOf([&] { ParseLine("jump", line); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->Subject(), "script line 1099511627777");
}

TEST(ScriptParse, ExcerptsAreShortAndEscaped) {
  EXPECT_EQ(runner::QuotedExcerpt("jump"), "'jump'");
  // The backslash is doubled so that text containing "\x09" cannot be mistaken for an escaped tab.
  EXPECT_EQ(runner::QuotedExcerpt("a\\b\tc\x7F"), "'a\\\\b\\x09c\\x7F'");
  // Bad bytes are escaped one by one, and reading resumes right after: 0xC3 lacks its continuation
  // byte, so the "(" behind it stays as it is.
  EXPECT_EQ(runner::QuotedExcerpt("\xC3\x28 \xE2\x82 \xED\xA0\x80 \xC0\xAF"),
            "'\\xC3( \\xE2\\x82 \\xED\\xA0\\x80 \\xC0\\xAF'");  // invalid, cut, surrogate, overlong
  // Valid UTF-8 letters pass unchanged, but the right-to-left override and the C1 control are
  // escaped by code point, since they could garble a terminal.
  EXPECT_EQ(runner::QuotedExcerpt("\xD0\x9F\xD1\x83\xE2\x80\xAE\xC2\x9B"), "'\xD0\x9F\xD1\x83\\u{202E}\\u{009B}'");
  // The count is of the whole text; exactly 40 bytes, as in the next check, are neither cut nor
  // counted.
  EXPECT_EQ(runner::QuotedExcerpt(std::string(1000, 'x')), "'" + std::string(40, 'x') + "'... (1000 bytes)");
  EXPECT_EQ(runner::QuotedExcerpt(std::string(40, 'x')), "'" + std::string(40, 'x') + "'");
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/Options.h"

namespace {

using app::ParseOptions;

// With no arguments the options that could override a setting stay unset. Record is the exception
// checked here: it is on unless --no-record turns it off.
TEST(Options, NoneLeavesEverythingToTheSettings) {
  const auto parsed = ParseOptions({});
  EXPECT_EQ(parsed.Error, "");
  EXPECT_FALSE(parsed.Values.Scale || parsed.Values.FullScreen || parsed.Values.Language || parsed.Values.Music ||
               parsed.Values.Volume || parsed.Values.ReplayFile || parsed.Values.Speed);
  EXPECT_TRUE(parsed.Values.Record);
}

// Each option in both spellings, "--name value" and "--name=value": the whole of what is parsed.
struct Good {
  // The arguments alone, without the program's name before them.
  std::vector<std::string> Arguments;
  // Fields that a row does not name keep their defaults, so a row also fails when an option
  // changes something besides its own field.
  app::Options Want;
};

// Holds no state of its own; it only ties the rows of the table below to the test.
class OptionsTake : public ::testing::TestWithParam<Good> {};

TEST_P(OptionsTake, EveryValueAndNothingElse) {
  const auto parsed = ParseOptions(GetParam().Arguments);
  // Stops here on an error, so that the values of a failed parse are not compared as well.
  ASSERT_EQ(parsed.Error, "");
  EXPECT_TRUE(parsed.Values == GetParam().Want);
}

// The first row gives values as separate arguments, the second after "=". Between them they reach
// both ends of the volume, 0 and 100, and the largest scale, 8. The second row has no --no-record,
// so its Record stays at the default. Designated initialisers must follow the order in which
// Options declares its fields, which is why Music stands before HostPort although --host comes
// first on the command line. In "[::1]:9" the brackets part the address's own colons from the
// port's, and JoinHost is expected without them.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsTake,
    ::testing::Values(Good{{"--scale", "3", "--fullscreen", "--lang", "en", "--no-music", "--volume", "0", "--replay",
                            "m.replay", "--speed", "4", "--no-record"},
                           {.Scale = 3,
                            .FullScreen = true,
                            .Language = "en",
                            .Music = false,
                            .Volume = 0,
                            .ReplayFile = "m.replay",
                            .Speed = 4.0,
                            .Record = false}},
                      Good{{"--scale=8", "--windowed", "--lang=ru", "--music", "--volume=100", "--replay=x",
                            "--speed=0.5"},
                           {.Scale = 8,
                            .FullScreen = false,
                            .Language = "ru",
                            .Music = true,
                            .Volume = 100,
                            .ReplayFile = "x",
                            .Speed = 0.5}},
                      // The later of two contradicting options wins, as on most command lines.
                      Good{{"--fullscreen", "--windowed"}, {.FullScreen = false}}, Good{{"-h"}, {.Help = true}},
                      Good{{"--help"}, {.Help = true}}, Good{{"--version"}, {.Version = true}},
                      // --host takes a port only when one follows; --join the port after the address, or
                      // the default one.
                      Good{{"--host"}, {.HostPort = app::kOnlinePort}},
                      Good{{"--host", "4000", "--no-music"}, {.Music = false, .HostPort = 4000}},
                      Good{{"--host", "--no-music"}, {.Music = false, .HostPort = app::kOnlinePort}},
                      Good{{"--host=5"}, {.HostPort = 5}},
                      Good{{"--join", "example.org"}, {.JoinHost = "example.org", .JoinPort = app::kOnlinePort}},
                      Good{{"--join=10.0.0.2:7000"}, {.JoinHost = "10.0.0.2", .JoinPort = 7000}},
                      Good{{"--join", "[::1]:9"}, {.JoinHost = "::1", .JoinPort = 9}}));

struct Bad {
  std::vector<std::string> Arguments;
  // Compared as a whole, so a change to the wording of an error has to be made here too.
  const char* Message;  // the whole error message
};

class OptionsReject : public ::testing::TestWithParam<Bad> {};

TEST_P(OptionsReject, WithAMessageNamingTheOption) {
  // Only the error is looked at; what Values holds after a failed parse is left open.
  EXPECT_EQ(ParseOptions(GetParam().Arguments).Error, GetParam().Message);
}

// Most numeric rows stand just outside a range: 0 and 9 for 1 to 8, -1 and 101 for 0 to 100.
// 99999999999 does not fit in 32 bits and must be refused as typed, not wrapped into some other
// number. "nan" compares false with both limits, so a check for "below 0.25 or above 16" alone
// would let it through. The speed rows name a replay first, because --speed without one has an
// error of its own. The literal with \x07 is split in two because a hex escape takes in every hex
// digit after it, and the "a" of "ale" is one.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsReject,
    ::testing::Values(Bad{{"--scael", "2"}, "unknown option '--scael'"}, Bad{{"-x"}, "unknown option '-x'"},
                      Bad{{"match.replay"}, "unexpected argument 'match.replay' (options start with --)"},
                      Bad{{"--scale"}, "--scale needs a value: --scale N"},
                      Bad{{"--scale", "0"}, "--scale: '0' is not a whole number from 1 to 8"},
                      Bad{{"--scale", "9"}, "--scale: '9' is not a whole number from 1 to 8"},
                      Bad{{"--scale=2x"}, "--scale: '2x' is not a whole number from 1 to 8"},
                      Bad{{"--scale", "99999999999"}, "--scale: '99999999999' is not a whole number from 1 to 8"},
                      Bad{{"--volume", "101"}, "--volume: '101' is not a whole number from 0 to 100"},
                      Bad{{"--volume", "-1"}, "--volume: '-1' is not a whole number from 0 to 100"},
                      Bad{{"--lang", "de"}, "--lang: 'de' is not a language of the game (ru or en)"},
                      // What the player typed is quoted with its control bytes escaped.
                      Bad{{"--lang", "\x1B[2Jde"}, "--lang: '\\x1B[2Jde' is not a language of the game (ru or en)"},
                      Bad{{"--sc\x07"
                           "ale=2"},
                          "unknown option '--sc\\x07ale'"},
                      Bad{{"--fullscreen=yes"}, "--fullscreen takes no value"},
                      Bad{{"--replay="}, "--replay: the file name is empty"},
                      Bad{{"--replay", "a", "--speed", "0"}, "--speed: '0' is not a speed from 0.25 to 16"},
                      Bad{{"--replay", "a", "--speed", "nan"}, "--speed: 'nan' is not a speed from 0.25 to 16"},
                      Bad{{"--replay", "a", "--speed", "17"}, "--speed: '17' is not a speed from 0.25 to 16"},
                      Bad{{"--speed", "4"}, "--speed is for a replay: add --replay FILE"},
                      Bad{{"--host", "0"}, "--host: '0' is not a whole number from 1 to 65535"},
                      Bad{{"--host", "x"}, "--host: 'x' is not a whole number from 1 to 65535"},
                      Bad{{"--join"}, "--join needs a value: --join ADDRESS[:PORT]"},
                      Bad{{"--join", "a:70000"},
                          "--join: 'a:70000' is not ADDRESS, ADDRESS:PORT or [IPV6ADDRESS]:PORT with a port from 1 "
                          "to 65535"},
                      Bad{{"--host", "--join", "a"}, "--host and --join: a game either hosts or joins"},
                      Bad{{"--join", "a", "--replay", "r"}, "--replay plays back alone: not with --host or --join"}));

// The last two names are no options but the settings file and the replay folder, which the help
// must mention too. A search for "--music" is not satisfied by "--no-music", which does not
// contain it, so each spelling needs its own entry.
TEST(Options, HelpListsEveryOption) {
  const std::string help = app::HelpText();
  for (const char* name : {"--scale N", "--fullscreen", "--windowed", "--lang LANG", "--music", "--no-music",
                           "--volume N", "--replay FILE", "--speed N", "--no-record", "--host [PORT]",
                           "--join ADDRESS[:PORT]", "-h, --help", "--version", "settings.ini", "replays/"}) {
    // The name is added to the message because the loop would otherwise not tell which one is
    // missing.
    EXPECT_NE(help.find(name), std::string::npos) << name;
  }
  // rfind from position 0 can match only at the very start, so this asks whether the text begins
  // with "tamblix ".
  EXPECT_EQ(app::VersionText().rfind("tamblix ", 0), 0u);
}

// Options put over the settings only what they name.
TEST(Options, OverrideOnlyTheSettingsTheyName) {
  app::Settings saved;
  // The values differ from those given on the command line below, so a setting that was overridden
  // can be told from one that was kept.
  saved.Scale = 2;
  saved.Language = "en";
  saved.Music = false;
  saved.Volume = 30;
  // Options parsed from nothing must give back the saved settings unchanged, compared as a whole.
  const app::Settings none = app::WithOptions(saved, ParseOptions({}).Values);
  EXPECT_EQ(none, saved);
  // Three options are given: Scale goes from 2 to 4, Music from false to true, and FullScreen,
  // which `saved` leaves at its default, becomes true.
  const app::Settings some = app::WithOptions(saved, ParseOptions({"--scale", "4", "--music", "--fullscreen"}).Values);
  EXPECT_EQ(some.Scale, 4);
  EXPECT_TRUE(some.Music);
  EXPECT_TRUE(some.FullScreen);
  // Language, Volume and Keys were not named on the command line, so they must come through from
  // `saved`.
  EXPECT_EQ(some.Language, "en");
  EXPECT_EQ(some.Volume, 30);
  EXPECT_EQ(some.Keys, saved.Keys);
}

}  // namespace

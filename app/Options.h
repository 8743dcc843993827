// SPDX-License-Identifier: GPL-2.0-or-later
// The game's command line: what each option asks for, the help text that lists them, and the
// message for a bad one. Options the player leaves out stay unset, so the settings file decides.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct Options {
  bool Help = false;
  bool Version = false;
  std::optional<int> Scale;               // --scale N: the window N times 640 x 480
  std::optional<bool> FullScreen;         // --fullscreen / --windowed
  std::optional<std::string> Language;    // --lang ru|en
  std::optional<bool> Music;              // --music / --no-music
  std::optional<int> Volume;              // --volume N, 0 to 100
  std::optional<std::string> ReplayFile;  // --replay FILE
  std::optional<double> Speed;            // --speed N, with --replay only
  bool Record = true;                     // --no-record: keep no replay of this session
  std::optional<int> HostPort;            // --host [PORT]: wait for another player to play online
  std::optional<std::string> JoinHost;    // --join ADDRESS[:PORT]: play online with a host
  int JoinPort = 0;

  bool operator==(const Options&) const = default;
};

// The UDP port a host listens on and a guest sends to when none is given.
constexpr int kOnlinePort = 26517;

// The bounds of the numeric options.
constexpr int kMaxScale = 8;
constexpr double kMinSpeed = 0.25;
constexpr double kMaxSpeed = 16.0;

// The number `text` holds when it is a whole number alone (no sign but '-', no spaces) within
// [low, high]; the settings file reads its numbers so too.
std::optional<int> WholeNumberIn(std::string_view text, int low, int high);

struct ParsedOptions {
  Options Values;
  std::string Error;  // empty when the command line is good; else the message, naming the option
};

// Reads argv[1..]. "--name value" and "--name=value" both work.
ParsedOptions ParseOptions(const std::vector<std::string>& arguments);

// The text of --help, every option with a line of its own.
std::string HelpText();

// The text of --version.
std::string VersionText();

}  // namespace app

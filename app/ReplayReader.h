// Reading a replay back: a script of the runner that holds only what a player's session can
// produce (keys, clicks, ring moves, random values and ticks). Anything else (a `shot`, a `set`,
// a `ui`) is refused, so a replay can only ever play a match, never write a file or change the
// game's state behind its rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runner/Script.h"

namespace app {

// The first line of every replay names the game and its version: "# Tamblix 1.0 replay ...".
std::string ReplayHeader(std::string_view version);

struct Replay {
  std::string Name;                     // the file, for messages
  std::string Version;                  // of the game that recorded it
  std::vector<runner::Command> Before;  // the session before the match: run at once
  std::vector<runner::Command> Match;   // the match itself: played at the speed asked for
  std::int64_t Ticks = 0;               // in all
};

// Bounds no replay of a real session comes near: 32 MB (days of play), a line as long as the
// runner takes (runner::MaxLineBytes), 10^8 ticks in all (eleven days at 100 a second).
constexpr std::size_t kMaxReplayBytes = 32u << 20;
constexpr std::int64_t kMaxReplayTicks = 100'000'000;

// Parses and checks the whole text; anything wrong is a Script failure naming `name` and the line.
Replay ParseReplay(std::string_view text, const std::string& name);

// Reads the file (a regular file within kMaxReplayBytes) and parses it.
Replay ReadReplay(const std::string& path);

}  // namespace app

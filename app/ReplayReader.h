// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a replay back: a script of the runner that holds only what a player's session can
// produce (keys, clicks, ring moves, random values and ticks). Anything else (a `shot`, a `set`,
// a `ui`) is refused, so a replay can only ever play a match, never write a file or change the
// game's state behind its rules.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runner/Script.h"

namespace app {

// The first line of every replay names the game and its version: "# Tamblix 1.0 replay ...".
std::string ReplayHeader(std::string_view version);

// A part of a replay: its lines, read again command by command as they are played, so that a
// replay holds its text and nothing for each command (a file of a million ticks costs what it
// weighs). Checked whole when the replay was read: reading it again gives each command as then.
class ReplayPart {
 public:
  // Hands out the commands in turn.
  class Cursor {
   public:
    // The next command; false past the last.
    bool Next(runner::Command& command);

   private:
    friend class ReplayPart;
    std::string_view rest_;
    std::int64_t line_ = 0;  // of the line before rest_
  };

  Cursor Start() const;
  std::size_t size() const { return count_; }  // commands
  bool empty() const { return count_ == 0; }

  // For range-for: each command in turn.
  class Iterator {
   public:
    const runner::Command& operator*() const { return command_; }
    Iterator& operator++() {
      more_ = cursor_.Next(command_);
      return *this;
    }
    bool operator!=(const Iterator& other) const { return more_ != other.more_; }

   private:
    friend class ReplayPart;
    Cursor cursor_;
    runner::Command command_;
    bool more_ = false;
  };
  Iterator begin() const;
  Iterator end() const { return {}; }

 private:
  friend struct ReplayParts;
  std::shared_ptr<const std::string> text_;
  std::size_t begin_ = 0, end_ = 0;  // the part's bytes of the text
  std::int64_t firstLine_ = 1;       // the line number of its first line
  std::size_t count_ = 0;
};

struct Replay {
  std::string Name;        // the file, for messages
  std::string Version;     // of the game that recorded it
  ReplayPart Before;       // the session before the match: run as fast as it goes
  ReplayPart Match;        // the match itself: played at the speed asked for
  std::int64_t Ticks = 0;  // in all
};

// Bounds no replay of a real session comes near: 32 MB (days of play), a line as long as the
// runner takes (runner::MaxLineBytes), 10^8 ticks in all (eleven days at 100 a second).
constexpr std::size_t kMaxReplayBytes = 32u << 20;
constexpr std::int64_t kMaxReplayTicks = 100'000'000;

// Parses and checks the whole text, which the replay keeps; anything wrong is a Script failure
// naming `name` and the line.
Replay ParseReplay(std::string text, const std::string& name);
inline Replay ParseReplay(std::string_view text, const std::string& name) {
  return ParseReplay(std::string(text), name);
}
inline Replay ParseReplay(const char* text, const std::string& name) { return ParseReplay(std::string(text), name); }

// Reads the file (a regular file within kMaxReplayBytes) and parses it.
Replay ReadReplay(const std::string& path);

}  // namespace app

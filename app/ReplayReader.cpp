// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ReplayReader.h"

#include "app/AtomicFile.h"
#include "app/ReplayRecorder.h"
#include "platform/Failure.h"
#include "platform/SafeText.h"

namespace app {

namespace {

// Gives every refusal that concerns a line the same subject, "name, line N".
[[noreturn]] void Refuse(const std::string& name, std::int64_t line, const std::string& reason) {
  platform::Fail(platform::FailureKind::Script, name + ", line " + std::to_string(line), reason);
}

// What a player's session produces, and so all a replay may hold.
constexpr runner::CommandSet kReplayCommands = {runner::CommandKind::Random, runner::CommandKind::Click,
                                                runner::CommandKind::Move,   runner::CommandKind::KeyDown,
                                                runner::CommandKind::KeyUp,  runner::CommandKind::Tick};

// The word of a command of the runner that a replay must never hold, when the line begins with
// one; empty otherwise.
std::string_view ForbiddenCommand(std::string_view line) {
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  // When the word ends the line, find_first_of gives npos and substr cuts the count to what is
  // there.
  const std::string_view word = line.substr(start, line.find_first_of(" \t\r", start) - start);
  const std::optional<runner::CommandKind> kind = runner::CommandOfWord(word);
  // A word the runner does not know gives empty as well, and is left to ParseLine.
  return kind && !kReplayCommands.Has(*kind) ? word : std::string_view();
}

// The next line of `rest`, without its '\n' (nor a '\r' before it).
std::string_view NextLine(std::string_view& rest) {
  // A last line without '\n' is taken whole and leaves `rest` empty, which ends the callers'
  // loops.
  const std::size_t end = rest.find('\n');
  std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

// Where ParseReplay sets the parts.
struct ReplayParts {
  static void Set(ReplayPart& part, std::shared_ptr<const std::string> text, std::size_t begin, std::size_t end,
                  std::int64_t firstLine, std::size_t count) {
    part.text_ = std::move(text);
    part.begin_ = begin;
    part.end_ = end;
    part.firstLine_ = firstLine;
    part.count_ = count;
  }
};

ReplayPart::Cursor ReplayPart::Start() const {
  Cursor cursor;
  // A default-made part has no text, and its cursor then gives no command.
  if (text_) cursor.rest_ = std::string_view(*text_).substr(begin_, end_ - begin_);
  // One less than the first line's number, because Next counts a line before it parses it.
  cursor.line_ = firstLine_ - 1;
  return cursor;
}

bool ReplayPart::Cursor::Next(runner::Command& command) {
  while (!rest_.empty()) {
    const std::string_view line = NextLine(rest_);
    // Lines without a command are counted too, so the numbers in messages are those of the file.
    ++line_;
    if (std::optional<runner::Command> parsed = runner::ParseLine(line, line_, kReplayCommands)) {
      command = std::move(*parsed);
      return true;
    }
  }
  return false;
}

ReplayPart::Iterator ReplayPart::begin() const {
  Iterator it;
  it.cursor_ = Start();
  // Loads the first command. In an empty part this leaves more_ false, which equals end(), so the
  // loop body never runs.
  ++it;
  return it;
}

std::string ReplayHeader(std::string_view version) { return "# Tamblix " + std::string(version) + " replay"; }

Replay ParseReplay(std::string textOwned, const std::string& name) {
  Replay replay;
  replay.Name = name;
  if (textOwned.size() > kMaxReplayBytes) {
    platform::Fail(platform::FailureKind::Script, name,
                   "too large for a replay (more than " + std::to_string(kMaxReplayBytes) + " bytes)");
  }
  // Both parts share this one text. The view below is taken after the move, so it points at the
  // string that stays.
  const auto shared = std::make_shared<const std::string>(std::move(textOwned));
  const std::string_view whole = *shared;
  const std::string_view prefix = "# Tamblix ";
  const std::string_view first = whole.substr(0, whole.find('\n'));
  // In "# Tamblix 1.0 replay" the prefix takes 10 bytes and the next space is at 13, so the
  // version is the 3 bytes from 10, "1.0". A line too short for this gives npos and is refused
  // below.
  const std::size_t versionEnd = first.find(' ', prefix.size());
  if (first.substr(0, prefix.size()) != prefix || versionEnd == std::string_view::npos ||
      first.substr(versionEnd, 7) != " replay") {
    Refuse(name, 1, "not a replay of this game (a replay begins with '" + ReplayHeader("VERSION") + "')");
  }
  replay.Version = std::string(first.substr(prefix.size(), versionEnd - prefix.size()));

  // Every line is checked here, and only counted: the parts read their commands again as they play.
  std::size_t partBegin = 0, count = 0;
  std::int64_t partLine = 1, lineNumber = 0;
  bool inMatch = false;
  std::string_view text = whole;
  while (!text.empty()) {
    // The offset of this line in the whole text, worked out from what is still unread. It is taken
    // before NextLine moves on, so that the part before the marker ends just ahead of the marker.
    const std::size_t lineBegin = whole.size() - text.size();
    // Measured before the line is cut, so a '\r' at its end counts.
    if (text.substr(0, text.find('\n')).size() > runner::MaxLineBytes) {
      Refuse(name, lineNumber + 1, "longer than a line can be (" + std::to_string(runner::MaxLineBytes) + " bytes)");
    }
    const std::string_view line = NextLine(text);
    ++lineNumber;
    // Only the first marker divides the text; a later one is handled as any other line.
    if (line == kMatchMarker && !inMatch) {
      // What came before was the session up to the match.
      ReplayParts::Set(replay.Before, shared, partBegin, lineBegin, partLine, count);
      partBegin = whole.size() - text.size();
      // The marker itself belongs to neither part, so the match's numbering starts on the line
      // after it.
      partLine = lineNumber + 1;
      count = 0;
      inMatch = true;
      continue;
    }
    // Comes before ParseLine, so that a known but unwanted command is refused with its word and
    // the list of what is allowed.
    if (const std::string_view forbidden = ForbiddenCommand(line); !forbidden.empty()) {
      Refuse(name, lineNumber,
             platform::QuotedExcerpt(forbidden) +
                 " is not allowed in a replay (it holds only keys, clicks, moves, random values and ticks)");
    }
    std::optional<runner::Command> command;
    try {
      command = runner::ParseLine(line, lineNumber, kReplayCommands);
    } catch (const platform::Failure& failure) {
      Refuse(name, lineNumber, failure.Reason());  // the same reason, with the file named
    }
    if (!command) continue;
    if (command->Kind == runner::CommandKind::Tick) {
      // Ticks of both parts count. Checking after each command keeps the total from growing past
      // the bound by more than one command's number.
      replay.Ticks += command->Number;
      if (replay.Ticks > kMaxReplayTicks) {
        Refuse(name, lineNumber, "more ticks than a replay can hold (" + std::to_string(kMaxReplayTicks) + ")");
      }
    }
    // Counts just the lines from which Cursor::Next will give a command. ReplayPlayer relies on
    // this number to know when the match is over.
    ++count;
  }
  ReplayParts::Set(replay.Match, shared, partBegin, whole.size(), partLine, count);
  return replay;
}

Replay ReadReplay(const std::string& path) {
  std::string text;
  bool missing = false;
  const std::string error = ReadSmallFile(path, kMaxReplayBytes, text, missing);
  // An empty text means success. `missing` tells an absent file from other errors, so that it gets
  // a plainer reason.
  if (!error.empty()) platform::Fail(platform::FailureKind::Script, path, missing ? "no such replay file" : error);
  return ParseReplay(std::move(text), path);
}

}  // namespace app

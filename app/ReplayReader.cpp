#include "app/ReplayReader.h"

#include "app/AtomicFile.h"
#include "app/ReplayRecorder.h"
#include "platform/Failure.h"
#include "platform/SafeText.h"

namespace app {

namespace {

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
  const std::string_view word = line.substr(start, line.find_first_of(" \t\r", start) - start);
  const std::optional<runner::CommandKind> kind = runner::CommandOfWord(word);
  return kind && !kReplayCommands.Has(*kind) ? word : std::string_view();
}

}  // namespace

std::string ReplayHeader(std::string_view version) { return "# Tamblix " + std::string(version) + " replay"; }

Replay ParseReplay(std::string_view text, const std::string& name) {
  Replay replay;
  replay.Name = name;
  if (text.size() > kMaxReplayBytes) {
    platform::Fail(platform::FailureKind::Script, name,
                   "too large for a replay (more than " + std::to_string(kMaxReplayBytes) + " bytes)");
  }
  const std::string_view prefix = "# Tamblix ";
  const std::size_t firstEnd = text.find('\n');
  const std::string_view first = text.substr(0, firstEnd);
  const std::size_t versionEnd = first.find(' ', prefix.size());
  if (first.substr(0, prefix.size()) != prefix || versionEnd == std::string_view::npos ||
      first.substr(versionEnd, 7) != " replay") {
    Refuse(name, 1, "not a replay of this game (a replay begins with '" + ReplayHeader("VERSION") + "')");
  }
  replay.Version = std::string(first.substr(prefix.size(), versionEnd - prefix.size()));

  bool inMatch = false;
  std::vector<runner::Command> commands;
  std::int64_t lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    if (line.size() > runner::MaxLineBytes) {
      Refuse(name, lineNumber, "longer than a line can be (" + std::to_string(runner::MaxLineBytes) + " bytes)");
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line == kMatchMarker && !inMatch) {
      // What came before was the session up to the match.
      replay.Before = std::move(commands);
      commands.clear();
      inMatch = true;
      continue;
    }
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
      replay.Ticks += command->Number;
      if (replay.Ticks > kMaxReplayTicks) {
        Refuse(name, lineNumber, "more ticks than a replay can hold (" + std::to_string(kMaxReplayTicks) + ")");
      }
    }
    commands.push_back(std::move(*command));
  }
  replay.Match = std::move(commands);
  return replay;
}

Replay ReadReplay(const std::string& path) {
  std::string text;
  bool missing = false;
  const std::string error = ReadSmallFile(path, kMaxReplayBytes, text, missing);
  if (!error.empty()) platform::Fail(platform::FailureKind::Script, path, missing ? "no such replay file" : error);
  return ParseReplay(text, path);
}

}  // namespace app

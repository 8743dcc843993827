// SPDX-License-Identifier: GPL-2.0-or-later
#include "runner/Script.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/DataFile.h"
#include "platform/Failure.h"
#include "platform/SafeText.h"

namespace runner {

namespace {

// Being noreturn, it lets callers go on without a return of their own, as ParseLine() does when it
// reads *kind after the check.
[[noreturn]] void Malformed(std::int64_t lineNumber, const std::string& reason) {
  platform::Fail(platform::FailureKind::Script, LineSubject(lineNumber), reason);
}

// The words are views into the line, so they are valid only as long as its text is. A carriage
// return counts as a blank, which lets files with CRLF line ends through: "tick  5\r" gives "tick"
// and "5".
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // Trailing blanks leave start at the end of the line; without this test they would add an
    // empty word.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string Quoted(std::string_view word) { return QuotedExcerpt(word); }

// A whole decimal number within [low, high].
std::int64_t Integer(std::string_view word, std::int64_t low, std::int64_t high, std::int64_t lineNumber,
                     const char* what) {
  std::string_view digits = word;
  // from_chars takes a minus sign but no plus, so one leading plus is removed here. The messages
  // still quote the word as written.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::result_out_of_range) {
    Malformed(lineNumber, std::string(what) + " " + Quoted(word) + " is out of range");
  }
  // from_chars stops at the first character it cannot use, so the end must be reached as well:
  // "12x" and "5.0" are refused, not read as 12 and 5.
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
    Malformed(lineNumber, std::string(what) + " " + Quoted(word) + " is not a whole number");
  }
  // The earlier range error covers only numbers beyond 64 bits; this one applies the caller's own
  // limits, both inclusive.
  if (value < low || value > high) {
    Malformed(lineNumber, std::string(what) + " " + Quoted(word) + " is out of range " + std::to_string(low) + ".." +
                              std::to_string(high));
  }
  return value;
}

// A finite decimal number.
double Decimal(std::string_view word, std::int64_t lineNumber, const char* what) {
  std::string_view digits = word;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double value = 0.0;
  // from_chars ignores the locale, so the decimal mark is a point on any system. The general
  // format also takes exponents, such as 1e-3.
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    Malformed(lineNumber, std::string(what) + " " + Quoted(word) + " is out of range");
  }
  // from_chars accepts "inf" and "nan" as numbers, hence the isfinite test.
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() || !std::isfinite(value)) {
    Malformed(lineNumber, std::string(what) + " " + Quoted(word) + " is not a decimal number");
  }
  return value;
}

// The count includes the command word itself, so "click N" expects 2.
void ExpectWords(const std::vector<std::string_view>& words, std::size_t count, std::int64_t lineNumber,
                 const char* usage) {
  if (words.size() != count) Malformed(lineNumber, std::string("expected '") + usage + "'");
}

struct FieldName {
  std::string_view Name;
  Variable Target;
};
// Fields named after an actor and a dot. They are not tied to one actor: LeftPlayer.Bounces is
// accepted although only the bomb's trace shows Bounces.
constexpr FieldName kActorFields[] = {
    {"X", Variable::ActorX},
    {"Y", Variable::ActorY},
    {"VX", Variable::ActorVX},
    {"VY", Variable::ActorVY},
    {"Landed", Variable::ActorLanded},
    {"Touching", Variable::ActorTouching},
    {"Lives", Variable::ActorLives},
    {"Frame", Variable::ActorFrame},
    {"AnimDirection", Variable::ActorAnimDirection},
    {"ActiveSet", Variable::ActorActiveSet},
    {"Bounces", Variable::ActorBounces},
    {"Radius", Variable::ActorRadius},
};
constexpr FieldName kModuleVariables[] = {
    {"RallyTime", Variable::RallyTime},
    {"ExplosionTick", Variable::ExplosionTick},
    {"ExplosionFrames", Variable::ExplosionFrames},
    {"AiIdleTicks", Variable::AiIdleTicks},
    {"GameMode", Variable::GameMode},
    {"InMatch", Variable::InMatch},
};

// A name without a dot is looked up among the module variables; otherwise the part before the
// first dot picks the actor and the rest the field. "Bomb.X.Y" therefore looks for a field "X.Y"
// and is refused. Names are compared exactly, case included.
void ParseSetTarget(std::string_view name, Command& command, std::int64_t lineNumber) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    for (const auto& v : kModuleVariables) {
      if (v.Name == name) {
        command.Target = v.Target;
        return;
      }
    }
    Malformed(lineNumber, "unknown variable " + Quoted(name));
  }
  const std::string_view actor = name.substr(0, dot);
  const std::string_view field = name.substr(dot + 1);
  if (actor == "LeftPlayer") {
    command.Actor = ActorName::LeftPlayer;
  } else if (actor == "RightPlayer") {
    command.Actor = ActorName::RightPlayer;
  } else if (actor == "Bomb") {
    command.Actor = ActorName::Bomb;
  } else {
    Malformed(lineNumber, "unknown variable " + Quoted(name));
  }
  for (const auto& f : kActorFields) {
    if (f.Name == field) {
      command.Target = f.Target;
      return;
    }
  }
  Malformed(lineNumber, "unknown variable " + Quoted(name));
}

// Reads the type from command.Target, so ParseSetTarget() must have run first.
void ParseSetValue(std::string_view word, Command& command, std::int64_t lineNumber) {
  switch (command.Target) {
    case Variable::ActorVX:
    case Variable::ActorVY: {
      const double v = Decimal(word, lineNumber, "value");
      // Checked before the cast, because converting a double outside the float's range is
      // undefined behaviour.
      if (std::fabs(v) > std::numeric_limits<float>::max()) {
        Malformed(lineNumber, "value " + Quoted(word) + " is out of the range of a 32-bit float");
      }
      // Rounded to a float already here, so the command holds exactly the value the game will get,
      // and the cast in Runner::Set() changes nothing.
      command.FloatValue = static_cast<float>(v);
      return;
    }
    case Variable::RallyTime: command.FloatValue = Decimal(word, lineNumber, "value"); return;
    case Variable::AiIdleTicks: command.IntegerValue = Integer(word, INT32_MIN, INT32_MAX, lineNumber, "value"); return;
    // Everything else is a 16-bit integer. A new variable of another type needs its own case
    // above, or it would be parsed with this range.
    default: command.IntegerValue = Integer(word, INT16_MIN, INT16_MAX, lineNumber, "value"); return;
  }
}

// A new command needs an entry here, and also a case in ParseLine() and Runner::Execute() and a
// place in CommandSet::All().
constexpr std::pair<std::string_view, CommandKind> kCommandNames[] = {
    {"random", CommandKind::Random},   {"click", CommandKind::Click},   {"move", CommandKind::Move},
    {"keydown", CommandKind::KeyDown}, {"keyup", CommandKind::KeyUp},   {"tick", CommandKind::Tick},
    {"set", CommandKind::Set},         {"ui", CommandKind::Ui},         {"shot", CommandKind::Shot},
    {"pause", CommandKind::Pause},     {"resume", CommandKind::Resume},
};

}  // namespace

std::string LineSubject(std::int64_t lineNumber) { return "script line " + std::to_string(lineNumber); }

std::optional<CommandKind> CommandOfWord(std::string_view word) {
  for (const auto& [name, kind] : kCommandNames)
    if (name == word) return kind;
  return std::nullopt;
}

// Has to name the same variables whose value ParseSetValue() stores in FloatValue.
bool IsFloatVariable(Variable v) {
  return v == Variable::ActorVX || v == Variable::ActorVY || v == Variable::RallyTime;
}

// Splits the line, finds the command, checks that it is allowed, then checks its arguments.
// Members a command does not use keep their defaults. The result holds copies and no views, so it
// may outlive the line.
std::optional<Command> ParseLine(std::string_view line, std::int64_t lineNumber, CommandSet allowed) {
  const std::vector<std::string_view> words = Words(line);
  // Words() gives no empty word, so the first character exists. Only a '#' that opens the first
  // word makes a comment: "tick 5 # x" has four words and is refused.
  if (words.empty() || words.front().front() == '#') return std::nullopt;

  Command command;
  command.Line = lineNumber;
  const std::string_view name = words.front();
  const std::optional<CommandKind> kind = CommandOfWord(name);
  if (!kind) Malformed(lineNumber, "unknown command " + Quoted(name));
  if (!allowed.Has(*kind)) Malformed(lineNumber, "command " + Quoted(name) + " is not allowed here");

  command.Kind = *kind;
  switch (*kind) {
    case CommandKind::Random:
      if (words.size() < 2) Malformed(lineNumber, "expected 'random V1 V2 ...' with at least one value");
      for (std::size_t i = 1; i < words.size(); ++i) {
        const double v = Decimal(words[i], lineNumber, "random value");
        const float f = static_cast<float>(v);
        // Both forms are tested because rounding can reach 1: 0.99999999 is below 1 as a double
        // but becomes 1.0f as a float.
        if (!(v >= 0.0 && v < 1.0) || !(f < 1.0f)) {
          Malformed(lineNumber, "random value " + Quoted(words[i]) + " is not in [0, 1)");
        }
        command.Values.push_back(f);
      }
      break;
    case CommandKind::Click:
    case CommandKind::Move:
      ExpectWords(words, 2, lineNumber, *kind == CommandKind::Click ? "click N" : "move N");
      // The range matches the indexes Runner::Execute() uses on ControlImage without a check of
      // its own.
      command.Number = Integer(words[1], 0, 3, lineNumber, "image index");
      break;
    case CommandKind::KeyDown:
    case CommandKind::KeyUp:
      ExpectWords(words, 2, lineNumber, *kind == CommandKind::KeyDown ? "keydown CODE" : "keyup CODE");
      // Runner::Execute() casts the code to 16 bits, and this range keeps that cast exact.
      command.Number = Integer(words[1], INT16_MIN, INT16_MAX, lineNumber, "key code");
      break;
    case CommandKind::Tick:
      if (words.size() > 2) Malformed(lineNumber, "expected 'tick [N]'");
      // A count of 0 is valid and runs no tick; the upper limit is 2^40.
      command.Number = words.size() == 2 ? Integer(words[1], 0, INT64_C(1) << 40, lineNumber, "tick count") : 1;
      break;
    case CommandKind::Set:
      ExpectWords(words, 3, lineNumber, "set NAME VALUE");
      // The target comes first because it decides how the value is parsed.
      ParseSetTarget(words[1], command, lineNumber);
      ParseSetValue(words[2], command, lineNumber);
      break;
    case CommandKind::Ui: ExpectWords(words, 1, lineNumber, "ui"); break;
    case CommandKind::Pause: ExpectWords(words, 1, lineNumber, "pause"); break;
    case CommandKind::Resume: ExpectWords(words, 1, lineNumber, "resume"); break;
    case CommandKind::Shot:
      // Blanks always separate words, so a file name with a space in it counts as too many words
      // and is refused.
      ExpectWords(words, 2, lineNumber, "shot FILE");
      // Screenshots are PNG files only, so that a shot can never replace a picture of the game's
      // own (every one of them is .bmp or .jpg) nor any other file that is not a PNG.
      if (!platform::EndsWithIgnoringAsciiCase(words[1], ".png")) {
        Malformed(lineNumber, "shot file " + Quoted(words[1]) + " must end in .png (a shot is a PNG picture)");
      }
      if (words[1].size() > 4096 || !platform::PrintableText(words[1])) {
        Malformed(lineNumber, "shot file name " + Quoted(words[1]) +
                                  " is longer than 4096 bytes or holds control bytes or invalid UTF-8");
      }
      command.File = std::string(words[1]);
      break;
  }
  return command;
}

}  // namespace runner

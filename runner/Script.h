// SPDX-License-Identifier: GPL-2.0-or-later
// The runner's script language: one command per line, blank lines and '#' lines ignored.
//
//   random V1 V2 ...      values in [0, 1) for RandomUnit(), in order
//   click N / move N      a click on / the pointer over the centre of ControlImage(N)
//   keydown C / keyup C   KeyDown / KeyUp of the game window with virtual-key code C
//   tick [N]              N Timer events (1 when N is left out)
//   set NAME VALUE        a state variable, converted to its type
//   ui                    one line with the menu's and the match screen's visibility
//   shot FILE             the composed window picture as a PNG file
//   pause / resume        the match paused (as by P) and resumed
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SafeText.h"

namespace runner {

enum class CommandKind { Random, Click, Move, KeyDown, KeyUp, Tick, Set, Ui, Shot, Pause, Resume };

// Some of the commands: a file that may hold only part of the language (player input, random
// values and ticks, say, but never a `shot`) is parsed with the set it may hold.
class CommandSet {
 public:
  constexpr CommandSet(std::initializer_list<CommandKind> kinds) {
    for (CommandKind kind : kinds) bits_ |= Bit(kind);
  }
  static constexpr CommandSet All() {
    return {CommandKind::Random, CommandKind::Click, CommandKind::Move,  CommandKind::KeyDown,
            CommandKind::KeyUp,  CommandKind::Tick,  CommandKind::Set,   CommandKind::Ui,
            CommandKind::Shot,   CommandKind::Pause, CommandKind::Resume};
  }
  constexpr bool Has(CommandKind kind) const { return (bits_ & Bit(kind)) != 0; }

 private:
  static constexpr unsigned Bit(CommandKind kind) { return 1u << static_cast<unsigned>(kind); }
  unsigned bits_ = 0;
};

// The longest line a script may have. A valid line is far shorter (a `random` line of a thousand
// values is about 12 kB); anything longer is refused before it is held in memory whole.
constexpr std::size_t MaxLineBytes = 65536;

// A state variable that `set` reaches.
enum class Variable {
  ActorX,
  ActorY,
  ActorVX,
  ActorVY,
  ActorLanded,
  ActorTouching,
  ActorLives,
  ActorFrame,
  ActorAnimDirection,
  ActorActiveSet,
  ActorBounces,
  ActorRadius,
  RallyTime,
  ExplosionTick,
  ExplosionFrames,
  AiIdleTicks,
  GameMode,
  InMatch,
};
enum class ActorName { LeftPlayer, RightPlayer, Bomb };

struct Command {
  CommandKind Kind = CommandKind::Ui;
  std::int64_t Line = 0;
  std::vector<float> Values;              // random
  std::int64_t Number = 0;                // click, move, keydown, keyup: the index or code; tick: the count
  Variable Target = Variable::RallyTime;  // set
  ActorName Actor = ActorName::Bomb;      // set, for actor fields
  std::int64_t IntegerValue = 0;          // set, for integer variables
  double FloatValue = 0.0;                // set, for VX, VY (already a 32-bit float) and RallyTime
  std::string File;                       // shot
};

// The command a line's first word names ("tick" is CommandKind::Tick); none for any other word.
std::optional<CommandKind> CommandOfWord(std::string_view word);

// Parses one line. Blank and comment lines give nothing. A malformed line, an unknown command, a
// command outside `allowed` or a value out of its type's range raises a Script failure naming the
// line number.
std::optional<Command> ParseLine(std::string_view line, std::int64_t lineNumber,
                                 CommandSet allowed = CommandSet::All());

// A piece of script text as a message may show it (platform/SafeText.h).
using platform::QuotedExcerpt;

// The text of a Script failure's subject for a line: "script line N".
std::string LineSubject(std::int64_t lineNumber);

// Whether `set` of this variable takes a floating-point value.
bool IsFloatVariable(Variable v);

}  // namespace runner

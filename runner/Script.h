// The runner's script language: one command per line, blank lines and '#' lines ignored.
//
//   random V1 V2 ...      values in [0, 1) for RandomUnit(), in order
//   click N / move N      Click / MouseMove of ControlImage(N)
//   keydown C / keyup C   KeyDown / KeyUp of the game window with virtual-key code C
//   tick [N]              N Timer events (1 when N is left out)
//   set NAME VALUE        a state variable, converted to its type
//   ui                    one line with the menu's and the match screen's visibility
//   shot FILE             the composed window picture as .bmp or .png
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

enum class CommandKind { Random, Click, Move, KeyDown, KeyUp, Tick, Set, Ui, Shot };

// A state variable that `set` reaches.
enum class Variable {
  ActorX, ActorY, ActorVX, ActorVY, ActorLanded, ActorTouching, ActorLives, ActorFrame, ActorAnimDirection,
  ActorActiveSet, ActorBounces, ActorRadius,
  RallyTime, ExplosionTick, ExplosionFrames, AiIdleTicks, GameMode, InMatch,
};
enum class ActorName { LeftPlayer, RightPlayer, Bomb };

struct Command {
  CommandKind Kind = CommandKind::Ui;
  int Line = 0;
  std::vector<float> Values;     // random
  std::int64_t Number = 0;       // click, move, keydown, keyup: the index or code; tick: the count
  Variable Target = Variable::RallyTime;  // set
  ActorName Actor = ActorName::Bomb;      // set, for actor fields
  std::int64_t IntegerValue = 0;          // set, for integer variables
  double FloatValue = 0.0;                // set, for VX, VY (already a 32-bit float) and RallyTime
  std::string File;                       // shot
};

// Parses one line. Blank and comment lines give nothing. A malformed line, an unknown command or a
// value out of its type's range raises a Script failure naming the line number.
std::optional<Command> ParseLine(std::string_view line, int lineNumber);

// Whether `set` of this variable takes a floating-point value.
bool IsFloatVariable(Variable v);

}  // namespace runner

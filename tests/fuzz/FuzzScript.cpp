// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer target: the runner's script parser, line by line. A line is either a command whose
// values lie within their types and ranges, or a Script failure naming that line; anything else
// (a crash, another exception, a value out of range) is a finding.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Failure.h"
#include "runner/Script.h"
#include "tests/SafeText.h"

namespace {

// Aborting is what makes libFuzzer record the input as a crash. Since this never returns, the
// checks need no else branches, and nothing is thrown that the catch below could mistake for a
// refusal.
[[noreturn]] void Finding(const char* what, int line) {
  std::fprintf(stderr, "fuzz-script: line %d: %s\n", line, what);
  std::abort();
}

// Checks only the fields that the command's kind uses; the line number is checked for every kind.
void CheckCommand(const runner::Command& c, int line) {
  using runner::CommandKind;
  if (c.Line != line) Finding("command carries the wrong line number", line);
  switch (c.Kind) {
    case CommandKind::Random:
      if (c.Values.empty()) Finding("random without values", line);
      for (float v : c.Values) {
        // Written as a negated range so that NaN, which fails both comparisons, is a finding too.
        if (!(v >= 0.0f && v < 1.0f)) Finding("random value outside [0, 1)", line);
      }
      break;
    case CommandKind::Click:
    case CommandKind::Move:
      if (c.Number < 0 || c.Number > 3) Finding("image index outside 0..3", line);
      break;
    case CommandKind::KeyDown:
    case CommandKind::KeyUp:
      if (c.Number < INT16_MIN || c.Number > INT16_MAX) Finding("key code outside 16 bits", line);
      break;
    case CommandKind::Tick:
      if (c.Number < 0) Finding("negative tick count", line);
      break;
    case CommandKind::Set:
      if (runner::IsFloatVariable(c.Target)) {
        if (!std::isfinite(c.FloatValue)) Finding("set with a value that is not finite", line);
        // The value must survive narrowing to float and back: 0.5 does, while 0.1 comes back as
        // about 0.1000000015 and is a finding. RallyTime may keep full double precision.
        if (c.Target != runner::Variable::RallyTime &&
            static_cast<double>(static_cast<float>(c.FloatValue)) != c.FloatValue) {
          Finding("a speed that is not a 32-bit float", line);
        }
      } else if (c.Target == runner::Variable::AiIdleTicks) {
        // Tested ahead of the 16-bit branch, which would otherwise reject a legal value such as
        // 40000.
        if (c.IntegerValue < INT32_MIN || c.IntegerValue > INT32_MAX) Finding("AiIdleTicks outside 32 bits", line);
      } else if (c.IntegerValue < INT16_MIN || c.IntegerValue > INT16_MAX) {
        Finding("a 16-bit variable set outside 16 bits", line);
      }
      break;
    case CommandKind::Shot:
      if (c.File.size() < 4) Finding("shot file name too short for its extension", line);
      break;
    case CommandKind::Ui:
    case CommandKind::Pause:
    case CommandKind::Resume: break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The view has no terminating zero, so a parser that reads past its length runs off the input.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int line = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++line;
    try {
      // A line that yields neither a command nor a failure is accepted.
      if (const auto command = runner::ParseLine(text.substr(start, end - start), line)) CheckCommand(*command, line);
    } catch (const platform::Failure& failure) {
      if (failure.Kind() != platform::FailureKind::Script) Finding("a failure other than Script", line);
      if (failure.Subject() != "script line " + std::to_string(line)) Finding("a failure naming another line", line);
      if (failure.Reason().empty()) Finding("a failure without a reason", line);
      if (failure.Reason().size() > 400) Finding("a reason that quotes too much of the line", line);
      if (!tests::SafeForTerminal(failure.Reason(), false))
        Finding("a control byte or invalid UTF-8 in a reason", line);
    }
    // Steps over the newline; after the last line this is size + 1, which ends the loop.
    start = end + 1;
  }
  return 0;
}

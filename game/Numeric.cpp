// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/Numeric.h"

#include <cstdio>

namespace game {

// Turns a failed range check of the game's arithmetic into an Overflow failure that gives the
// operation and the value. The inline checks in the header rely on these functions not returning.
void Overflow16(const char* operation, std::int64_t value) {
  platform::Fail(platform::FailureKind::Overflow, operation,
                 "result " + std::to_string(value) + " is outside the 16-bit range -32768..32767");
}

void Overflow32(const char* operation, std::int64_t value) {
  platform::Fail(platform::FailureKind::Overflow, operation,
                 "result " + std::to_string(value) + " is outside the 32-bit range");
}

void OverflowNearest(double value) {
  char text[64];
  // Seventeen significant digits tell any two doubles apart, so a value just past 32767.5 is not
  // reported as 32767.5.
  std::snprintf(text, sizeof text, "%.17g", value);
  platform::Fail(platform::FailureKind::Overflow, "rounding to a 16-bit position",
                 std::string("value ") + text + " is outside the 16-bit range -32768..32767");
}

std::string DecimalText(std::int64_t v) { return std::to_string(v); }

}  // namespace game

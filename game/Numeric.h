// SPDX-License-Identifier: GPL-2.0-or-later
// The game's number rules, in one place:
//  - positions, radii and counters are 16-bit signed integers whose sums, differences and
//    products are checked: a result outside -32768..32767 is an Overflow failure;
//  - speeds are 32-bit floats; Float32(v) stores a 64-bit value as the nearest 32-bit float;
//  - float arithmetic in between is 64-bit, evaluated in the order the rules give;
//  - Nearest(v) is the integer nearest to v with halves going to the even neighbour, checked into
//    16 bits; it is how every float result becomes a position;
//  - Booleans are 16-bit integers holding -1 (true) and 0 (false).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/Failure.h"

namespace game {

using Int16 = std::int16_t;
using Int32 = std::int32_t;
using Bool16 = std::int16_t;

inline constexpr Bool16 True16 = -1;
inline constexpr Bool16 False16 = 0;

inline constexpr Bool16 ToBool16(bool b) { return b ? True16 : False16; }
inline constexpr bool IsTrue(Bool16 b) { return b != 0; }

[[noreturn]] void Overflow16(const char* operation, std::int64_t value);
[[noreturn]] void Overflow32(const char* operation, std::int64_t value);
[[noreturn]] void OverflowNearest(double value);

// A whole number checked into 16 bits; `operation` names it in the report.
inline Int16 Checked16(std::int64_t v, const char* operation) {
  if (v < INT16_MIN || v > INT16_MAX) Overflow16(operation, v);
  return static_cast<Int16>(v);
}
inline Int32 Checked32(std::int64_t v, const char* operation) {
  if (v < INT32_MIN || v > INT32_MAX) Overflow32(operation, v);
  return static_cast<Int32>(v);
}

inline Int16 Add16(Int16 a, Int16 b) { return Checked16(std::int64_t{a} + b, "16-bit addition"); }
inline Int16 Sub16(Int16 a, Int16 b) { return Checked16(std::int64_t{a} - b, "16-bit subtraction"); }
inline Int16 Mul16(Int16 a, Int16 b) { return Checked16(std::int64_t{a} * b, "16-bit multiplication"); }
inline Int16 Neg16(Int16 a) { return Checked16(-std::int64_t{a}, "16-bit negation"); }
inline Int32 Add32(Int32 a, Int32 b) { return Checked32(std::int64_t{a} + b, "32-bit addition"); }
inline Int32 Mul32(Int32 a, Int32 b) { return Checked32(std::int64_t{a} * b, "32-bit multiplication"); }

// Round half to even (the default rounding mode, which the game never changes), checked into 16 bits.
inline Int16 Nearest(double v) {
  if (!(v >= -32768.5 && v <= 32767.5)) OverflowNearest(v);  // NaN falls here too
  const double r = std::nearbyint(v);
  if (r < INT16_MIN || r > INT16_MAX) OverflowNearest(v);
  return static_cast<Int16>(r);
}

inline float Float32(double v) { return static_cast<float>(v); }

// The decimal text of a whole number: digits, "-" in front when negative.
std::string DecimalText(std::int64_t v);

}  // namespace game

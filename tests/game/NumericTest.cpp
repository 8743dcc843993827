// SPDX-License-Identifier: GPL-2.0-or-later
// The number rules everything else stands on: rounding halves to even, and checked 16 bits.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/Numeric.h"
#include "tests/FailureOf.h"

namespace gametest {
namespace {

using namespace game;

TEST(NearestTest, RoundsHalvesToTheEvenNeighbour) {
  // The last two inputs lie outside sixteen bits until rounded: 32767.4 goes down to 32767, and
  // the tie -32768.5 goes to its even neighbour -32768, so neither may fail.
  const std::pair<double, Int16> cases[] = {{0.5, 0},         {1.5, 2},          {2.5, 2},      {-0.5, 0},
                                            {-1.5, -2},       {294.5, 294},      {101.75, 102}, {-2.4999, -2},
                                            {32767.4, 32767}, {-32768.5, -32768}};
  for (const auto& [v, want] : cases) EXPECT_EQ(Nearest(v), want) << v;
}

TEST(NumericTest, OutOfSixteenBitsIsAnOverflowFailure) {
  // Here the result itself does not fit: -32768.6 rounds to -32769, -3 x 11000 is -33000, and
  // 0x20000000 x 4 is 2^31, one more than a signed 32-bit value holds. NaN has no nearest integer
  // at all.
  const std::function<void()> cases[] = {
      [] { Nearest(32767.5); },  // rounds to 32768
      [] { Nearest(-32768.6); }, [] { Nearest(std::nan("")); }, [] { Add16(32767, 1); },
      [] { Sub16(-32768, 1); },  [] { Mul16(-3, 11000); },      [] { Mul32(0x20000000, 4); },
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const auto failure = tests::FailureOf([&] { cases[i](); });
    EXPECT_TRUE(failure) << "no failure raised";
    // Skips the dereference below when nothing was raised, yet lets the remaining cases run.
    if (!failure) continue;
    EXPECT_EQ(failure->Kind(), platform::FailureKind::Overflow);
  }
  // Landing exactly on either limit is still a valid result.
  EXPECT_EQ(Add16(32766, 1), 32767);
  EXPECT_EQ(Sub16(-32767, 1), -32768);
}

TEST(NumericTest, DecimalTextHasNoSignButMinusAndNoPadding) {
  EXPECT_EQ(DecimalText(0), "0");
  EXPECT_EQ(DecimalText(15), "15");
  EXPECT_EQ(DecimalText(-1), "-1");
}

}  // namespace
}  // namespace gametest

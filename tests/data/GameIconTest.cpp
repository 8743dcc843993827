// SPDX-License-Identifier: GPL-2.0-or-later
// The window icon in ui/GameIcon.inc: 32 x 32 pixels, each either fully transparent (0) or
// opaque (0xFFRRGGBB), so the window system gets a clean one-bit transparency.
#include <gtest/gtest.h>

#include <cstddef>

namespace icon {
#include "ui/GameIcon.inc"
}

namespace {

TEST(GameIcon, IsThirtyTwoSquareWithOneBitTransparency) {
  static_assert(sizeof(icon::kGameIcon) / sizeof(icon::kGameIcon[0]) == 32 * 32);
  int opaque = 0;
  for (unsigned int p : icon::kGameIcon) {
    EXPECT_TRUE(p == 0 || (p >> 24) == 0xFF) << std::hex << p;
    opaque += (p >> 24) == 0xFF;
  }
  // A picture that fills part of the square: neither empty nor a solid block.
  EXPECT_GT(opaque, 1024 / 4);
  EXPECT_LT(opaque, 1024 * 9 / 10);
  EXPECT_EQ(icon::kGameIcon[0], 0u);
  EXPECT_EQ(icon::kGameIcon[1023], 0u);
}

}  // namespace

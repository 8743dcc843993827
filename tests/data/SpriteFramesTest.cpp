// SPDX-License-Identifier: GPL-2.0-or-later
// The sprite frames as the game draws them: each mask ANDed onto the playfield, then its
// picture ORed, centred on the actor. So masks must be pure black and white, pictures black
// wherever their mask is white, and every frame of a set the size of its frame 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/data/DataFiles.h"

namespace datatest {
namespace {

struct LoadedFrame {
  Picture Image;
  Picture Mask;
};

std::vector<LoadedFrame> LoadSet(const SpriteSetName& set) {
  std::vector<LoadedFrame> frames;
  for (int i = 0; i < set.Frames; ++i) {
    frames.push_back(
        {LoadPicture(DataPath(FrameName(set.Base, i, 'T'))), LoadPicture(DataPath(FrameName(set.Base, i, 'M')))});
  }
  return frames;
}

bool Covered(const Picture& mask, int x, int y) { return mask.At(x, y) == 0x000000; }

class SpriteSetTest : public ::testing::TestWithParam<SpriteSetName> {};

TEST_P(SpriteSetTest, FramesAndMasksAreAllTheSizeOfFrameZero) {
  const std::vector<LoadedFrame> frames = LoadSet(GetParam());
  ASSERT_GT(frames[0].Image.Width, 0) << frames[0].Image.Error;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    ASSERT_GT(frames[i].Image.Width, 0) << frames[i].Image.Error;
    ASSERT_GT(frames[i].Mask.Width, 0) << frames[i].Mask.Error;
    EXPECT_EQ(frames[i].Image.Width, frames[0].Image.Width);
    EXPECT_EQ(frames[i].Image.Height, frames[0].Image.Height);
    EXPECT_EQ(frames[i].Mask.Width, frames[i].Image.Width);
    EXPECT_EQ(frames[i].Mask.Height, frames[i].Image.Height);
  }
}

TEST_P(SpriteSetTest, MasksAreHardAndPicturesBlackOutsideTheSprite) {
  const std::vector<LoadedFrame> frames = LoadSet(GetParam());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const Picture& image = frames[i].Image;
    const Picture& mask = frames[i].Mask;
    ASSERT_TRUE(image.Width == mask.Width && image.Height == mask.Height && image.Width > 0);
    int covered = 0;
    int grey = 0;
    int showsThrough = 0;
    for (int y = 0; y < mask.Height; ++y) {
      for (int x = 0; x < mask.Width; ++x) {
        const std::uint32_t m = mask.At(x, y);
        if (m != 0x000000 && m != 0xFFFFFF) ++grey;
        if (m == 0x000000) ++covered;
        if (m == 0xFFFFFF && image.At(x, y) != 0x000000) ++showsThrough;
      }
    }
    EXPECT_EQ(grey, 0) << "mask pixels neither black nor white";
    EXPECT_EQ(showsThrough, 0) << "picture pixels that would tint the background outside the sprite";
    EXPECT_GT(covered, mask.Width * mask.Height / 20) << "an (almost) empty frame";
    // The sprite may not touch the frame's edges, or it would show cut off straight. Only the
    // players' feet reach the bottom row: that is the floor.
    const bool standsOnFloor = std::string(GetParam().Base).rfind("Char", 0) == 0;
    int touching = 0;
    for (int y = 0; y < mask.Height; ++y) touching += Covered(mask, 0, y) + Covered(mask, mask.Width - 1, y);
    for (int x = 0; x < mask.Width; ++x)
      touching += Covered(mask, x, 0) + (!standsOnFloor && Covered(mask, x, mask.Height - 1));
    EXPECT_EQ(touching, 0) << "sprite pixels on the frame's edge";
  }
}

TEST_P(SpriteSetTest, FollowingFramesDiffer) {
  const std::vector<LoadedFrame> frames = LoadSet(GetParam());
  for (std::size_t i = 1; i < frames.size(); ++i) {
    EXPECT_NE(frames[i].Mask.Pixels, frames[i - 1].Mask.Pixels) << "frames " << i - 1 << " and " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Data, SpriteSetTest, ::testing::ValuesIn(SpriteSetNames()),
                         [](const auto& info) { return std::string(info.param.Base); });

// The game centres the frame on the actor, so the sprite must be centred across the frame. (The
// bomb's fuse sticks out to one side as it turns; its body is checked on its own below.)
class CentredSpriteTest : public ::testing::TestWithParam<SpriteSetName> {};

TEST_P(CentredSpriteTest, SpriteIsCentredAcrossItsFrame) {
  const std::vector<LoadedFrame> frames = LoadSet(GetParam());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const Picture& mask = frames[i].Mask;
    int left = mask.Width;
    int right = -1;
    for (int y = 0; y < mask.Height; ++y) {
      for (int x = 0; x < mask.Width; ++x) {
        if (Covered(mask, x, y)) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
      }
    }
    EXPECT_NEAR((left + right) / 2.0, (mask.Width - 1) / 2.0, 6.0) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Data, CentredSpriteTest,
                         ::testing::Values(SpriteSetName{"Char1", 6}, SpriteSetName{"Char2", 6},
                                           SpriteSetName{"exp", 7}),
                         [](const auto& info) { return std::string(info.param.Base); });

// A player's centre is 50 above the floor when he stands (Y = 400, the floor at 450).
TEST(PlayerSprites, StandOnTheFloorInDifferentColours) {
  std::uint32_t mean[2] = {0, 0};
  int side = 0;
  for (const char* base : {"Char1", "Char2"}) {
    SCOPED_TRACE(base);
    const Picture image = LoadPicture(DataPath(FrameName(base, 0, 'T')));
    const Picture mask = LoadPicture(DataPath(FrameName(base, 0, 'M')));
    ASSERT_GT(mask.Width, 0) << mask.Error;
    EXPECT_EQ(mask.Height, 100) << "the frame's lower edge must be the floor when centred on the player";
    EXPECT_LE(mask.Width, 110);
    // The animation rests on its first or its last frame, also while the player stands (before
    // his first jump in a match he shows the last one), so both must have their feet on the floor.
    for (int frame : {0, 5}) {
      const Picture held = LoadPicture(DataPath(FrameName(base, frame, 'M')));
      ASSERT_EQ(held.Height, mask.Height);
      int feet = 0;
      for (int x = 0; x < held.Width; ++x) feet += Covered(held, x, held.Height - 1);
      EXPECT_GT(feet, 8) << "frame " << frame << ": the feet do not reach the bottom row";
    }
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (int y = 0; y < mask.Height; ++y) {
      for (int x = 0; x < mask.Width; ++x) {
        if (!Covered(mask, x, y)) continue;
        // The body's colour: skip the white eyes, the grey outline and other unsaturated pixels.
        const std::uint32_t p = image.At(x, y);
        const int hi = std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF});
        const int lo = std::min({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF});
        if (hi - lo < 60) continue;
        sum[0] += (p >> 16) & 0xFF;
        sum[1] += (p >> 8) & 0xFF;
        sum[2] += p & 0xFF;
        ++n;
      }
    }
    ASSERT_GT(n, 0);
    mean[side++] = (static_cast<std::uint32_t>(sum[0] / n) << 16) | (static_cast<std::uint32_t>(sum[1] / n) << 8) |
                   static_cast<std::uint32_t>(sum[2] / n);
  }
  const auto channel = [](std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
  const double distance =
      std::hypot(channel(mean[0], 16) - channel(mean[1], 16), channel(mean[0], 8) - channel(mean[1], 8),
                 channel(mean[0], 0) - channel(mean[1], 0));
  EXPECT_GT(distance, 100) << "the two players' average colours are too alike";
}

// The bomb collides as a circle of radius 40 round the frame's centre: its body must fill that
// circle in every turn of the spin, and not much more than the fuse may stick out of it.
TEST(BombSprites, BodyHasRadiusFortyInEveryFrame) {
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const Picture mask = LoadPicture(DataPath(FrameName("bomb", i, 'M')));
    ASSERT_GT(mask.Width, 0) << mask.Error;
    const double cx = mask.Width / 2.0;
    const double cy = mask.Height / 2.0;
    const auto coveredOn = [&](double r) {
      int n = 0;
      for (int k = 0; k < 360; ++k) {
        const double a = k * 3.14159265358979 / 180;
        n += Covered(mask, static_cast<int>(std::floor(cx + std::cos(a) * r)),
                     static_cast<int>(std::floor(cy + std::sin(a) * r)));
      }
      return n;
    };
    EXPECT_EQ(coveredOn(37), 360);
    EXPECT_LT(coveredOn(44), 60);
  }
}

}  // namespace
}  // namespace datatest

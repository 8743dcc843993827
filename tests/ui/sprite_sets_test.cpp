// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/MatchState.h"
#include "platform/Failure.h"
#include "tests/FailureOf.h"
#include "ui/SpriteSets.h"

namespace {

using game::Actor;
using game::Int16;
using platform::Picture;
using platform::PictureRef;

// Checks the naming, loading and drawing of sprite frames without reading a data file. Solid makes
// one-colour pictures in memory, which serve as the layer's background, as masks and frames, and
// as what the loader gets for a path. The loading tests pass in their own reader, which in two of
// them logs each path so that the order of reads can be compared. The drawing tests look at single
// pixels of the composed layer, or at its version.
PictureRef Solid(int w, int h, platform::Pixel colour, std::string path = {}) {
  auto p = std::make_shared<Picture>();
  p->Width = w;
  p->Height = h;
  p->Pixels.assign(static_cast<std::size_t>(w) * h, colour);
  p->Path = std::move(path);
  return p;
}

TEST(FrameDigits, FourDigitsWithLeadingZeros) {
  EXPECT_EQ(ui::FrameDigits(0), "0000");
  EXPECT_EQ(ui::FrameDigits(9), "0009");
  EXPECT_EQ(ui::FrameDigits(6), "0006");
}

TEST(DrawActor, MaskFirstThenPictureCentredOnThePosition) {
  // An odd width lands on a half pixel: 100 - 45 / 2 = 77.5, which falls on pixel 77; 44 gives 78.
  for (const auto& [width, left] : std::vector<std::pair<Int16, int>>{{45, 77}, {44, 78}}) {
    Actor a;
    a.X = 100;
    a.Y = 100;
    a.Sets[0].FrameCount = 1;
    a.Sets[0].Width = width;
    a.Sets[0].Height = 10;
    // Mask: white (keep) except its first column; picture: red in that column, black elsewhere.
    auto mask = std::make_shared<Picture>(*Solid(width, 10, 0xFFFFFF));
    // A copy of its own, so that its first column can be recoloured below.
    auto picture = std::make_shared<Picture>(*Solid(width, 10, 0));
    for (int y = 0; y < 10; ++y) {
      mask->Pixels[static_cast<std::size_t>(y) * width] = 0;
      picture->Pixels[static_cast<std::size_t>(y) * width] = 0xFF0000;
    }
    a.Sets[0].Masks.push_back(mask);
    a.Sets[0].Pictures.push_back(picture);

    platform::DrawingLayer layer(200, 200);
    layer.SetBackground(Solid(200, 200, 0x00FF00));
    ui::DrawActor(a, layer);
    const platform::Canvas& c = layer.Compose();
    EXPECT_EQ(c.At(left, 100), 0xFF0000u) << "width " << width;      // the sprite where the mask is black
    EXPECT_EQ(c.At(left + 1, 100), 0x00FF00u) << "width " << width;  // the background where it is white
    // One pixel further left is outside the sprite, so together with the checks above this pins
    // the left edge to exactly one column.
    EXPECT_EQ(c.At(left - 1, 100), 0x00FF00u) << "width " << width;
    EXPECT_EQ(c.At(left, 95), 0xFF0000u);  // top: 100 - 10 / 2
    EXPECT_EQ(c.At(left, 94), 0x00FF00u);
  }
}

TEST(DrawActor, AnEmptySetDrawsNothing) {
  Actor a;
  a.ActiveSet = 1;
  a.X = 10;
  a.Y = 10;
  platform::DrawingLayer layer(20, 20);
  layer.SetBackground(Solid(20, 20, 0x123456));
  // Read after SetBackground, so that only DrawActor could change it. Set 1 is active and was
  // never given a frame.
  const auto before = layer.Version();
  ui::DrawActor(a, layer);
  EXPECT_EQ(layer.Version(), before);
}

class LoadSpriteSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::DataFolder = "Data/";
    sizeImage.AutoSize = true;  // as the game window's GetSizeImage
  }
  // The folder is a global that outlives the fixture; clearing it keeps "Data/" out of the tests
  // that run next.
  void TearDown() override { game::DataFolder.clear(); }

  std::vector<std::string> opened;
  platform::ImageWidget sizeImage;
};

TEST_F(LoadSpriteSetTest, MeasuresFrameZeroAndReadsFramesThenMasksInOrder) {
  game::SpriteSet set;
  ui::LoadSpriteSet(
      set, "exp", 2,
      [&](const std::string& path) {
        opened.push_back(path);
        return Solid(45, 31, 0, path);
      },
      sizeImage);
  // Frame 0 is read twice, once to measure it and once as a frame, so two frames take 1 + 2 * 2 =
  // 5 reads.
  EXPECT_EQ(opened, (std::vector<std::string>{"Data/exp0000T.bmp", "Data/exp0000T.bmp", "Data/exp0000M.bmp",
                                              "Data/exp0001T.bmp", "Data/exp0001M.bmp"}));
  EXPECT_EQ(set.FrameCount, 2);
  EXPECT_EQ(set.Width, 45);
  EXPECT_EQ(set.Height, 31);
  ASSERT_EQ(set.Pictures.size(), 2u);
  EXPECT_EQ(set.Masks[1]->Path, "Data/exp0001M.bmp");
}

TEST_F(LoadSpriteSetTest, AMissingFrameZeroStopsBeforeAnyOtherFile) {
  game::SpriteSet set;
  EXPECT_THROW(ui::LoadSpriteSet(
                   set, "bomb", 10,
                   [&](const std::string& path) -> PictureRef {
                     opened.push_back(path);
                     platform::Fail(platform::FailureKind::DataFile, path, "file not found");
                   },
                   sizeImage),
               platform::Failure);
  // The measuring read comes first, so its failure leaves a single path in the log.
  EXPECT_EQ(opened, (std::vector<std::string>{"Data/bomb0000T.bmp"}));
}

TEST_F(LoadSpriteSetTest, AMaskOfAnotherSizeIsAFailureNamingIt) {
  game::SpriteSet set;
  const auto failure = tests::FailureOf([&] {
    ui::LoadSpriteSet(
        set, "Char1", 1,
        [&](const std::string& path) {
          // The fifth character from the end is the letter before ".bmp": M for a mask, T for a
          // picture. Only masks come out 99 wide.
          return Solid(path.back() == 'p' && path[path.size() - 5] == 'M' ? 99 : 100, 100, 0, path);
        },
        sizeImage);
  });
  // Fatal, because the checks below look inside the failure.
  ASSERT_TRUE(failure) << "a mask of 99 x 100 for a 100 x 100 frame was accepted";
  EXPECT_EQ(failure->Kind(), platform::FailureKind::DataFile);
  // The name is "Char1" followed by the digits 0000, not frame 10000.
  EXPECT_EQ(failure->Subject(), "Data/Char10000M.bmp");
  EXPECT_NE(failure->Reason().find("99 x 100"), std::string::npos) << failure->Reason();
}

}  // namespace

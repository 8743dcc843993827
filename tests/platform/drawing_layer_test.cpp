// SPDX-License-Identifier: GPL-2.0-or-later
// Blits with raster operations, clipping, and the drawing layer that records blits and applies
// them only when its picture is asked for; pictures kept as runs blit as their whole pixels do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "platform/DrawingLayer.h"
#include "platform/core/PictureRows.h"

using platform::BlitOnto;
using platform::Canvas;
using platform::DrawingLayer;
using platform::Picture;
using platform::PictureRef;
using platform::Pixel;
using platform::RasterOp;

namespace {

PictureRef MakePicture(int w, int h, Pixel base, Pixel step = 0) {
  auto p = std::make_shared<Picture>();
  p->Width = w;
  p->Height = h;
  for (int i = 0; i < w * h; ++i) p->Pixels.push_back((base + step * static_cast<Pixel>(i)) & 0xFFFFFF);
  return p;
}

// Each pixel of the canvas as BlitOnto must leave it, worked out one pixel at a time.
Canvas Expected(Canvas canvas, const Picture& p, long long x, long long y, RasterOp op) {
  for (int cy = 0; cy < canvas.Height; ++cy) {
    for (int cx = 0; cx < canvas.Width; ++cx) {
      const long long sx = cx - x, sy = cy - y;
      if (sx < 0 || sy < 0 || sx >= p.Width || sy >= p.Height) continue;
      const Pixel s = p.At(int(sx), int(sy));
      Pixel& d = canvas.At(cx, cy);
      d = op == RasterOp::SrcCopy ? s : op == RasterOp::SrcAnd ? (d & s) : (d | s);
    }
  }
  return canvas;
}

TEST(RasterOps, CombineEachPixelBitwise) {
  // Values whose AND, OR and copy all differ.
  Canvas canvas(1, 1, 0x0F0F0F);
  const PictureRef p = MakePicture(1, 1, 0x3C3C3C);
  struct Case {
    RasterOp op;
    Pixel result;
  } cases[] = {{RasterOp::SrcCopy, 0x3C3C3C}, {RasterOp::SrcAnd, 0x0C0C0C}, {RasterOp::SrcPaint, 0x3F3F3F}};
  for (const Case& c : cases) {
    Canvas out = canvas;
    BlitOnto(out, *p, 0, 0, c.op);
    EXPECT_EQ(out.At(0, 0), c.result) << std::hex << static_cast<std::uint32_t>(c.op);
  }
}

TEST(RasterOps, ClipOnEverySide) {
  // A 4 x 3 picture of distinct pixels over a 6 x 5 canvas of distinct pixels.
  Canvas canvas(6, 5);
  for (int i = 0; i < 30; ++i)
    canvas.Pixels[static_cast<std::size_t>(i)] = 0x101010u * static_cast<Pixel>(i % 15) + 0x0A0B0Cu;
  const PictureRef p = MakePicture(4, 3, 0x808182, 0x030507);
  const long long big = std::numeric_limits<int>::max();
  const long long small = std::numeric_limits<int>::min();
  const long long positions[][2] = {
      {1, 1},  {-2, 1}, {4, 1},    {1, -2},  {1, 3},   {-3, -2}, {5, 4},     {-4, 0},    {6, 0},
      {0, -3}, {0, 5},  {-100, 2}, {2, 100}, {big, 0}, {0, big}, {small, 0}, {0, small}, {big - 2, big - 1},
  };
  for (RasterOp op : {RasterOp::SrcCopy, RasterOp::SrcAnd, RasterOp::SrcPaint}) {
    for (const auto& pos : positions) {
      Canvas out = canvas;
      BlitOnto(out, *p, int(pos[0]), int(pos[1]), op);
      EXPECT_EQ(out.Pixels, Expected(canvas, *p, pos[0], pos[1], op).Pixels) << pos[0] << "," << pos[1];
    }
  }
}

TEST(RasterOps, PositionsLandOnThePixelBelow) {
  struct Case {
    float v;
    int pixel;
  } cases[] = {{77.5f, 77},   {78.0f, 78},      {-0.5f, -1},         {-1.0f, -1},
               {0.99999f, 0}, {1e20f, 1 << 30}, {-1e20f, -(1 << 30)}};
  for (const Case& c : cases) EXPECT_EQ(platform::PixelFromPosition(c.v), c.pixel) << c.v;
  EXPECT_LT(platform::PixelFromPosition(std::numeric_limits<float>::quiet_NaN()), -1000000);
}

// Pictures as the game's sprites are (a black and white mask, a figure on black) and ones that
// must come out exact all the same: a mask with grey and all but white in it, pixels that
// repeat nowhere, a row longer than one run holds.
struct RunsCase {
  const char* Name;
  int Width = 40;
  int Height = 30;
  std::function<Pixel(int x, int y)> Colour;
  bool WantRuns = true;  // whether KeepAsRuns takes the runs: else the picture stays whole
};

bool InDisc(int x, int y) { return (x - 20) * (x - 20) + (y - 15) * (y - 15) < 144; }

Pixel Scattered(int x, int y) {
  return (static_cast<Pixel>(x) * 0x9E3779B1u ^ static_cast<Pixel>(y) * 0x85EBCA77u) & 0xFFFFFF;
}

const RunsCase kRunsCases[] = {
    {.Name = "BlackWhiteMask", .Colour = [](int x, int y) { return InDisc(x, y) && x != 20 ? 0x000000u : 0xFFFFFFu; }},
    {.Name = "FigureOnBlack",
     .Colour = [](int x, int y) -> Pixel {
       if (!InDisc(x, y)) return 0;
       return y < 15 ? 0xC08040u : y < 20 ? Scattered(x, y) : 0xFFFFFFu;  // flat, shaded, white
     }},
    {.Name = "GreyMask",
     .Colour = [](int x, int y) -> Pixel {
       if (x == y) return 0xFEFFFF;  // all but white
       return InDisc(x, y) ? (x < 20 ? 0x808080u : 0x000000u) : (y == 3 ? 0x0F0F0Fu : 0xFFFFFFu);
     }},
    {.Name = "NoRepeats", .Colour = Scattered, .WantRuns = false},
    {.Name = "ScatteredBelowAFewRows",
     .Colour = [](int x, int y) { return y < 5 ? 0xFFFFFFu : Scattered(x, y); },
     .WantRuns = false},
    {.Name = "LongerThanARun",
     .Width = 66000,
     .Height = 2,
     .Colour = [](int x, int y) { return y == 1 && x > 65530 && x < 65540 ? Scattered(x, y) : 0xFFFFFFu; }},
};

PictureRef PictureOf(const RunsCase& c) {
  auto p = std::make_shared<Picture>();
  p->Width = c.Width;
  p->Height = c.Height;
  for (int y = 0; y < c.Height; ++y)
    for (int x = 0; x < c.Width; ++x) p->Pixels.push_back(c.Colour(x, y));
  return p;
}

PictureRef KeptAsRuns(const PictureRef& whole) {
  auto p = std::make_shared<Picture>(*whole);
  platform::KeepAsRuns(*p);
  return p;
}

TEST(PictureRuns, BlitAsTheWholePictureDoes) {
  for (const RunsCase& c : kRunsCases) {
    SCOPED_TRACE(c.Name);
    const PictureRef whole = PictureOf(c), runs = KeptAsRuns(whole);
    ASSERT_EQ(runs->KeptAsRuns(), c.WantRuns);
    ASSERT_EQ(platform::AllPixels(*runs), whole->Pixels);
    for (int y = 0; y < c.Height; ++y)
      for (int x = 0; x < c.Width; x += 1 + x / 64) ASSERT_EQ(runs->At(x, y), whole->At(x, y)) << x << "," << y;
    // Stretches of a row read on their own, from and to columns within runs and at their ends.
    std::vector<Pixel> stretch(static_cast<std::size_t>(c.Width));
    for (int y = 0; y < c.Height; y += 3) {
      for (int x0 = 0; x0 < c.Width; x0 += 1 + x0 / 16) {
        const int x1 = std::min(c.Width, x0 + 1 + x0 * 7 % 23);
        runs->ReadRow(y, x0, x1, stretch.data());
        const auto from = whole->Pixels.begin() + static_cast<std::ptrdiff_t>(y) * c.Width + x0;
        ASSERT_TRUE(std::equal(stretch.begin(), stretch.begin() + (x1 - x0), from)) << x0 << "-" << x1 << "," << y;
      }
    }

    // Over a canvas of distinct pixels, landing whole, cut off on each side, and through a clip.
    const int w = c.Width, h = c.Height;
    Canvas canvas(w + 20, h + 20);
    for (std::size_t i = 0; i < canvas.Pixels.size(); ++i) canvas.Pixels[i] = Scattered(int(i), 7);
    const int positions[][2] = {{10, 10}, {-w / 2, 5}, {5, -h / 2}, {w - 3, 12}, {8, h + 15}, {-w - 1, 0}};
    const platform::Rect clip{w / 3, h / 4, w + 5, h};
    for (RasterOp op : {RasterOp::SrcCopy, RasterOp::SrcAnd, RasterOp::SrcPaint}) {
      for (const auto& pos : positions) {
        Canvas want = canvas, got = canvas;
        BlitOnto(want, *whole, pos[0], pos[1], op);
        BlitOnto(got, *runs, pos[0], pos[1], op);
        ASSERT_EQ(got.Pixels, want.Pixels)
            << std::hex << static_cast<std::uint32_t>(op) << std::dec << " at " << pos[0] << "," << pos[1];
        want = canvas, got = canvas;
        BlitOnto(want, *whole, pos[0], pos[1], op, clip);
        BlitOnto(got, *runs, pos[0], pos[1], op, clip);
        ASSERT_EQ(got.Pixels, want.Pixels)
            << std::hex << static_cast<std::uint32_t>(op) << std::dec << " clipped at " << pos[0] << "," << pos[1];
      }
    }
  }
}

// A decoder's rows, one at a time from the top, come out as the whole picture would be kept;
// rows never given are black.
TEST(PictureRuns, RowsAtATimeAsTheWholePicture) {
  for (const RunsCase& c : kRunsCases) {
    SCOPED_TRACE(c.Name);
    const PictureRef whole = PictureOf(c);
    for (const int given : {c.Height, c.Height / 2}) {
      Picture streamed;
      platform::PictureRows rows;
      rows.Begin(streamed, c.Width, c.Height);
      for (int y = 0; y < given; ++y) whole->ReadRow(y, 0, c.Width, rows.Next());
      rows.Finish();
      std::vector<Pixel> want = whole->Pixels;
      std::fill(want.begin() + static_cast<std::ptrdiff_t>(given) * c.Width, want.end(), 0);
      ASSERT_EQ(platform::AllPixels(streamed), want) << given << " rows";
      if (given == c.Height) {
        EXPECT_EQ(streamed.KeptAsRuns(), c.WantRuns);
      }
    }
  }
}

// A layer drawn from pictures kept as runs, its background too, shows the same frames and
// reports the same changed areas as one drawn from the whole pictures.
TEST(PictureRuns, LayerDrawsThemAsWholePictures) {
  const RunsCase background{.Name = "Background", .Width = 60, .Height = 50, .Colour = [](int x, int y) {
                              return y < 25 ? 0x336699u : Scattered(x / 8, y);
                            }};
  const PictureRef wholes[] = {PictureOf(background), PictureOf(kRunsCases[0]), PictureOf(kRunsCases[1]),
                               PictureOf(kRunsCases[2])};
  PictureRef runs[4];
  for (int i = 0; i < 4; ++i) runs[i] = KeptAsRuns(wholes[i]);
  ASSERT_TRUE(runs[0]->KeptAsRuns());
  DrawingLayer wholeLayer(70, 60), runsLayer(70, 60);
  wholeLayer.SetBackground(wholes[0]);
  runsLayer.SetBackground(runs[0]);
  std::vector<platform::Rect> wholeAreas, runsAreas;
  for (int frame = 0; frame < 12; ++frame) {
    for (DrawingLayer* layer : {&wholeLayer, &runsLayer}) {
      const PictureRef* pictures = layer == &wholeLayer ? wholes : runs;
      layer->Clear();
      const float x = static_cast<float>(frame * 3 - 10), y = static_cast<float>(frame * 2 - 5);
      layer->Blit(pictures[1], x, y, RasterOp::SrcAnd);
      layer->Blit(pictures[2], x, y, RasterOp::SrcPaint);
      layer->Blit(pictures[3], 40 - x, 20, frame % 2 == 0 ? RasterOp::SrcAnd : RasterOp::SrcCopy);
    }
    ASSERT_EQ(runsLayer.Compose().Pixels, wholeLayer.Compose().Pixels) << "frame " << frame;
    wholeLayer.TakeChangedAreas(wholeAreas);
    runsLayer.TakeChangedAreas(runsAreas);
    ASSERT_EQ(runsAreas, wholeAreas) << "frame " << frame;
  }
}

// A sprite drawn as the game draws one, its mask with SrcAnd and then its picture with SrcPaint
// at the same place, comes out as those two blits one after the other: whole or kept as runs,
// cut off by each side of the canvas, and composed again where it moved from frame to frame.
TEST(PictureRuns, MaskedSpritesAsTheirTwoBlits) {
  const RunsCase background{.Name = "Background", .Width = 60, .Height = 50, .Colour = [](int x, int y) {
                              return y < 25 ? 0x336699u : Scattered(x / 8, y);
                            }};
  const PictureRef back = KeptAsRuns(PictureOf(background));
  const PictureRef masks[] = {PictureOf(kRunsCases[0]), KeptAsRuns(PictureOf(kRunsCases[0])),
                              KeptAsRuns(PictureOf(kRunsCases[2]))};
  const PictureRef figure = PictureOf(kRunsCases[1]), figureRuns = KeptAsRuns(figure);
  const int positions[][2] = {{10, 10}, {-25, 5}, {5, -20}, {45, 12}, {12, 35}, {-5, -3}, {30, 30}, {11, 10}};
  for (const PictureRef& mask : masks) {
    for (const PictureRef& picture : {figure, figureRuns}) {
      DrawingLayer layer(60, 50);
      layer.SetBackground(back);
      for (const auto& pos : positions) {
        layer.Clear();
        layer.Blit(mask, static_cast<float>(pos[0]), static_cast<float>(pos[1]), RasterOp::SrcAnd);
        layer.Blit(picture, static_cast<float>(pos[0]), static_cast<float>(pos[1]), RasterOp::SrcPaint);
        Canvas want(60, 50);
        want.Pixels = platform::AllPixels(*back);
        BlitOnto(want, *mask, pos[0], pos[1], RasterOp::SrcAnd);
        BlitOnto(want, *picture, pos[0], pos[1], RasterOp::SrcPaint);
        ASSERT_EQ(layer.Compose().Pixels, want.Pixels) << "at " << pos[0] << "," << pos[1];
      }
    }
  }
}

class Layer : public ::testing::Test {
 protected:
  Layer() : background_(MakePicture(8, 6, 0x204060, 0x010101)) { layer_.SetBackground(background_); }
  DrawingLayer layer_{8, 6};
  PictureRef background_;
};

TEST_F(Layer, ComposedLazilyEqualsBlitsAppliedAtOnce) {
  // Random blits of all three kinds, with clears in between and runs long enough to pass the
  // point where waiting blits are applied early.
  std::mt19937 rng(7);
  Canvas eager(8, 6);
  eager.Pixels = background_->Pixels;
  const PictureRef pictures[] = {MakePicture(3, 2, 0x00F0F0, 0x111111), MakePicture(5, 5, 0xFF00FF, 0x000301),
                                 MakePicture(1, 7, 0x0F0F0F)};
  for (int step = 0; step < 600; ++step) {
    const int what = static_cast<int>(rng() % 100);
    if (what < 2) {
      layer_.Clear();
      eager.Pixels = background_->Pixels;
    } else {
      const PictureRef& p = pictures[rng() % 3];
      const float x = static_cast<float>(static_cast<int>(rng() % 160) - 60) / 8.0f;
      const float y = static_cast<float>(static_cast<int>(rng() % 160) - 60) / 8.0f;
      const RasterOp op = what % 3 == 0 ? RasterOp::SrcCopy : what % 3 == 1 ? RasterOp::SrcAnd : RasterOp::SrcPaint;
      layer_.Blit(p, x, y, op);
      BlitOnto(eager, *p, platform::PixelFromPosition(x), platform::PixelFromPosition(y), op);
    }
    if (rng() % 50 == 0) {
      ASSERT_EQ(layer_.Compose().Pixels, eager.Pixels) << "step " << step;
    }
  }
  EXPECT_EQ(layer_.Compose().Pixels, eager.Pixels);

  // A long run with nothing asked for in between: every blit counts, in its order.
  DrawingLayer big(16, 16);
  Canvas expected(16, 16);
  for (int i = 0; i < 250; ++i) {
    const PictureRef dot = MakePicture(1, 1, static_cast<Pixel>(rng()) & 0xFFFFFF);
    const int x = i % 16, y = (i / 16 + i % 3) % 16;
    const RasterOp op = i % 3 == 0 ? RasterOp::SrcCopy : i % 3 == 1 ? RasterOp::SrcAnd : RasterOp::SrcPaint;
    big.Blit(dot, static_cast<float>(x), static_cast<float>(y), op);
    BlitOnto(expected, *dot, x, y, op);
  }
  EXPECT_EQ(big.Compose().Pixels, expected.Pixels);
}

TEST_F(Layer, ClearAndNewBackgroundEraseTheLayer) {
  const PictureRef dot = MakePicture(2, 2, 0xFFFFFF);
  layer_.Blit(dot, 1, 1);
  layer_.Compose();
  layer_.Clear();
  EXPECT_EQ(layer_.Compose().Pixels, background_->Pixels);

  layer_.Blit(dot, 1, 1);
  const PictureRef other = MakePicture(8, 6, 0x123456);
  layer_.SetBackground(other);
  EXPECT_EQ(layer_.Compose().Pixels, other->Pixels);

  // A smaller background leaves the fill colour showing around it.
  layer_.SetFillColour(0x0000FF);
  layer_.SetBackground(MakePicture(2, 1, 0xABCDEF));
  const Canvas& c = layer_.Compose();
  EXPECT_EQ(c.At(1, 0), 0xABCDEFu);
  EXPECT_EQ(c.At(2, 0), 0x0000FFu);
  EXPECT_EQ(c.At(0, 1), 0x0000FFu);
}

// A frame drawn again after a clear with one sprite moved changes only where that sprite was and is.
TEST(LayerFrames, OnlyWhatMovedIsPaintedAgain) {
  DrawingLayer layer(64, 48);
  layer.SetBackground(MakePicture(64, 48, 0x204060, 0x000101));
  const PictureRef net = MakePicture(4, 20, 0x00FFFF), ball = MakePicture(6, 6, 0xF0F000, 0x000001);
  const PictureRef mask = MakePicture(6, 6, 0x0F0F0F);
  auto frame = [&](float ballX) {
    layer.Clear();
    layer.Blit(net, 30, 28);
    layer.Blit(mask, ballX, 10, RasterOp::SrcAnd);
    layer.Blit(ball, ballX, 10, RasterOp::SrcPaint);
    return layer.Compose().Pixels;
  };
  frame(5);
  std::vector<platform::Rect> changed;
  layer.TakeChangedAreas(changed);
  const auto picture = frame(5);
  layer.TakeChangedAreas(changed);
  EXPECT_TRUE(changed.empty());

  const auto moved = frame(8);
  layer.TakeChangedAreas(changed);
  EXPECT_EQ(changed, (std::vector<platform::Rect>{{5, 10, 14, 16}}));  // old and new place, merged
  DrawingLayer fresh(64, 48);
  fresh.SetBackground(MakePicture(64, 48, 0x204060, 0x000101));
  fresh.Blit(net, 30, 28);
  fresh.Blit(mask, 8, 10, RasterOp::SrcAnd);
  fresh.Blit(ball, 8, 10, RasterOp::SrcPaint);
  EXPECT_EQ(moved, fresh.Compose().Pixels);
  EXPECT_NE(moved, picture);
}

TEST_F(Layer, VersionGrowsOnEveryChangeOnly) {
  const PictureRef dot = MakePicture(2, 2, 0xFFFFFF);
  auto grows = [&](auto&& change) {
    const std::uint64_t before = layer_.Version();
    change();
    return layer_.Version() > before;
  };
  EXPECT_TRUE(grows([&] { layer_.Blit(dot, 0, 0); }));
  EXPECT_FALSE(grows([&] { layer_.Compose(); }));
  EXPECT_TRUE(grows([&] { layer_.Clear(); }));
  EXPECT_FALSE(grows([&] { layer_.Clear(); }));          // nothing left to erase
  EXPECT_FALSE(grows([&] { layer_.Blit(dot, 8, 0); }));  // wholly outside
  EXPECT_FALSE(grows([&] { layer_.Blit(dot, -2, 3); }));
  EXPECT_FALSE(grows([&] { layer_.Blit(nullptr, 0, 0); }));
  EXPECT_TRUE(grows([&] { layer_.Blit(dot, -0.5f, 5); }));  // one pixel of it shows
  EXPECT_TRUE(grows([&] { layer_.SetBackground(background_); }));
  EXPECT_TRUE(grows([&] { layer_.SetFillColour(0x010203); }));
  EXPECT_FALSE(grows([&] { layer_.SetFillColour(0x010203); }));
}

}  // namespace

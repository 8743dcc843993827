// SPDX-License-Identifier: GPL-2.0-or-later
// The blits of a frame of the match, straight onto a 640 x 480 canvas: every sprite of Data/
// drawn as the game draws an actor (its mask with SrcAnd, then its picture with SrcPaint), and
// the same sprites copied whole (SrcCopy), as pictures of the game's own folder decode them; and
// frames of a match composed through the drawing layer.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/DrawingLayer.h"
#include "platform/Picture.h"

namespace {

struct Sprite {
  platform::PictureRef Mask;
  platform::PictureRef Picture;
};

const std::vector<Sprite>& Sprites() {
  static const std::vector<Sprite> sprites = [] {
    std::vector<Sprite> all;
    const auto add = [&](const std::string& base, int count) {
      for (int i = 0; i < count; ++i) {
        const std::string digits = std::to_string(10000 + i).substr(1);
        all.push_back({platform::LoadPictureFile("Data/" + base + digits + "M.bmp"),
                       platform::LoadPictureFile("Data/" + base + digits + "T.bmp")});
      }
    };
    add("Char1", 6);
    add("Char2", 6);
    add("bomb", 10);
    add("exp", 7);
    return all;
  }();
  return sprites;
}

// Each of the 29 sprites' mask, then its picture, blitted onto the canvas at a place of its own.
void BlitSprites(benchmark::State& state, platform::RasterOp maskOp, platform::RasterOp pictureOp) {
  const std::vector<Sprite>& sprites = Sprites();
  platform::Canvas canvas(640, 480, 0x336699);
  for (auto _ : state) {
    int i = 0;
    for (const Sprite& s : sprites) {
      const int x = (i * 97) % 520, y = (i * 61) % 340;
      platform::BlitOnto(canvas, *s.Mask, x, y, maskOp);
      platform::BlitOnto(canvas, *s.Picture, x, y, pictureOp);
      ++i;
    }
    benchmark::DoNotOptimize(canvas.Pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(sprites.size()));
}

// Masked as the game draws them.
void BM_MaskedSprites(benchmark::State& state) {
  BlitSprites(state, platform::RasterOp::SrcAnd, platform::RasterOp::SrcPaint);
}
BENCHMARK(BM_MaskedSprites)->Unit(benchmark::kMicrosecond);

// The same masks and pictures copied whole.
void BM_CopiedSprites(benchmark::State& state) {
  BlitSprites(state, platform::RasterOp::SrcCopy, platform::RasterOp::SrcCopy);
}
BENCHMARK(BM_CopiedSprites)->Unit(benchmark::kMicrosecond);

// Frames of a match through the drawing layer, as the game composes them a hundred times a
// second: the layer cleared, the net copied, the two players and the bomb drawn masked over the
// playfield's background, then composed; only what moved is composed again. The left player
// walks to and fro, the right one jumps, the bomb flies across them spinning.
// The argument is a wait before each frame, in microseconds, as the game waits for its next tick:
// what a frame reads is then mostly out of the processor's cache, and a frame costs several times
// what it costs back to back (0). Only the composing is timed.
// ChangedPixels: the pixels of a frame's changed areas.
void BM_MatchFrames(benchmark::State& state) {
  const std::vector<Sprite>& sprites = Sprites();
  const platform::PictureRef net = platform::LoadPictureFile("Data/Net.bmp");
  platform::DrawingLayer layer(640, 480);
  layer.SetBackground(platform::LoadPictureFile("Data/Fback.jpg"));
  std::vector<platform::Rect> changed;
  const auto draw = [&](const Sprite& s, int x, int y) {
    layer.Blit(s.Mask, static_cast<float>(x - s.Mask->Width / 2), static_cast<float>(y - s.Mask->Height / 2),
               platform::RasterOp::SrcAnd);
    layer.Blit(s.Picture, static_cast<float>(x - s.Mask->Width / 2), static_cast<float>(y - s.Mask->Height / 2),
               platform::RasterOp::SrcPaint);
  };
  const auto wait = std::chrono::microseconds(state.range(0));
  int tick = 0;
  std::int64_t changedPixels = 0;
  for (auto _ : state) {
    const int walk = tick % 200 < 100 ? tick % 100 : 100 - tick % 100;
    const int jump = (tick % 40) * (40 - tick % 40) / 4;
    const int fly = tick % 120;
    layer.Clear();
    layer.Blit(net, 310.0f, 300.0f, platform::RasterOp::SrcCopy);
    draw(sprites[static_cast<std::size_t>(walk / 4 % 6)], 60 + walk * 2, 400);
    draw(sprites[6 + static_cast<std::size_t>(tick / 4 % 6)], 480, 400 - jump);
    draw(sprites[12 + static_cast<std::size_t>(tick % 10)], 80 + fly * 4, 100 + (fly - 60) * (fly - 60) / 12);
    if (wait.count() > 0) std::this_thread::sleep_for(wait);
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(layer.Compose().Pixels.data());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    layer.TakeChangedAreas(changed);
    for (const platform::Rect& r : changed) changedPixels += std::int64_t{r.Right - r.Left} * (r.Bottom - r.Top);
    ++tick;
  }
  state.counters["ChangedPixels"] = static_cast<double>(changedPixels) / tick;  // a frame's, on average
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatchFrames)->UseManualTime()->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatchFrames)->UseManualTime()->Arg(1000)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

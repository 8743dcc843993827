// The blits of a frame of the match, straight onto a 640 x 480 canvas: every sprite of Data/
// drawn as the game draws an actor (its mask with SrcAnd, then its picture with SrcPaint), and
// the same sprites copied whole (SrcCopy), as pictures of the game's own folder decode them.
#include <benchmark/benchmark.h>

#include <string>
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

}  // namespace

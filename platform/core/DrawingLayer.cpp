#include "platform/DrawingLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// Beyond this the position is far off any canvas; clamping keeps the sums below in range.
constexpr double FarAway = 1 << 30;

// How many blits may wait before they are applied, so the list stays short when nothing clears.
constexpr std::size_t MaxPending = 64;

template <class Op>
void CombineRows(Canvas& canvas, const Picture& picture, int x0, int y0, int x1, int y1, int x, int y, Op op) {
  const int count = x1 - x0;
  for (int row = y0; row < y1; ++row) {
    // A picture is never the canvas it is drawn on, so the rows never overlap and the loop vectorises.
    Pixel* __restrict out = canvas.Pixels.data() + static_cast<std::size_t>(row) * canvas.Width + x0;
    const Pixel* __restrict in = picture.Pixels.data() + static_cast<std::size_t>(row - y) * picture.Width + (x0 - x);
    for (int i = 0; i < count; ++i) out[i] = op(out[i], in[i]);
  }
}

}  // namespace

Canvas::Canvas(int width, int height, Pixel fill)
    : Width(width), Height(height), Pixels(static_cast<std::size_t>(width) * height, fill) {}

int PixelFromPosition(float v) {
  const double d = std::floor(static_cast<double>(v));
  if (std::isnan(d)) return static_cast<int>(-FarAway);
  return static_cast<int>(std::clamp(d, -FarAway, FarAway));
}

void BlitOnto(Canvas& canvas, const Picture& picture, int x, int y, RasterOp op) {
  // The part of the picture that lands on the canvas, worked out in 64 bits.
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t top = std::max<std::int64_t>(y, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + picture.Width, canvas.Width);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + picture.Height, canvas.Height);
  if (left >= right || top >= bottom) return;
  const int x0 = static_cast<int>(left), y0 = static_cast<int>(top);
  const int x1 = static_cast<int>(right), y1 = static_cast<int>(bottom);

  switch (op) {
    case RasterOp::SrcCopy:
      for (int row = y0; row < y1; ++row) {
        std::memcpy(canvas.Pixels.data() + static_cast<std::size_t>(row) * canvas.Width + x0,
                    picture.Pixels.data() + static_cast<std::size_t>(row - y) * picture.Width + (x0 - x),
                    static_cast<std::size_t>(x1 - x0) * sizeof(Pixel));
      }
      break;
    case RasterOp::SrcAnd:
      CombineRows(canvas, picture, x0, y0, x1, y1, x, y, [](Pixel d, Pixel s) { return d & s; });
      break;
    case RasterOp::SrcPaint:
      CombineRows(canvas, picture, x0, y0, x1, y1, x, y, [](Pixel d, Pixel s) { return d | s; });
      break;
  }
}

DrawingLayer::DrawingLayer(int width, int height) : canvas_(width, height), base_(width, height) {}

void DrawingLayer::RebuildBase() {
  std::fill(base_.Pixels.begin(), base_.Pixels.end(), fill_);
  if (background_) BlitOnto(base_, *background_, 0, 0, RasterOp::SrcCopy);
}

void DrawingLayer::SetBackground(PictureRef background) {
  background_ = std::move(background);
  RebuildBase();
  pending_.clear();
  resetPending_ = true;
  wholeResetPending_ = true;
  ++version_;
}

void DrawingLayer::SetFillColour(Pixel colour) {
  if (colour == fill_) return;
  // Only the area the background leaves uncovered shows the fill. Blits still waiting are kept;
  // blits already applied to the canvas are lost with the old fill, as when a background is set.
  fill_ = colour;
  RebuildBase();
  if (canvasDrawn_ && !resetPending_) pending_.clear();
  resetPending_ = true;
  wholeResetPending_ = true;
  ++version_;
}

void DrawingLayer::Clear() {
  if (pending_.empty() && (resetPending_ || !canvasDrawn_)) return;  // already the background alone
  pending_.clear();
  resetPending_ = true;
  ++version_;
}

void DrawingLayer::Blit(PictureRef picture, float x, float y, RasterOp op) {
  if (!picture || picture->Width <= 0 || picture->Height <= 0) return;
  const int px = PixelFromPosition(x);
  const int py = PixelFromPosition(y);
  // A picture wholly outside the canvas changes nothing.
  if (std::int64_t{px} + picture->Width <= 0 || std::int64_t{py} + picture->Height <= 0 || px >= canvas_.Width ||
      py >= canvas_.Height) {
    return;
  }
  pending_.push_back(PendingBlit{std::move(picture), px, py, op});
  ++version_;
  if (pending_.size() >= MaxPending) ApplyPending();
}

void DrawingLayer::ApplyPending() {
  if (resetPending_) {
    if (wholeResetPending_ || drawn_.size() > MaxDrawnAreas) {
      std::memcpy(canvas_.Pixels.data(), base_.Pixels.data(), canvas_.Pixels.size() * sizeof(Pixel));
      NoteRows(0, canvas_.Height);
    } else {
      // Only where blits went since the last reset differs from the background.
      for (const DrawnArea& area : drawn_) {
        NoteRows(area.Top, area.Bottom);
        for (int y = area.Top; y < area.Bottom; ++y) {
          const std::size_t offset = static_cast<std::size_t>(y) * canvas_.Width + area.Left;
          std::memcpy(canvas_.Pixels.data() + offset, base_.Pixels.data() + offset,
                      static_cast<std::size_t>(area.Right - area.Left) * sizeof(Pixel));
        }
      }
    }
    drawn_.clear();
    resetPending_ = false;
    wholeResetPending_ = false;
    canvasDrawn_ = false;
  }
  for (const PendingBlit& blit : pending_) {
    BlitOnto(canvas_, *blit.Picture, blit.X, blit.Y, blit.Op);
    const DrawnArea area{
        std::max(blit.X, 0), std::max(blit.Y, 0),
        static_cast<int>(std::min<std::int64_t>(std::int64_t{blit.X} + blit.Picture->Width, canvas_.Width)),
        static_cast<int>(std::min<std::int64_t>(std::int64_t{blit.Y} + blit.Picture->Height, canvas_.Height))};
    NoteRows(area.Top, area.Bottom);
    // A sprite's picture lands where its mask went: one area for the two.
    const bool again = !drawn_.empty() && drawn_.back().Left == area.Left && drawn_.back().Top == area.Top &&
                       drawn_.back().Right == area.Right && drawn_.back().Bottom == area.Bottom;
    if (!again && drawn_.size() <= MaxDrawnAreas) drawn_.push_back(area);
  }
  if (!pending_.empty()) canvasDrawn_ = true;
  pending_.clear();
}

void WidenRows(int& top, int& bottom, int addTop, int addBottom) {
  if (addTop >= addBottom) return;
  if (top >= bottom) {
    top = addTop;
    bottom = addBottom;
  } else {
    top = std::min(top, addTop);
    bottom = std::max(bottom, addBottom);
  }
}

void DrawingLayer::NoteRows(int top, int bottom) { WidenRows(changedTop_, changedBottom_, top, bottom); }

void DrawingLayer::TakeChangedRows(int& top, int& bottom) {
  top = changedTop_;
  bottom = changedBottom_;
  changedTop_ = changedBottom_ = 0;
}

const Canvas& DrawingLayer::Compose() {
  ApplyPending();
  return canvas_;
}

}  // namespace platform

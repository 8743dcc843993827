// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/DrawingLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/PixelFill.h"

namespace platform {

namespace {

// Beyond this the position is far off any canvas; clamping keeps the sums below in range.
constexpr double FarAway = 1 << 30;

// How many blits may wait before they are applied, so the list stays short when nothing clears.
constexpr std::size_t MaxPending = 64;

// How many pictures' effective areas are kept (the game draws 60 or so).
constexpr std::size_t MaxEffects = 256;

// The runs of one row of a picture from a column on, left to right; a picture kept whole is one
// run of its own pixels.
class RowRuns {
 public:
  RowRuns(const Picture& picture, int line, int from) : pixels_(picture.Pixels.data()) {
    if (!picture.KeptAsRuns()) {
      length_ = picture.Width;
      value_ = static_cast<std::uint32_t>(line) * static_cast<std::uint32_t>(picture.Width);
      return;
    }
    next_ = picture.Runs.data() + picture.RowRuns[static_cast<std::size_t>(line)];
    Step();
    while (End() <= from) Step();
  }
  int End() const { return start_ + length_; }  // the column after the run
  bool Solid() const { return solid_; }
  Pixel Colour() const { return value_; }
  const Pixel* At(int x) const { return pixels_ + value_ + (x - start_); }  // of a run not solid
  // The next run; called only while the row goes on past this one.
  void Step() {
    start_ += length_;
    length_ = next_->Length;
    solid_ = next_->Solid;
    value_ = next_->Value;
    ++next_;
  }

 private:
  const Pixel* pixels_;
  const PictureRun* next_ = nullptr;
  int start_ = 0, length_ = 0;
  bool solid_ = false;
  std::uint32_t value_ = 0;
};

// Columns [from, to) of row `line` of the picture combined into out[from .. to) (out being the
// canvas row at the picture's column 0): its pixels through Op::Pixels(out, in, count), and
// each solid run through Op::Solid(out, colour, count).
template <class Op>
void CombineRow(Pixel* out, const Picture& picture, int line, int from, int to) {
  RowRuns run(picture, line, from);
  for (int at = from;; run.Step()) {
    const int end = std::min(run.End(), to);
    if (run.Solid()) Op::Solid(out + at, run.Colour(), end - at);
    else Op::Pixels(out + at, run.At(at), end - at);
    if (end == to) return;
    at = end;
  }
}

struct CopyOp {
  static void Pixels(Pixel* out, const Pixel* in, int count) {
    std::memcpy(out, in, static_cast<std::size_t>(count) * sizeof(Pixel));
  }
  static void Solid(Pixel* out, Pixel colour, int count) { FillPixels(out, colour, static_cast<std::size_t>(count)); }
};

// In place: the runs of a mask, cleared under AND, are short enough that a call costs more.
void Fill(Pixel* out, Pixel colour, int count) { std::fill(out, out + count, colour); }

// A solid run of black or white needs no pixel read under AND and OR: the canvas holds 0x00RRGGBB
// pixels, which white keeps under AND and black under OR, and which black clears under AND and
// white sets under OR.
struct AndOp {
  static void Pixels(Pixel* __restrict out, const Pixel* __restrict in, int count) {
    for (int i = 0; i < count; ++i) out[i] &= in[i];
  }
  static void Solid(Pixel* out, Pixel colour, int count) {
    if (colour == 0xFFFFFF) return;
    if (colour == 0) return Fill(out, 0, count);
    for (int i = 0; i < count; ++i) out[i] &= colour;
  }
};

struct OrOp {
  static void Pixels(Pixel* __restrict out, const Pixel* __restrict in, int count) {
    for (int i = 0; i < count; ++i) out[i] |= in[i];
  }
  static void Solid(Pixel* out, Pixel colour, int count) {
    if (colour == 0) return;
    if (colour == 0xFFFFFF) return Fill(out, colour, count);
    for (int i = 0; i < count; ++i) out[i] |= colour;
  }
};

template <class Op>
void Combine(Canvas& canvas, const Picture& picture, int x0, int y0, int x1, int y1, int x, int y) {
  for (int row = y0; row < y1; ++row) {
    Pixel* out = canvas.Pixels.data() + static_cast<std::size_t>(row) * canvas.Width + x0;
    CombineRow<Op>(out - (x0 - x), picture, row - y, x0 - x, x1 - x);
  }
}

// A mask blitted with SrcAnd and then a picture of its size at the same place with SrcPaint, in
// one pass over each row: where the mask is a solid run of black the picture's pixels land as
// they are (0 OR p is p), elsewhere each op combines in turn as its own blit would.
void MaskedRow(Pixel* out, const Picture& mask, const Picture& picture, int line, int from, int to) {
  RowRuns m(mask, line, from), p(picture, line, from);
  for (int at = from;;) {
    const int end = std::min({m.End(), p.End(), to});
    if (m.Solid() && m.Colour() == 0) {
      if (p.Solid()) Fill(out + at, p.Colour(), end - at);
      else CopyOp::Pixels(out + at, p.At(at), end - at);
    } else {
      if (m.Solid()) AndOp::Solid(out + at, m.Colour(), end - at);
      else AndOp::Pixels(out + at, m.At(at), end - at);
      if (p.Solid()) OrOp::Solid(out + at, p.Colour(), end - at);
      else OrOp::Pixels(out + at, p.At(at), end - at);
    }
    if (end == to) return;
    at = end;
    if (m.End() == end) m.Step();
    if (p.End() == end) p.Step();
  }
}

}  // namespace

CanvasPixels& CanvasPixels::operator=(const CanvasPixels& other) {
  if (this == &other) return *this;
  own_.assign(other.begin(), other.end());  // a copy goes into memory of its own, reused once it has the size
  lent_ = nullptr;
  lentSize_ = 0;
  return *this;
}

CanvasPixels& CanvasPixels::operator=(const std::vector<Pixel>& pixels) {
  own_ = pixels;
  lent_ = nullptr;
  lentSize_ = 0;
  return *this;
}

CanvasPixels& CanvasPixels::operator=(CanvasPixels&& other) noexcept {
  own_ = std::move(other.own_);
  lent_ = std::exchange(other.lent_, nullptr);
  lentSize_ = std::exchange(other.lentSize_, 0);
  return *this;
}

void CanvasPixels::resize(std::size_t count) {
  if (lent_ != nullptr) {
    own_.assign(lent_, lent_ + std::min(count, lentSize_));
    lent_ = nullptr;
    lentSize_ = 0;
  }
  own_.resize(count);
}

void CanvasPixels::Lend(Pixel* pixels, std::size_t count) {
  std::vector<Pixel>().swap(own_);
  lent_ = pixels;
  lentSize_ = count;
}

void CanvasPixels::Release() {
  std::vector<Pixel>().swap(own_);
  lent_ = nullptr;
  lentSize_ = 0;
}

Canvas::Canvas(int width, int height, Pixel fill)
    : Width(width), Height(height), Pixels(static_cast<std::size_t>(width) * height, fill) {}

int PixelFromPosition(float v) {
  const double d = std::floor(static_cast<double>(v));
  if (std::isnan(d)) return static_cast<int>(-FarAway);
  return static_cast<int>(std::clamp(d, -FarAway, FarAway));
}

Rect Intersection(const Rect& r, const Rect& clip) {
  Rect cut{std::max(r.Left, clip.Left), std::max(r.Top, clip.Top), std::min(r.Right, clip.Right),
           std::min(r.Bottom, clip.Bottom)};
  if (cut.Empty()) return {};
  return cut;
}

Rect Union(const Rect& a, const Rect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

void AddArea(std::vector<Rect>& areas, Rect r, std::size_t limit) {
  if (r.Empty()) return;
  // An area merged with another can reach a third: merge until none overlaps.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < areas.size(); ++i) {
      if (!areas[i].Overlaps(r)) continue;
      r = Union(r, areas[i]);
      areas[i] = areas.back();
      areas.pop_back();
      merged = true;
      break;
    }
  }
  areas.push_back(r);
  if (areas.size() > limit) {
    Rect all;
    for (const Rect& a : areas) all = Union(all, a);
    areas.assign(1, all);
  }
}

void BlitOnto(Canvas& canvas, const Picture& picture, int x, int y, RasterOp op) {
  BlitOnto(canvas, picture, x, y, op, Rect{0, 0, canvas.Width, canvas.Height});
}

namespace {

// The part of a picture at (x, y) that lands on the canvas and in the clip, worked out in 64 bits.
Rect Landing(const Canvas& canvas, const Picture& picture, int x, int y, const Rect& clip) {
  const std::int64_t left = std::max<std::int64_t>({x, 0, clip.Left});
  const std::int64_t top = std::max<std::int64_t>({y, 0, clip.Top});
  const std::int64_t right = std::min<std::int64_t>({std::int64_t{x} + picture.Width, canvas.Width, clip.Right});
  const std::int64_t bottom = std::min<std::int64_t>({std::int64_t{y} + picture.Height, canvas.Height, clip.Bottom});
  if (left >= right || top >= bottom) return {};
  return Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
}

}  // namespace

void BlitOnto(Canvas& canvas, const Picture& picture, int x, int y, RasterOp op, const Rect& clip) {
  const Rect land = Landing(canvas, picture, x, y, clip);
  if (land.Empty()) return;
  const int x0 = land.Left, y0 = land.Top, x1 = land.Right, y1 = land.Bottom;

  switch (op) {
    case RasterOp::SrcCopy: return Combine<CopyOp>(canvas, picture, x0, y0, x1, y1, x, y);
    case RasterOp::SrcAnd: return Combine<AndOp>(canvas, picture, x0, y0, x1, y1, x, y);
    case RasterOp::SrcPaint: return Combine<OrOp>(canvas, picture, x0, y0, x1, y1, x, y);
  }
}

DrawingLayer::DrawingLayer(int width, int height) {
  canvas_.Width = width;  // its pixels come when it is first composed
  canvas_.Height = height;
}

bool DrawingLayer::LendCanvas(Pixel* pixels) {
  if (CanvasLent() && canvas_.Pixels.data() == pixels) return true;
  if (!Restorable()) return false;
  ReturnCanvas();  // memory lent before is not read again
  if (!canvasLost_) std::copy(canvas_.Pixels.begin(), canvas_.Pixels.end(), pixels);
  canvas_.Pixels.Lend(pixels, static_cast<std::size_t>(canvas_.Width) * canvas_.Height);
  return true;
}

void DrawingLayer::ReturnCanvas() {
  if (!CanvasLent()) return;
  canvas_.Pixels.Release();
  canvasLost_ = true;
  overpainted_.clear();  // whoever painted there paints again over the canvas composed afresh
}

void DrawingLayer::ResetArea(Canvas& target, const Rect& area) const {
  const Picture* background = background_.get();
  for (int y = area.Top; y < area.Bottom; ++y) {
    Pixel* row = target.Pixels.data() + static_cast<std::size_t>(y) * target.Width;
    int x = area.Left;
    if (background != nullptr && y < background->Height) {
      const int covered = std::min(area.Right, background->Width);
      if (covered > x) {
        background->ReadRow(y, x, covered, row + x);
        x = covered;
      }
    }
    std::fill(row + x, row + std::max(x, area.Right), fill_);
  }
}

void DrawingLayer::ApplyBlits(Canvas& target, const std::vector<PendingBlit>& blits, const Rect& clip) {
  for (std::size_t i = 0; i < blits.size(); ++i) {
    const PendingBlit& blit = blits[i];
    const Picture& picture = *blit.Picture;
    if (blit.Op == RasterOp::SrcAnd && i + 1 < blits.size()) {
      const PendingBlit& next = blits[i + 1];
      if (next.Op == RasterOp::SrcPaint && next.X == blit.X && next.Y == blit.Y &&
          next.Picture->Width == picture.Width && next.Picture->Height == picture.Height) {
        const Rect land = Landing(target, picture, blit.X, blit.Y, clip);
        for (int row = land.Top; row < land.Bottom; ++row) {
          Pixel* out = target.Pixels.data() + static_cast<std::size_t>(row) * target.Width + land.Left;
          MaskedRow(out - (land.Left - blit.X), picture, *next.Picture, row - blit.Y, land.Left - blit.X,
                    land.Right - blit.X);
        }
        ++i;
        continue;
      }
    }
    BlitOnto(target, picture, blit.X, blit.Y, blit.Op, clip);
  }
}

void DrawingLayer::Render(Canvas& target, const Rect& area) const {
  ResetArea(target, area);
  ApplyBlits(target, drawn_, area);
}

void DrawingLayer::Unpaint(Canvas& target, const Rect& area) const {
  for (const Rect& painted : overpainted_)
    if (const Rect cut = Intersection(painted, area); !cut.Empty()) Render(target, cut);
}

void DrawingLayer::UnpaintAll() {
  for (const Rect& painted : overpainted_) {
    Render(canvas_, painted);
    NoteArea(painted);  // what was painted there must be painted again
  }
  overpainted_.clear();
}

Rect DrawingLayer::EffectOf(const PictureRef& picture, RasterOp op) {
  for (const Effect& effect : effects_)
    if (effect.Picture == picture && effect.Op == op) return effect.Box;
  Rect box{0, 0, picture->Width, picture->Height};
  if (op != RasterOp::SrcCopy) {
    const Pixel neutral = op == RasterOp::SrcAnd ? 0xFFFFFF : 0;
    box = Rect{};
    std::vector<Pixel> row(static_cast<std::size_t>(picture->Width));
    for (int y = 0; y < picture->Height; ++y) {
      picture->ReadRow(y, 0, picture->Width, row.data());
      for (int x = 0; x < picture->Width; ++x)
        if ((row[x] & 0xFFFFFF) != neutral) box = Union(box, Rect{x, y, x + 1, y + 1});
    }
  }
  if (effects_.size() >= MaxEffects) effects_.clear();  // a bound for a game that draws many pictures
  effects_.push_back(Effect{picture, op, box});
  return box;
}

Rect DrawingLayer::AreaOf(const PendingBlit& blit) {
  const Rect box = EffectOf(blit.Picture, blit.Op);
  const Rect placed{static_cast<int>(std::clamp<std::int64_t>(std::int64_t{blit.X} + box.Left, 0, canvas_.Width)),
                    static_cast<int>(std::clamp<std::int64_t>(std::int64_t{blit.Y} + box.Top, 0, canvas_.Height)),
                    static_cast<int>(std::clamp<std::int64_t>(std::int64_t{blit.X} + box.Right, 0, canvas_.Width)),
                    static_cast<int>(std::clamp<std::int64_t>(std::int64_t{blit.Y} + box.Bottom, 0, canvas_.Height))};
  return placed.Empty() ? Rect{} : placed;
}

void DrawingLayer::SetBackground(PictureRef background) {
  background_ = std::move(background);
  pending_.clear();
  clearPending_ = true;
  wholeResetPending_ = true;
  ++version_;
}

void DrawingLayer::SetFillColour(Pixel colour) {
  if (colour == fill_) return;
  // Only the area the background leaves uncovered shows the fill. Blits still waiting are kept;
  // blits already applied to the canvas are lost with the old fill, as when a background is set.
  fill_ = colour;
  const bool canvasDrawn = !drawnKnown_ || !drawn_.empty();
  if (canvasDrawn && !clearPending_) pending_.clear();
  clearPending_ = true;
  wholeResetPending_ = true;
  ++version_;
}

void DrawingLayer::Clear() {
  if (pending_.empty() && (clearPending_ || (drawnKnown_ && drawn_.empty()))) return;  // the background alone
  pending_.clear();
  clearPending_ = true;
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
  const Rect whole{0, 0, canvas_.Width, canvas_.Height};
  if (canvasLost_) {  // the canvas is composed whole again first: the background with drawn_ over it
    if (canvas_.Pixels.empty()) canvas_.Pixels.resize(static_cast<std::size_t>(canvas_.Width) * canvas_.Height);
    if (clearPending_ || wholeResetPending_) {
      wholeResetPending_ = true;  // what drawn_ held goes anyway
    } else {
      Render(canvas_, whole);  // drawn_ is known: the canvas was restorable when it was lost
      NoteArea(whole);
    }
    overpainted_.clear();
    canvasLost_ = false;
  }
  // Blits about to be forgotten could not bring back the layer's pixels where it was painted
  // over: those come back first, while the blits are still known.
  const std::size_t kept = clearPending_ ? pending_.size() : drawn_.size() + pending_.size();
  if (!wholeResetPending_ && kept > MaxDrawn) UnpaintAll();
  if (wholeResetPending_ || (clearPending_ && !drawnKnown_)) {
    overpainted_.clear();
    ResetArea(canvas_, whole);
    ApplyBlits(canvas_, pending_, whole);
    NoteArea(whole);
    drawn_.swap(pending_);
  } else if (clearPending_) {
    // The canvas goes from the old blits to the new ones; pixels that no differing blit covers,
    // of either list, come out the same. Only the areas of those blits are painted again.
    std::vector<Rect>& differ = differ_;
    differ.clear();
    const std::size_t count = std::max(drawn_.size(), pending_.size());
    for (std::size_t i = 0; i < count; ++i) {
      const bool old = i < drawn_.size(), now = i < pending_.size();
      if (old && now && drawn_[i] == pending_[i]) continue;
      if (old) AddArea(differ, AreaOf(drawn_[i]));
      if (now) AddArea(differ, AreaOf(pending_[i]));
    }
    for (const Rect& area : differ) {  // painted whole again, whatever was painted over them
      ResetArea(canvas_, area);
      ApplyBlits(canvas_, pending_, area);
      NoteArea(area);
    }
    drawn_.swap(pending_);
  } else {
    ApplyBlits(canvas_, pending_, whole);
    for (const PendingBlit& blit : pending_) NoteArea(AreaOf(blit));
    if (drawnKnown_) drawn_.insert(drawn_.end(), pending_.begin(), pending_.end());
  }
  drawnKnown_ = drawnKnown_ || clearPending_ || wholeResetPending_;
  if (drawn_.size() > MaxDrawn) {
    // Past here the canvas could not be composed again: lent memory may go, so it moves into
    // memory of the layer's own.
    if (CanvasLent()) canvas_.Pixels.resize(canvas_.Pixels.size());
    drawn_.clear();
    drawnKnown_ = false;
  }
  pending_.clear();
  clearPending_ = false;
  wholeResetPending_ = false;
}

void DrawingLayer::TakeChangedAreas(std::vector<Rect>& areas) {
  areas.swap(changed_);
  changed_.clear();
}

const Canvas& DrawingLayer::Compose() {
  if (canvasLost_ || wholeResetPending_ || clearPending_ || !pending_.empty()) ApplyPending();
  return canvas_;
}

}  // namespace platform

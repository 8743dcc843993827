// SPDX-License-Identifier: GPL-2.0-or-later
// The window's picture: a background shown unscaled from the top-left corner, and above it a
// persistent drawing layer that raster-op blits combine with.
//
// Blits are recorded and applied only when the composed picture is asked for, so a headless run
// that never looks at the pixels does no pixel work at all; clearing drops what was recorded.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/Picture.h"

namespace platform {

// The raster operations of a blit, by their classic codes.
enum class RasterOp : std::uint32_t {
  SrcCopy = 0x00CC0020,   // result = source
  SrcAnd = 0x008800C6,    // result = layer AND source
  SrcPaint = 0x00EE0086,  // result = layer OR source
};

// A canvas's pixels, row by row from the top: in memory of the canvas's own, or in memory lent to
// it (a window's surface, which then shows the canvas with nothing copied); the lender keeps that
// memory for as long as the canvas uses it. A copy of the pixels is always in memory of its own.
class CanvasPixels {
 public:
  using value_type = Pixel;
  using iterator = Pixel*;
  using const_iterator = const Pixel*;

  CanvasPixels() = default;
  CanvasPixels(std::size_t count, Pixel fill) : own_(count, fill) {}
  CanvasPixels(const CanvasPixels& other) : own_(other.begin(), other.end()) {}
  CanvasPixels(CanvasPixels&& other) noexcept
      : own_(std::move(other.own_)), lent_(std::exchange(other.lent_, nullptr)), lentSize_(other.lentSize_) {}
  CanvasPixels& operator=(const CanvasPixels& other);
  CanvasPixels& operator=(CanvasPixels&& other) noexcept;

  Pixel* data() { return lent_ != nullptr ? lent_ : own_.data(); }
  const Pixel* data() const { return lent_ != nullptr ? lent_ : own_.data(); }
  std::size_t size() const { return lent_ != nullptr ? lentSize_ : own_.size(); }
  bool empty() const { return size() == 0; }
  Pixel* begin() { return data(); }
  Pixel* end() { return data() + size(); }
  const Pixel* begin() const { return data(); }
  const Pixel* end() const { return data() + size(); }
  Pixel& operator[](std::size_t i) { return data()[i]; }
  Pixel operator[](std::size_t i) const { return data()[i]; }
  friend bool operator==(const CanvasPixels& a, const CanvasPixels& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  // As a picture's pixels (a canvas holding a background, say).
  CanvasPixels& operator=(const std::vector<Pixel>& pixels);
  friend bool operator==(const CanvasPixels& a, const std::vector<Pixel>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

  // `count` pixels in memory of its own, those it had kept (lent ones copied), new ones 0.
  void resize(std::size_t count);
  // From now on the pixels are these `count` lent ones, as they are; memory of its own is freed.
  void Lend(Pixel* pixels, std::size_t count);
  bool Lent() const { return lent_ != nullptr; }
  // No pixels, and no memory held or lent.
  void Release();

 private:
  std::vector<Pixel> own_;
  Pixel* lent_ = nullptr;
  std::size_t lentSize_ = 0;
};

struct Canvas {
  int Width = 0;
  int Height = 0;
  CanvasPixels Pixels;

  Canvas() = default;
  Canvas(int width, int height, Pixel fill = 0);
  Pixel At(int x, int y) const { return Pixels[Index(x, y)]; }
  Pixel& At(int x, int y) { return Pixels[Index(x, y)]; }
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x);
  }
};

// A rectangle of pixels: columns [Left, Right), rows [Top, Bottom).
struct Rect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Empty() const { return Left >= Right || Top >= Bottom; }
  bool Overlaps(const Rect& o) const {
    return !Empty() && !o.Empty() && Left < o.Right && o.Left < Right && Top < o.Bottom && o.Top < Bottom;
  }
  bool operator==(const Rect&) const = default;
};

// The part of `r` inside `clip`; the smallest rectangle holding both.
Rect Intersection(const Rect& r, const Rect& clip);
Rect Union(const Rect& a, const Rect& b);

// Adds `r` to a list of changed areas: areas it overlaps are merged with it into one, and past
// `limit` areas the list becomes the one area holding them all.
void AddArea(std::vector<Rect>& areas, Rect r, std::size_t limit = 16);

// The device pixel that a float position lands on: the whole number below it (77.5 -> 77).
int PixelFromPosition(float v);

// Combines the whole picture with the canvas at (x, y); what falls outside the canvas, or outside
// `clip` when one is given, is left alone.
void BlitOnto(Canvas& canvas, const Picture& picture, int x, int y, RasterOp op);
void BlitOnto(Canvas& canvas, const Picture& picture, int x, int y, RasterOp op, const Rect& clip);

class DrawingLayer {
 public:
  DrawingLayer(int width, int height);

  // Sets the background and erases the layer. A null picture leaves the fill colour showing.
  void SetBackground(PictureRef background);
  const PictureRef& Background() const { return background_; }
  void SetFillColour(Pixel colour);  // where no background covers the area

  void Clear();  // erases the layer: the background shows again
  void Blit(PictureRef picture, float x, float y, RasterOp op = RasterOp::SrcCopy);

  // Background and layer as they stand, with every recorded blit applied.
  const Canvas& Compose();

  // The areas of the composed picture whose pixels changed since the last call (none when
  // nothing did). A backend uses them to repaint only those areas.
  void TakeChangedAreas(std::vector<Rect>& areas);

  // Grows on every change (the tests read it; a backend repaints by TakeChangedAreas).
  std::uint64_t Version() const { return version_; }

  // A form may paint its widgets straight onto the composed canvas, so that the window keeps
  // one picture rather than two. The layer keeps the areas painted over: their pixels are not its
  // own (blits may have combined with the widgets there too) until Unpaint works them out again
  // from the background and the blits. It can do so only while it knows every blit since its
  // last reset; before it forgets them it puts its own pixels back there, and a form composes
  // into a canvas of its own while it cannot be painted over.
  bool CanBePaintedOver() const { return drawnKnown_ && pending_.empty() && !clearPending_ && !wholeResetPending_; }
  Canvas& CanvasToPaintOver() { return canvas_; }
  void PaintedOver(const Rect& area) { AddArea(overpainted_, area); }
  void ForgetPaintedOver() { overpainted_.clear(); }  // for a form that notes its widgets afresh
  // The layer's own pixels, where it was painted over, within `area` of `target` (its canvas,
  // or a copy of it).
  void Unpaint(Canvas& target, const Rect& area) const;

  // The canvas is made when the layer is first composed, in memory of its own, unless a backend
  // lends it memory to compose in first (a window's surface, which then shows the layer's pixels
  // with nothing copied): Width x Height pixels, rows Width apart, which the layer composes in
  // until ReturnCanvas. What the layer holds of its own goes there as it is (a canvas not composed
  // yet is composed there whole) and its own memory is freed. The layer takes the loan only while
  // it could compose its canvas again from what it knows (false when not), and moves its canvas
  // back into memory of its own before it forgets what that takes; so the lender may take the
  // memory back at any time, whatever it holds by then.
  bool LendCanvas(Pixel* pixels);
  bool CanvasLent() const { return canvas_.Pixels.Lent(); }
  // The lent memory is the layer's no more (its window goes, or the surface was made anew): the
  // layer reads none of it again, and composes its canvas afresh, whole, when next composed.
  void ReturnCanvas();

 private:
  struct PendingBlit {
    PictureRef Picture;
    int X;
    int Y;
    RasterOp Op;
    bool operator==(const PendingBlit& o) const { return Picture == o.Picture && X == o.X && Y == o.Y && Op == o.Op; }
  };
  void ApplyPending();
  void ResetArea(Canvas& target, const Rect& area) const;  // the fill colour with the background over it
  void Render(Canvas& target, const Rect& area) const;     // the reset area with drawn_ over it
  // BlitOnto each of `blits` in turn; a mask (SrcAnd) with a picture of its size after it at the
  // same place (SrcPaint), as the game draws a sprite, is combined with it in one pass.
  static void ApplyBlits(Canvas& target, const std::vector<PendingBlit>& blits, const Rect& clip);
  void UnpaintAll();  // every area painted over gets the layer's own pixels again
  Rect AreaOf(const PendingBlit& blit);
  // The part of a picture that changes anything under a raster op: where a mask (SrcAnd) is not
  // white, where a sprite (SrcPaint) is not black; all of it for a copy. Worked out once per
  // picture and op; the pictures are held so that an address is never another picture's.
  struct Effect {
    PictureRef Picture;
    RasterOp Op;
    Rect Box;
  };
  std::vector<Effect> effects_;
  Rect EffectOf(const PictureRef& picture, RasterOp op);
  void NoteArea(const Rect& area) { AddArea(changed_, area); }

  bool Restorable() const { return drawnKnown_ || clearPending_; }  // the canvas can be composed whole again

  Canvas canvas_;
  bool canvasLost_ = true;  // the canvas holds nothing yet (none made, or its lent memory went)
  PictureRef background_;
  Pixel fill_ = 0;

  // The canvas is the background with `drawn_` applied in order, unless more blits went on it
  // since its last reset than are kept (drawnKnown_ false). A clear followed by much the same
  // blits (a frame of the match) then repaints only where the two lists differ.
  static constexpr std::size_t MaxDrawn = 32;
  std::vector<PendingBlit> drawn_;
  bool drawnKnown_ = true;
  bool wholeResetPending_ = true;  // the background or fill changed: reset everything
  bool clearPending_ = false;      // the blits waiting replace drawn_ rather than add to it
  std::vector<PendingBlit> pending_;
  std::vector<Rect> changed_;      // areas changed since TakeChangedAreas
  std::vector<Rect> differ_;       // where a frame's blits differ from the last one's (kept for its storage)
  std::vector<Rect> overpainted_;  // where a form painted over the canvas; only while drawnKnown_
  std::uint64_t version_ = 1;
};

}  // namespace platform

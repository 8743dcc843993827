// The window's picture: a background shown unscaled from the top-left corner, and above it a
// persistent drawing layer that raster-op blits combine with.
//
// Blits are recorded and applied only when the composed picture is asked for, so a headless run
// that never looks at the pixels does no pixel work at all; clearing drops what was recorded.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Picture.h"

namespace platform {

// The raster operations of a blit, by their classic codes.
enum class RasterOp : std::uint32_t {
  SrcCopy = 0x00CC0020,   // result = source
  SrcAnd = 0x008800C6,    // result = layer AND source
  SrcPaint = 0x00EE0086,  // result = layer OR source
};

struct Canvas {
  int Width = 0;
  int Height = 0;
  std::vector<Pixel> Pixels;

  Canvas() = default;
  Canvas(int width, int height, Pixel fill = 0);
  Pixel At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
  Pixel& At(int x, int y) { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// Widens the rows [top, bottom) to take in [addTop, addBottom); an empty range (top == bottom)
// becomes the one added.
void WidenRows(int& top, int& bottom, int addTop, int addBottom);

// The device pixel that a float position lands on: the whole number below it (77.5 -> 77).
int PixelFromPosition(float v);

// Combines the whole picture with the canvas at (x, y); what falls outside the canvas is clipped.
void BlitOnto(Canvas& canvas, const Picture& picture, int x, int y, RasterOp op);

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

  // The rows [top, bottom) of the composed picture that may have changed since the last call
  // (top == bottom when none did). A backend uses it to repaint only that band.
  void TakeChangedRows(int& top, int& bottom);

  // Grows on every change; a backend compares it to know when to repaint.
  std::uint64_t Version() const { return version_; }

 private:
  struct PendingBlit {
    PictureRef Picture;
    int X;
    int Y;
    RasterOp Op;
  };
  void ApplyPending();
  void RebuildBase();

  // Where blits have changed the canvas since it was last reset, so that a reset copies back only
  // those areas; past MaxDrawnAreas the whole canvas is reset.
  struct DrawnArea {
    int Left, Top, Right, Bottom;
  };
  static constexpr std::size_t MaxDrawnAreas = 32;
  std::vector<DrawnArea> drawn_;
  bool wholeResetPending_ = true;  // the background or fill changed: reset everything
  int changedTop_ = 0;             // rows touched since TakeChangedRows, as [top, bottom)
  int changedBottom_ = 0;
  void NoteRows(int top, int bottom);

  Canvas canvas_;
  Canvas base_;  // the fill colour with the background over it: what Clear() goes back to
  PictureRef background_;
  Pixel fill_ = 0;
  bool resetPending_ = true;  // the canvas must first be reset to the background
  bool canvasDrawn_ = false;  // blits have been applied to the canvas since its last reset
  std::vector<PendingBlit> pending_;
  std::uint64_t version_ = 1;
};

}  // namespace platform

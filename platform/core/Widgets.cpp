// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/Widgets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace platform {

namespace {

// A rectangle of pixels, right and bottom exclusive.
struct Area {
  std::int64_t X0, Y0, X1, Y1;
  bool Empty() const { return X0 >= X1 || Y0 >= Y1; }
  Area Cut(const Area& o) const {
    return {std::max(X0, o.X0), std::max(Y0, o.Y0), std::min(X1, o.X1), std::min(Y1, o.Y1)};
  }
};

Area BoxOf(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) { return {x, y, x + w, y + h}; }
Area Whole(const Canvas& c) { return {0, 0, c.Width, c.Height}; }

std::uint8_t Mix(std::uint32_t over, std::uint32_t under, std::uint32_t alpha) {
  return static_cast<std::uint8_t>((over * alpha + under * (255 - alpha) + 127) / 255);
}

// `colour` laid over the pixel with the given coverage (0..255).
void Blend(Pixel& p, Pixel colour, std::uint32_t coverage) {
  if (coverage == 0) return;
  if (coverage >= 255) {
    p = colour;
    return;
  }
  const std::uint8_t r = Mix(colour >> 16 & 0xFF, p >> 16 & 0xFF, coverage);
  const std::uint8_t g = Mix(colour >> 8 & 0xFF, p >> 8 & 0xFF, coverage);
  const std::uint8_t b = Mix(colour & 0xFF, p & 0xFF, coverage);
  p = (Pixel{r} << 16) | (Pixel{g} << 8) | Pixel{b};
}

void FillArea(Canvas& canvas, Area area, Pixel colour) {
  area = area.Cut(Whole(canvas));
  if (area.Empty()) return;
  for (std::int64_t y = area.Y0; y < area.Y1; ++y) {
    Pixel* row = canvas.Pixels.data() + y * canvas.Width;
    std::fill(row + area.X0, row + area.X1, colour);
  }
}

// Text in `colour` with its top-left corner at (x, y), only inside `clip`.
void DrawText(Canvas& canvas, const TextBitmap& text, std::int64_t x, std::int64_t y, Pixel colour, Area clip) {
  const Area area = BoxOf(x, y, text.Width, text.Height).Cut(clip).Cut(Whole(canvas));
  if (area.Empty()) return;
  for (std::int64_t py = area.Y0; py < area.Y1; ++py) {
    Pixel* row = canvas.Pixels.data() + py * canvas.Width;
    const std::uint8_t* cover = text.Coverage.data() + (py - y) * text.Width + (area.X0 - x);
    for (std::int64_t px = area.X0; px < area.X1; ++px) Blend(row[px], colour, cover[px - area.X0]);
  }
}

std::uint32_t CoverageOf(double amount) {
  if (amount <= 0) return 0;
  if (amount >= 1) return 255;
  return static_cast<std::uint32_t>(std::lround(amount * 255));
}

// Folds values into one fingerprint.
struct LookHash {
  std::uint64_t Value = 0x9E3779B97F4A7C15ull;
  LookHash& Add(std::uint64_t v) {
    Value ^= v + 0x9E3779B97F4A7C15ull + (Value << 6) + (Value >> 2);
    return *this;
  }
  LookHash& Add(const std::string& s) { return Add(std::hash<std::string>{}(s)); }
  LookHash& Add(const FontSpec& f) {
    std::uint64_t points;
    std::memcpy(&points, &f.Points, sizeof points);
    return Add(f.Face).Add(points).Add((f.Bold ? 1u : 0u) | (f.Italic ? 2u : 0u));
  }
  LookHash& Add(Colour c) { return Add(std::uint64_t{c.ToPixel()}); }
};

Colour Lighter(Colour c) {
  return {static_cast<std::uint8_t>(c.R + (255 - c.R) / 2), static_cast<std::uint8_t>(c.G + (255 - c.G) / 2),
          static_cast<std::uint8_t>(c.B + (255 - c.B) / 2)};
}
Colour Darker(Colour c) {
  return {static_cast<std::uint8_t>(c.R / 2), static_cast<std::uint8_t>(c.G / 2), static_cast<std::uint8_t>(c.B / 2)};
}

// A frame one pixel wide along the inside of `box`: top and left in one colour, bottom and right
// in another.
void Frame(Canvas& canvas, Area box, Pixel topLeft, Pixel bottomRight) {
  if (box.Empty()) return;
  FillArea(canvas, {box.X0, box.Y0, box.X1, box.Y0 + 1}, topLeft);
  FillArea(canvas, {box.X0, box.Y0, box.X0 + 1, box.Y1}, topLeft);
  FillArea(canvas, {box.X0, box.Y1 - 1, box.X1, box.Y1}, bottomRight);
  FillArea(canvas, {box.X1 - 1, box.Y0 + 1, box.X1, box.Y1}, bottomRight);
}

Area Inset(Area a, std::int64_t by) { return {a.X0 + by, a.Y0 + by, a.X1 - by, a.Y1 - by}; }

}  // namespace

// ---- Label ----

void Label::SetCaption(std::string caption) {
  const bool differs = caption != caption_;
  if (differs) caption_ = std::move(caption);
  // Measured again for the same caption only when the label was made AutoSize or given another
  // font since it was last measured; the tick sets the same captions a hundred times a second.
  if (AutoSize) {
    const std::uint64_t look = Look();
    if (differs || look != measuredLook_) {
      const auto text = RenderText(Font, caption_);
      Width = text->Width;
      Height = text->Height;
      measuredLook_ = look;
    }
  }
  if (differs) Changed();
}

void Label::Paint(Canvas& canvas) const {
  if (caption_.empty()) return;
  const auto text = RenderText(Font, caption_);
  // A label of fixed size cuts its caption off at its box.
  const Area clip = AutoSize ? BoxOf(Left, Top, text->Width, text->Height) : BoxOf(Left, Top, Width, Height);
  DrawText(canvas, *text, Left, Top, ForeColour.ToPixel(), clip);
}

std::uint64_t Label::Look() const { return LookHash{}.Add(ForeColour).Add(Font).Add(AutoSize ? 1 : 0).Value; }

// ---- Shape ----

void Shape::Paint(Canvas& canvas) const {
  if (BorderWidth <= 0 || Width <= 0 || Height <= 0) return;
  const Pixel colour = BorderColour.ToPixel();
  const Area box = BoxOf(Left, Top, Width, Height);

  if (ShapeKind == Kind::Rectangle) {
    const std::int64_t b = BorderWidth;
    if (2 * b >= Width || 2 * b >= Height) {
      FillArea(canvas, box, colour);
      return;
    }
    FillArea(canvas, {box.X0, box.Y0, box.X1, box.Y0 + b}, colour);
    FillArea(canvas, {box.X0, box.Y1 - b, box.X1, box.Y1}, colour);
    FillArea(canvas, {box.X0, box.Y0 + b, box.X0 + b, box.Y1 - b}, colour);
    FillArea(canvas, {box.X1 - b, box.Y0 + b, box.X1, box.Y1 - b}, colour);
    return;
  }

  // The circle: diameter the smaller side, centred in the box, the ring inside its edge. Each
  // pixel is covered by how far its centre lies inside the outer edge and outside the inner one.
  const double radius = std::min(Width, Height) / 2.0;
  const double inner = radius - BorderWidth;
  const double cx = Left + Width / 2.0;
  const double cy = Top + Height / 2.0;
  const Area area =
      Area{static_cast<std::int64_t>(std::floor(cx - radius)), static_cast<std::int64_t>(std::floor(cy - radius)),
           static_cast<std::int64_t>(std::ceil(cx + radius)), static_cast<std::int64_t>(std::ceil(cy + radius))}
          .Cut(box)
          .Cut(Whole(canvas));
  if (area.Empty()) return;
  for (std::int64_t y = area.Y0; y < area.Y1; ++y) {
    Pixel* row = canvas.Pixels.data() + y * canvas.Width;
    const double dy = static_cast<double>(y) + 0.5 - cy;
    for (std::int64_t x = area.X0; x < area.X1; ++x) {
      const double dx = static_cast<double>(x) + 0.5 - cx;
      const double d = std::sqrt(dx * dx + dy * dy);
      const double cover = std::min(radius - d + 0.5, d - inner + 0.5);
      Blend(row[x], colour, CoverageOf(cover));
    }
  }
}

std::uint64_t Shape::Look() const {
  return LookHash{}
      .Add(ShapeKind == Kind::Circle ? 1 : 2)
      .Add(static_cast<std::uint64_t>(BorderWidth))
      .Add(BorderColour)
      .Value;
}

// ---- Line ----

void Line::Paint(Canvas& canvas) const {
  if (BorderWidth <= 0) return;
  const Pixel colour = BorderColour.ToPixel();
  const double half = BorderWidth / 2.0;
  // The pen runs through pixel centres; an even width lies half a pixel up and to the left, so
  // a level or upright line covers exactly BorderWidth whole pixels across.
  const double shift = BorderWidth % 2 == 0 ? 0.0 : 0.5;
  const double ax = X1 + shift, ay = Y1 + shift, bx = X2 + shift, by = Y2 + shift;
  const double ex = bx - ax, ey = by - ay;
  const double length2 = ex * ex + ey * ey;

  const Area area = Area{static_cast<std::int64_t>(std::floor(std::min(ax, bx) - half - 1)),
                         static_cast<std::int64_t>(std::floor(std::min(ay, by) - half - 1)),
                         static_cast<std::int64_t>(std::ceil(std::max(ax, bx) + half + 1)),
                         static_cast<std::int64_t>(std::ceil(std::max(ay, by) + half + 1))}
                        .Cut(Whole(canvas));
  if (area.Empty()) return;
  for (std::int64_t y = area.Y0; y < area.Y1; ++y) {
    Pixel* row = canvas.Pixels.data() + y * canvas.Width;
    const double py = static_cast<double>(y) + 0.5;
    for (std::int64_t x = area.X0; x < area.X1; ++x) {
      const double px = static_cast<double>(x) + 0.5;
      // Distance from the pixel centre to the segment (round ends, as a wide pen draws).
      double t = length2 > 0 ? ((px - ax) * ex + (py - ay) * ey) / length2 : 0.0;
      t = std::clamp(t, 0.0, 1.0);
      const double qx = ax + t * ex - px, qy = ay + t * ey - py;
      const double d = std::sqrt(qx * qx + qy * qy);
      Blend(row[x], colour, CoverageOf(half - d + 0.5));
    }
  }
}

std::uint64_t Line::Look() const {
  return LookHash{}
      .Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(X1)) << 32 | static_cast<std::uint32_t>(Y1))
      .Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(X2)) << 32 | static_cast<std::uint32_t>(Y2))
      .Add(static_cast<std::uint64_t>(BorderWidth))
      .Add(BorderColour)
      .Value;
}

Rect Line::PaintedBox() const {
  const int reach = BorderWidth + 1;
  return Union(Widget::PaintedBox(), Rect{std::min(X1, X2) - reach, std::min(Y1, Y2) - reach, std::max(X1, X2) + reach,
                                          std::max(Y1, Y2) + reach});
}

// ---- ImageWidget ----

void ImageWidget::SetPicture(PictureRef picture) {
  picture_ = std::move(picture);
  if (AutoSize && picture_) {
    Width = picture_->Width;
    Height = picture_->Height;
  }
  Changed();
}

Rect ImageWidget::PaintedBox() const {
  Rect box = Widget::PaintedBox();
  if (picture_) {
    box.Right = std::max(box.Right, Left + picture_->Width);
    box.Bottom = std::max(box.Bottom, Top + picture_->Height);
  }
  return box;
}

void ImageWidget::Paint(Canvas& canvas) const {
  if (!picture_) return;
  // Unscaled from the top-left corner; a box smaller than the picture cuts it off.
  const Rect box = AutoSize ? Rect{0, 0, canvas.Width, canvas.Height} : Rect{Left, Top, Left + Width, Top + Height};
  BlitOnto(canvas, *picture_, Left, Top, RasterOp::SrcCopy, box);
}

// ---- Shade ----

void Shade::Paint(Canvas& canvas) const {
  const Area area = BoxOf(Left, Top, Width, Height).Cut(Whole(canvas));
  if (area.Empty() || Opacity == 0) return;
  const std::uint32_t a = Opacity, keep = 255 - a;
  const std::uint32_t r = ShadeColour.R * a + 127, g = ShadeColour.G * a + 127, b = ShadeColour.B * a + 127;
  for (std::int64_t y = area.Y0; y < area.Y1; ++y) {
    Pixel* row = canvas.Pixels.data() + y * canvas.Width;
    for (std::int64_t x = area.X0; x < area.X1; ++x) {
      const Pixel p = row[x];
      row[x] = ((p >> 16 & 0xFF) * keep + r) / 255 << 16 | ((p >> 8 & 0xFF) * keep + g) / 255 << 8 |
               ((p & 0xFF) * keep + b) / 255;
    }
  }
}

std::uint64_t Shade::Look() const { return LookHash{}.Add(ShadeColour).Add(Opacity).Value; }

// ---- Button ----

void Button::Paint(Canvas& canvas) const {
  if (Width <= 0 || Height <= 0) return;
  const Pixel black = 0x000000, white = 0xFFFFFF;
  const Pixel light = Lighter(BackColour).ToPixel(), dark = Darker(BackColour).ToPixel();
  Area box = BoxOf(Left, Top, Width, Height);
  FillArea(canvas, box, BackColour.ToPixel());

  // The default button carries a black frame around its bevel.
  if (Default) {
    Frame(canvas, box, black, black);
    box = Inset(box, 1);
  }
  if (Pressed) {  // pushed in: a flat dark frame, the caption one pixel down and to the right
    Frame(canvas, box, dark, dark);
  } else {  // raised: lit from the top left
    Frame(canvas, box, white, black);
    Frame(canvas, Inset(box, 1), light, dark);
  }
  const Area inside = Inset(box, 2);

  // The button holds the focus (it is the only control of its dialog that can): a dotted
  // rectangle inside the bevel.
  if (Default) {
    const Area focus = Inset(inside, 1);
    if (!focus.Empty()) {
      const Area clip = focus.Cut(Whole(canvas));
      for (std::int64_t x = focus.X0; x < focus.X1; x += 2) {
        for (std::int64_t y : {focus.Y0, focus.Y1 - 1}) {
          if (x >= clip.X0 && x < clip.X1 && y >= clip.Y0 && y < clip.Y1) canvas.At(int(x), int(y)) = black;
        }
      }
      for (std::int64_t y = focus.Y0; y < focus.Y1; y += 2) {
        for (std::int64_t x : {focus.X0, focus.X1 - 1}) {
          if (x >= clip.X0 && x < clip.X1 && y >= clip.Y0 && y < clip.Y1) canvas.At(int(x), int(y)) = black;
        }
      }
    }
  }

  if (!Caption.empty()) {
    const auto text = RenderText(Font, Caption);
    const std::int64_t shift = Pressed ? 1 : 0;
    const std::int64_t x = Left + (Width - text->Width) / 2 + shift;
    const std::int64_t y = Top + (Height - text->Height) / 2 + shift;
    DrawText(canvas, *text, x, y, black, inside);
  }
}

std::uint64_t Button::Look() const {
  return LookHash{}
      .Add(Caption)
      .Add(BackColour)
      .Add(Font)
      .Add((Default ? 1u : 0u) | (Cancel ? 2u : 0u) | (Pressed ? 4u : 0u))
      .Value;
}

// ---- TextBox ----

void TextBox::SetText(const std::string& text) {
  text_.clear();
  Type(text);
  Changed();
}

void TextBox::Type(const std::string& typed) {
  const std::size_t before = text_.size();
  for (const char c : typed) {
    if (c >= 0x21 && c <= 0x7E && text_.size() < MaxLength) text_ += c;
  }
  if (text_.size() != before) Changed();
}

void TextBox::Erase() {
  if (text_.empty()) return;
  text_.pop_back();
  Changed();
}

void TextBox::Paint(Canvas& canvas) const {
  if (Width <= 0 || Height <= 0) return;
  const Area box = BoxOf(Left, Top, Width, Height);
  FillArea(canvas, box, BackColour.ToPixel());
  Frame(canvas, box, 0x808080, 0xFFFFFF);  // sunken: shaded at the top left
  Frame(canvas, Inset(box, 1), 0x000000, 0xC0C0C0);
  const Area inside = Inset(box, 2);
  // The end of a text longer than the field shows, as the caret is there.
  std::int64_t x = Left + 4;
  std::int64_t caretX = x;
  if (!text_.empty()) {
    const auto text = RenderText(Font, text_);
    const std::int64_t room = Width - 10;
    if (text->Width > room) x -= text->Width - room;
    DrawText(canvas, *text, x, Top + (Height - text->Height) / 2, ForeColour.ToPixel(), inside);
    caretX = x + text->Width + 1;
  }
  FillArea(canvas, Area{caretX, Top + 4, caretX + 1, Top + Height - 4}.Cut(inside), ForeColour.ToPixel());
}

std::uint64_t TextBox::Look() const { return LookHash{}.Add(ForeColour).Add(BackColour).Add(Font).Add(text_).Value; }

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
// The widgets a form carries. Each is painted above the form's background and drawing layer, in
// the order the form holds them, and only while its Visible flag is set.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/DrawingLayer.h"
#include "platform/Picture.h"
#include "platform/Text.h"

namespace platform {

struct Colour {
  std::uint8_t R = 0, G = 0, B = 0;
  constexpr Pixel ToPixel() const { return (Pixel{R} << 16) | (Pixel{G} << 8) | Pixel{B}; }
};

class Widget {
 public:
  virtual ~Widget() = default;
  std::string Name;  // "OnePlayerLabel", "ControlImage(2)" ...
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool Visible = true;

  bool Contains(int x, int y) const { return x >= Left && x < Left + Width && y >= Top && y < Top + Height; }
  virtual void Paint(Canvas& canvas) const = 0;
  // The pixels Paint may change: the box, and more for a widget that paints past it.
  virtual Rect PaintedBox() const { return {Left, Top, Left + Width, Top + Height}; }
  // Whether mouse events reach this widget (image hot spots and buttons do).
  virtual bool TakesMouse() const { return false; }

  // Grows when something other than the public fields changes what the widget paints (a new
  // caption, a new picture); the form compares it to know what to paint again.
  std::uint64_t Revision() const { return revision_; }

  // A fingerprint of the public fields beyond the box that shape what the widget paints (colours,
  // font, border, a button's Pressed); the form compares it too.
  virtual std::uint64_t Look() const { return 0; }

 protected:
  void Changed() { ++revision_; }

 private:
  std::uint64_t revision_ = 0;
};

// Transparent, left-aligned text. With AutoSize the box takes the size of the caption.
class Label : public Widget {
 public:
  Colour ForeColour;
  FontSpec Font;
  bool AutoSize = false;

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);  // re-measures when AutoSize
  void Paint(Canvas& canvas) const override;
  std::uint64_t Look() const override;

 private:
  std::string caption_;
  std::uint64_t measuredLook_ = 0;  // Look() when the caption was last measured; 0 for never
};

// A circle or rectangle outline. A circle is a true circle whose diameter is the smaller side of
// the box, centred in it; the border lies inside that circle.
class Shape : public Widget {
 public:
  enum class Kind { Circle, Rectangle };
  Kind ShapeKind = Kind::Rectangle;
  int BorderWidth = 1;
  Colour BorderColour;
  void Paint(Canvas& canvas) const override;
  std::uint64_t Look() const override;
};

// A straight line of the given width from (X1, Y1) to (X2, Y2).
class Line : public Widget {
 public:
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int BorderWidth = 1;
  Colour BorderColour;
  void Paint(Canvas& canvas) const override;
  Rect PaintedBox() const override;  // the band its width reaches, too
  std::uint64_t Look() const override;
};

// An image: without a picture it shows nothing (a hot spot); with AutoSize it takes the size of
// the picture put into it. Click and MouseMove carry its Index.
class ImageWidget : public Widget {
 public:
  int Index = 0;
  bool AutoSize = false;
  std::function<void(int index)> OnClick;
  std::function<void(int index)> OnMouseMove;

  const PictureRef& Picture() const { return picture_; }
  void SetPicture(PictureRef picture);
  void Paint(Canvas& canvas) const override;
  Rect PaintedBox() const override;  // whatever its picture covers, too
  std::uint64_t Look() const override { return AutoSize ? 1 : 0; }
  bool TakesMouse() const override { return true; }

 private:
  PictureRef picture_;
};

// A veil over what lies under its box: ShadeColour laid over it at Opacity (0 none, 255 all of
// it), which dims the picture under a dark colour. It takes the mouse only while it has a Click
// handler (then a click anywhere on it raises it, as on an image without a picture), else the
// pointer reaches what lies under it.
class Shade : public ImageWidget {
 public:
  Colour ShadeColour;
  std::uint8_t Opacity = 128;
  void Paint(Canvas& canvas) const override;
  // NOLINTNEXTLINE(bugprone-parent-virtual-call): a veil paints its box alone, not an image's reach
  Rect PaintedBox() const override { return Widget::PaintedBox(); }
  std::uint64_t Look() const override;
  bool TakesMouse() const override { return static_cast<bool>(OnClick); }
};

// A command button in the graphical style, so its colour shows. Enter presses the default button
// of a form and Escape its cancel button, as a click does.
class Button : public Widget {
 public:
  std::string Caption;
  Colour BackColour{128, 128, 128};
  FontSpec Font;
  bool Default = false;
  bool Cancel = false;
  bool Pressed = false;  // drawn sunken while the mouse holds it
  std::function<void()> OnClick;

  void Click() const {
    if (OnClick) OnClick();
  }
  void Paint(Canvas& canvas) const override;
  bool TakesMouse() const override { return true; }
  std::uint64_t Look() const override;
};

// A field of one line of text that the keyboard types into (an address): the form's typed text
// goes to it, Backspace takes its last character away. It takes printable ASCII alone, up to
// MaxLength characters; a caret stands after the text.
class TextBox : public Widget {
 public:
  Colour ForeColour{0, 0, 0};
  Colour BackColour{255, 255, 255};
  FontSpec Font;
  std::size_t MaxLength = 64;

  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  // What the keyboard typed (UTF-8): the printable ASCII characters of it, while there is room.
  void Type(const std::string& typed);
  void Erase();
  void Paint(Canvas& canvas) const override;
  std::uint64_t Look() const override;

 private:
  std::string text_;
};

}  // namespace platform

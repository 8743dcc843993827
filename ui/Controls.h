// SPDX-License-Identifier: GPL-2.0-or-later
// Small helpers that place the controls of the game's windows as their tables give them.
#pragma once

#include <string>

#include "platform/Form.h"
#include "ui/Layout.h"

namespace ui {

// Builds the controls of a window in one call each, from plain numbers or from the layout table's
// boxes, fonts and colours. Place adds a widget to the form and sets its bounds; AddLabel and
// AddOutline start from it and then set what their kind needs. The overloads taking layout types
// convert and forward, so the work is done once. Each call returns a reference to the widget in
// the form, which callers can go on adjusting.
inline platform::FontSpec TimesFont(double points, bool bold, bool italic) {
  platform::FontSpec font;
  font.Face = layout::FontFace;
  font.Points = points;
  font.Bold = bold;
  font.Italic = italic;
  return font;
}

inline platform::FontSpec TimesFont(const layout::Font& font) { return TimesFont(font.Points, font.Bold, font.Italic); }
inline platform::Colour ColourOf(layout::Rgb rgb) { return {rgb.R, rgb.G, rgb.B}; }

// No argument tells W, so the caller names it, as in Place<platform::Line>(...). The name becomes
// the widget's own name in the form.
template <class W>
W& Place(platform::Form& form, const std::string& name, int left, int top, int width, int height) {
  W& widget = form.Add<W>(name);
  widget.Left = left;
  widget.Top = top;
  widget.Width = width;
  widget.Height = height;
  return widget;
}

inline platform::Label& AddLabel(platform::Form& form, const std::string& name, int left, int top, int width,
                                 int height, const std::string& caption, platform::Colour colour,
                                 const platform::FontSpec& font, bool autoSize) {
  auto& label = Place<platform::Label>(form, name, left, top, width, height);
  label.ForeColour = colour;
  label.Font = font;
  label.AutoSize = autoSize;
  // Comes after the font and AutoSize: an auto-sized label is measured from its caption, so
  // callers may pass 0 for width and height.
  label.SetCaption(caption);
  return label;
}

inline platform::Shape& AddOutline(platform::Form& form, const std::string& name, platform::Shape::Kind kind, int left,
                                   int top, int width, int height, int borderWidth, platform::Colour colour) {
  auto& shape = Place<platform::Shape>(form, name, left, top, width, height);
  shape.ShapeKind = kind;
  shape.BorderWidth = borderWidth;
  shape.BorderColour = colour;
  return shape;
}

// The same, placed by a box of the layout table.
template <class W>
W& Place(platform::Form& form, const std::string& name, const layout::Box& box) {
  // Needs W spelled out too; the argument count then picks the overload with four numbers.
  return Place<W>(form, name, box.Left, box.Top, box.Width, box.Height);
}

inline platform::Label& AddLabel(platform::Form& form, const std::string& name, const layout::Box& box,
                                 const std::string& caption, layout::Rgb colour, const layout::Font& font,
                                 bool autoSize) {
  return AddLabel(form, name, box.Left, box.Top, box.Width, box.Height, caption, ColourOf(colour), TimesFont(font),
                  autoSize);
}

inline platform::Shape& AddOutline(platform::Form& form, const std::string& name, platform::Shape::Kind kind,
                                   const layout::Box& box, int borderWidth, layout::Rgb colour) {
  return AddOutline(form, name, kind, box.Left, box.Top, box.Width, box.Height, borderWidth, ColourOf(colour));
}

}  // namespace ui

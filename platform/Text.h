// SPDX-License-Identifier: GPL-2.0-or-later
// Captions: fonts found by their file names (through fontconfig when they are elsewhere), rendered
// with FreeType into coverage bitmaps.
// Works without a display, so headless pictures show the same text as the window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct FontSpec {
  std::string Face = "Times New Roman";  // resolved to an installed metric-compatible face
  double Points = 8.25;                  // at 96 pixels per inch: 18 pt is 24 pixels
  bool Bold = false;
  bool Italic = false;
};

// A caption rendered once: one coverage value (0..255) per pixel, row by row, the baseline one
// ascent below the top.
struct TextBitmap {
  int Width = 0;   // 0 for a caption with nothing to show
  int Height = 0;  // the font's line height (more only where a glyph reaches past the line)
  std::vector<std::uint8_t> Coverage;
};

// Renders UTF-8 text; a byte that is not well-formed UTF-8 shows as U+FFFD. Results are cached by
// font and text. A face that cannot be found or opened raises a DataFile failure naming the face.
std::shared_ptr<const TextBitmap> RenderText(const FontSpec& font, const std::string& utf8);

// The font file for the font ("Times New Roman" bold italic -> LiberationSerif-BoldItalic.ttf).
std::string FontFileFor(const FontSpec& font);

// Searches the font folders and sets up the renderer ahead of the first caption, so a backend can
// do it in a thread of its own while it waits for the display. A failure here is left for the
// first caption to report.
void PrepareText();

// Pixel size of a point size at 96 pixels per inch.
int PixelsForPoints(double points);

}  // namespace platform

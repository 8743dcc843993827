// SPDX-License-Identifier: GPL-2.0-or-later
// Drawing with Cairo and turning what was drawn into the game's pictures: plain RGB images,
// and sprite frames with their hard black-and-white masks.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// 0x00RRGGBB, row by row from the top: the same layout as the game's pictures.
struct Image {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;

  Image() = default;
  Image(int width, int height, std::uint32_t fill = 0);
  std::uint32_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
  std::uint32_t& At(int x, int y) { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// One sprite frame: the picture (black outside the sprite) and its mask (white outside, black
// where the sprite covers), both of one size.
struct SpriteFrame {
  Image Picture;
  Image Mask;
};

// A colour with components 0..1, as Cairo takes them.
struct Rgb {
  double R = 0;
  double G = 0;
  double B = 0;
};
Rgb Colour(int r, int g, int b);
Rgb Mix(const Rgb& a, const Rgb& b, double t);  // t = 0 gives a, 1 gives b
Rgb Lighter(const Rgb& c, double t);            // towards white
Rgb Darker(const Rgb& c, double t);             // towards black

// The outline colour of every sprite: a dark grey rather than black, so that the outline stays
// a colour of the sprite's own.
extern const Rgb kInk;

// An ARGB drawing surface with its Cairo context. Coordinates are pixels, origin top-left.
class Drawing {
 public:
  Drawing(int width, int height);
  ~Drawing();
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  cairo_t* Cr() const { return cr_; }
  cairo_surface_t* Surface() const { return surface_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The drawing flattened over an opaque colour.
  Image Flatten(Rgb under = {}) const;
  // The drawing cut into a sprite frame: a pixel belongs to the sprite when it is at least half
  // covered. There the mask is black and the picture holds the pixel's own colour (its coverage
  // undone, so anti-aliased edges keep their colour instead of fading to black); everywhere else
  // the mask is white and the picture black.
  SpriteFrame ToSprite() const;
  // Pastes an image at (x, y), fully opaque.
  void Paste(const Image& image, int x, int y);

 private:
  int width_;
  int height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Path and paint helpers.
void SetColour(cairo_t* cr, const Rgb& c, double alpha = 1.0);
void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double radius);
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
// Fills the current path, then strokes it with the outline colour; the path is consumed.
void FillAndOutline(cairo_t* cr, const Rgb& fill, const Rgb& outline, double lineWidth);
// A radial gradient lit from the upper left, for round shapes: light at the highlight, base in
// the middle, shade at the rim.
cairo_pattern_t* BallGradient(double cx, double cy, double r, const Rgb& light, const Rgb& base, const Rgb& shade);

// The installed font file for a family and style, found through fontconfig. The family must be
// the one asked for (no silent fallback to another face), else the run stops naming the package
// that provides it.
std::string FontFile(const std::string& family, bool bold, bool italic, const std::string& package);
// A Cairo font face for the file (kept for the whole run).
cairo_font_face_t* FontFace(const std::string& file);

// A small deterministic generator for scattering puffs and stars: the same seed always gives the
// same picture.
class Scatter {
 public:
  explicit Scatter(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  double Unit();                       // [0, 1)
  double Range(double lo, double hi);  // [lo, hi)

 private:
  std::uint32_t state_;
};

constexpr double kPi = 3.14159265358979323846;

}  // namespace datagen

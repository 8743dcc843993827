// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/datagen/Raster.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace datagen {

// Wraps Cairo drawing and turns the result into plain pixel images. Art is drawn through a
// Drawing's context on a premultiplied ARGB surface, then leaves through Flatten as an opaque
// picture or through ToSprite as a frame with a mask; Paste goes the other way. These three touch
// the surface memory directly, so they flush Cairo first, and Paste also reports its change. The
// font path found by FontFile is what FontFace opens, and both keep their results in static maps
// without a lock, so they need to be called from one thread.
Image::Image(int width, int height, std::uint32_t fill)
    : Width(width), Height(height), Pixels(static_cast<std::size_t>(width) * height, fill) {}

Rgb Colour(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

// t is not clamped, so a value outside 0 to 1 runs past the end colours.
Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t};
}
Rgb Lighter(const Rgb& c, double t) { return Mix(c, {1, 1, 1}, t); }
// Mixing with black scales the components by 1 - t: 0.12 leaves 88 percent of each.
Rgb Darker(const Rgb& c, double t) { return Mix(c, {0, 0, 0}, t); }

// Colour is not constexpr, so a namespace-scope initialiser in another source file cannot count on
// this value being set yet.
const Rgb kInk = Colour(20, 20, 24);

Drawing::Drawing(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
  // Cairo reports a failed creation through an object in an error state, not a null pointer, so
  // both statuses are asked for.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS || cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cairo: cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
                             " drawing");
  }
  // Round joins and caps become the default for strokes on this context.
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

Drawing::~Drawing() {
  // The object owns one reference to each, which is why copying is deleted.
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

namespace {

// Cairo's ARGB32 pixel at (x, y): premultiplied, 0xAARRGGBB in native order.
std::uint32_t RawPixel(cairo_surface_t* surface, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // The stride is in bytes and may include padding, so the row offset is added before the cast to
  // pixels.
  return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride)[x];
}

std::uint32_t Pack(int r, int g, int b) {
  // Clamping comes before the shift, since a green of 256 would otherwise carry into red.
  return (static_cast<std::uint32_t>(std::clamp(r, 0, 255)) << 16) |
         (static_cast<std::uint32_t>(std::clamp(g, 0, 255)) << 8) | static_cast<std::uint32_t>(std::clamp(b, 0, 255));
}

}  // namespace

Image Drawing::Flatten(Rgb under) const {
  cairo_surface_flush(surface_);
  Image out(width_, height_);
  const int ur = static_cast<int>(std::lround(under.R * 255));
  const int ug = static_cast<int>(std::lround(under.G * 255));
  const int ub = static_cast<int>(std::lround(under.B * 255));
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const std::uint32_t p = RawPixel(surface_, x, y);
      const int a = static_cast<int>(p >> 24);
      // Premultiplied: colour over the underlay is src + under * (1 - alpha).
      const int r = static_cast<int>((p >> 16) & 0xFF) + (ur * (255 - a) + 127) / 255;
      // Adding 127 rounds the division. Green 100 at alpha 128 over an underlay of 255 gives 100 +
      // (255 * 127 + 127) / 255 = 227.
      const int g = static_cast<int>((p >> 8) & 0xFF) + (ug * (255 - a) + 127) / 255;
      const int b = static_cast<int>(p & 0xFF) + (ub * (255 - a) + 127) / 255;
      out.At(x, y) = Pack(r, g, b);
    }
  }
  return out;
}

SpriteFrame Drawing::ToSprite() const {
  cairo_surface_flush(surface_);
  // Both images start as if nothing were covered, so skipped pixels need no writing.
  SpriteFrame frame{Image(width_, height_, 0x000000), Image(width_, height_, 0xFFFFFF)};
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const std::uint32_t p = RawPixel(surface_, x, y);
      const int a = static_cast<int>(p >> 24);
      if (a < 128) continue;
      // Divides the coverage back out with rounding: 64 at alpha 128 gives (64 * 255 + 64) / 128 =
      // 128. The test above keeps a at 128 or more, so the divisor is not zero.
      const auto undo = [a](std::uint32_t v) { return static_cast<int>((v * 255 + a / 2) / a); };
      frame.Picture.At(x, y) = Pack(undo((p >> 16) & 0xFF), undo((p >> 8) & 0xFF), undo(p & 0xFF));
      frame.Mask.At(x, y) = 0x000000;
    }
  }
  return frame;
}

void Drawing::Paste(const Image& image, int x0, int y0) {
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int y = 0; y < image.Height; ++y) {
    const int ty = y0 + y;
    if (ty < 0 || ty >= height_) continue;
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(ty) * stride);
    for (int x = 0; x < image.Width; ++x) {
      const int tx = x0 + x;
      if (tx < 0 || tx >= width_) continue;
      // At full alpha the premultiplied and plain colours are equal, so the pixel is stored as it
      // is. The context's clip and transformation play no part here.
      row[tx] = 0xFF000000u | image.At(x, y);
    }
  }
  // Tells Cairo that the pixels changed behind its back; without it, later drawing could work from
  // stale contents.
  cairo_surface_mark_dirty(surface_);
}

void SetColour(cairo_t* cr, const Rgb& c, double alpha) { cairo_set_source_rgba(cr, c.R, c.G, c.B, alpha); }

void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double radius) {
  // Capped at half the shorter side so the corners cannot overlap: a 22 by 12 box asked for radius
  // 10 gets 6.
  const double r = std::min({radius, w / 2, h / 2});
  // Starts a new piece without clearing the path, so anything left unpainted before the call is
  // painted along with it.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr);
  // The path outlives the restore, but the scaling does not, so a later stroke has an even width.
  // Both radii must be non-zero, or the scale puts the context into an error state.
  cairo_restore(cr);
}

void FillAndOutline(cairo_t* cr, const Rgb& fill, const Rgb& outline, double lineWidth) {
  SetColour(cr, fill);
  // The path is kept for the stroke, whose inner half covers the edge of the fill.
  cairo_fill_preserve(cr);
  SetColour(cr, outline);
  cairo_set_line_width(cr, lineWidth);
  cairo_stroke(cr);
}

cairo_pattern_t* BallGradient(double cx, double cy, double r, const Rgb& light, const Rgb& base, const Rgb& shade) {
  // The highlight's centre is about 0.57 r from the middle and its radius 0.08 r, so it lies
  // inside the outer circle. The caller owns the returned pattern and must destroy it.
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.38, cy - r * 0.42, r * 0.08, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(p, 0.0, light.R, light.G, light.B);
  cairo_pattern_add_color_stop_rgb(p, 0.55, base.R, base.G, base.B);
  cairo_pattern_add_color_stop_rgb(p, 1.0, shade.R, shade.G, shade.B);
  return p;
}

std::string FontFile(const std::string& family, bool bold, bool italic, const std::string& package) {
  static std::map<std::string, std::string> cache;
  const std::string key = family + (bold ? ":bold" : "") + (italic ? ":italic" : "");
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  if (!FcInit()) throw std::runtime_error("fontconfig: cannot be initialised");
  // fontconfig's tables are released at exit, so that LeakSanitizer has nothing to report.
  static const bool releasedAtExit = std::atexit([] { FcFini(); }) == 0;
  (void)releasedAtExit;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Fontconfig answers with its nearest font even when the wanted one is absent, so the answer is
  // compared with the request below.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);

  std::string file;
  bool right = false;
  if (match) {
    FcChar8* foundFamily = nullptr;
    FcChar8* foundFile = nullptr;
    int weight = 0;
    int slant = 0;
    if (FcPatternGetString(match, FC_FAMILY, 0, &foundFamily) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &foundFile) == FcResultMatch &&
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch &&
        FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch) {
      // The string belongs to the match and must be copied before that is destroyed. It is kept
      // for a wrong font too, to name it in the error.
      file = reinterpret_cast<const char*>(foundFile);
      right = strcasecmp(reinterpret_cast<const char*>(foundFamily), family.c_str()) == 0 &&
              (weight >= FC_WEIGHT_BOLD) == bold && (slant != FC_SLANT_ROMAN) == italic;
    }
    FcPatternDestroy(match);
  }
  if (!right) {
    throw std::runtime_error("font \"" + key + "\" is not installed (Debian package " + package +
                             "); fontconfig offers " + (file.empty() ? std::string("nothing") : file) + " instead");
  }
  // Reached on success alone, so a failed search is not remembered.
  cache[key] = file;
  return file;
}

cairo_font_face_t* FontFace(const std::string& file) {
  static FT_Library library = nullptr;
  static std::map<std::string, cairo_font_face_t*> faces;
  if (auto it = faces.find(file); it != faces.end()) return it->second;
  if (!library && FT_Init_FreeType(&library) != 0) throw std::runtime_error("freetype: cannot be initialised");
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), 0, &face) != 0)
    throw std::runtime_error(file + ": cannot be opened as a font");
  // Cairo does not take over the FreeType face, which must outlive its own. The map keeps the
  // result, so callers must not destroy it.
  cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  if (cairo_font_face_status(cairoFace) != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error(file + ": cairo rejects the font");
  faces[file] = cairoFace;
  return cairoFace;
}

double Scatter::Unit() {
  // xorshift32: small, fast and the same on every machine.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  // The top 24 bits over 2^24 stay below 1. The state cannot become 0 from a non-zero start, and
  // the constructor replaces a zero seed.
  return (state_ >> 8) / 16777216.0;
}

double Scatter::Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

}  // namespace datagen

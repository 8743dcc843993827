// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/datagen/Scenes.h"

#include <algorithm>
#include <cmath>

#include "tools/datagen/BombArt.h"
#include "tools/datagen/Characters.h"

namespace datagen {

namespace {

// Paints the menu, the playfield, the net and the result pictures as Images. The builders that use
// Cairo open a Drawing, paint from back to front with the helpers here, and flatten it at the end.
// The helpers share one context and leave their source, font and line width set on it, so the
// order of calls decides both what lies on top and which settings apply. Positions taken from the
// layout constants keep the art in line with text that is drawn over it later. The net is computed
// from the pixels of a finished playfield, which must therefore exist first.
double Rad(double degrees) { return degrees * kPi / 180.0; }

const Rgb kGold = Colour(232, 182, 70);
const Rgb kGoldLight = Colour(255, 230, 150);

// Sets the source and leaves the path alone, so it can be called before or after the shape is
// built. Stops are fractions of the way from y0 to y1: 0.45 between 0 and 400 falls at y = 180.
// Beyond the ends the last colour continues.
void VerticalGradient(cairo_t* cr, double y0, double y1, std::initializer_list<std::pair<double, Rgb>> stops) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  for (const auto& [at, c] : stops) cairo_pattern_add_color_stop_rgb(p, at, c.R, c.G, c.B);
  cairo_set_source(cr, p);
  // The context holds its own reference, so the local one can go at once.
  cairo_pattern_destroy(p);
}

void SetFont(cairo_t* cr, const std::string& fontFile, double pixelSize) {
  cairo_set_font_face(cr, FontFace(fontFile));
  cairo_set_font_size(cr, pixelSize);
  cairo_font_options_t* options = cairo_font_options_create();
  // With hinting off, glyph widths grow in proportion to the size. Title relies on this when it
  // scales its text to a maximum width.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

// A hill line through the given points, smoothed, closed down to the bottom of the picture.
void HillPath(cairo_t* cr, std::initializer_list<std::pair<double, double>> points, double bottom) {
  // Needs at least one point, since the first and last give the vertical sides.
  const std::vector<std::pair<double, double>> p(points);
  cairo_move_to(cr, p.front().first, bottom);
  cairo_line_to(cr, p.front().first, p.front().second);
  for (std::size_t i = 1; i < p.size(); ++i) {
    // Both control points sit at the halfway x, at the heights of the two ends, so the pieces meet
    // level and without a corner. From (90, 330) to (200, 350) they are (145, 330) and (145, 350).
    const double mx = (p[i - 1].first + p[i].first) / 2;
    cairo_curve_to(cr, mx, p[i - 1].second, mx, p[i].second, p[i].first, p[i].second);
  }
  cairo_line_to(cr, p.back().first, bottom);
  cairo_close_path(cr);
}

void Cloud(cairo_t* cr, double x, double y, double size, double alpha) {
  // Each row is an x offset, a y offset and a radius, in units of the cloud's size.
  const double puffs[6][3] = {{-1.0, 0.15, 0.55}, {-0.45, -0.25, 0.7}, {0.2, -0.4, 0.8},
                              {0.8, -0.1, 0.6},   {1.25, 0.2, 0.45},   {0.1, 0.2, 0.65}};
  // The cloud is built on a layer of its own, so the clearing below cannot cut into the sky, and
  // overlapping puffs do not show through each other when alpha is applied.
  cairo_push_group(cr);
  for (const auto& p : puffs) {
    cairo_new_path(cr);
    cairo_arc(cr, x + p[0] * size, y + p[1] * size, p[2] * size, 0, 2 * kPi);
    // The gradient spans the cloud and not the single puff, so the shading runs on from one puff
    // to the next.
    VerticalGradient(cr, y - size, y + size * 0.8, {{0, Colour(255, 255, 255)}, {1, Colour(214, 230, 246)}});
    cairo_fill(cr);
  }
  // A flat underside.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  // The cut starts 0.42 of the size below y: 12.6 pixels for a size of 30. The rectangle reaches
  // past the puffs on the other three sides.
  cairo_rectangle(cr, x - 3 * size, y + 0.42 * size, 6 * size, 2 * size);
  cairo_fill(cr);
  // Ending the group also restores the state saved when it began, so the clearing operator does
  // not leak into later drawing.
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, alpha);
}

// A plaque behind a caption or a number.
void Plaque(cairo_t* cr, double x, double y, double w, double h, bool dark) {
  // The shadow goes first, shifted 2 right and 3 down. The fill after it uses up its path, so the
  // plaque's own outline starts empty.
  RoundedRectangle(cr, x + 2, y + 3, w, h, 10);
  SetColour(cr, Colour(0, 0, 0), 0.35);
  cairo_fill(cr);
  RoundedRectangle(cr, x, y, w, h, 10);
  if (dark) {
    VerticalGradient(cr, y, y + h, {{0, Colour(44, 50, 108)}, {1, Colour(16, 18, 52)}});
  } else {
    VerticalGradient(cr, y, y + h, {{0, Colour(255, 250, 230)}, {1, Colour(236, 220, 178)}});
  }
  cairo_fill_preserve(cr);
  SetColour(cr, kGold);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  RoundedRectangle(cr, x + 4, y + 4, w - 8, h - 8, 7);
  SetColour(cr, dark ? Colour(120, 130, 200) : Colour(255, 255, 255), dark ? 0.35 : 0.7);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void Star(cairo_t* cr, double cx, double cy, double outer, double inner, double turn) {
  cairo_new_path(cr);
  // Ten corners, 36 degrees apart, alternate between the outer and inner radius. With sine for x
  // and minus cosine for y, a turn of 0 points the first tip straight up, and larger angles go
  // clockwise.
  for (int i = 0; i < 10; ++i) {
    const double r = (i % 2 == 0) ? outer : inner;
    const double a = turn + i * kPi / 5;
    if (i == 0) cairo_move_to(cr, cx + std::sin(a) * r, cy - std::cos(a) * r);
    else cairo_line_to(cr, cx + std::sin(a) * r, cy - std::cos(a) * r);
  }
  cairo_close_path(cr);
}

void StarrySky(cairo_t* cr, int count, double bottom, std::uint32_t seed) {
  Scatter rnd(seed);
  for (int i = 0; i < count; ++i) {
    // A star takes four numbers from the generator: x, y, radius and opacity. Adding, dropping or
    // reordering a draw changes the stars that follow.
    const double x = rnd.Range(0, kScreenWidth);
    const double y = rnd.Range(0, bottom);
    const double r = rnd.Range(0.5, 1.5);
    // Stars weaken towards the lower limit: halfway down, the opacity is halved.
    const double fade = 1.0 - y / bottom;
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    SetColour(cr, Colour(255, 250, 226), rnd.Range(0.45, 1.0) * fade);
    cairo_fill(cr);
  }
  // A few bright ones that sparkle.
  const double bright[][2] = {{40, 150}, {128, 222}, {470, 34}, {596, 190}, {110, 318}, {455, 262}, {618, 72}};
  for (const auto& b : bright) {
    Star(cr, b[0], b[1], 5.5, 1.2, 0);
    SetColour(cr, Colour(255, 250, 220), 0.9);
    cairo_fill(cr);
  }
}

// A round glow on the circle of radius `outer`, from the colour `from` (with its opacity) at
// radius `inner` to `to`, fully transparent, at the rim.
struct GlowStop {
  // A defaults to 0 so that the outer stop can be written as three numbers; Glow uses 0 for it
  // whatever it holds.
  double R, G, B, A = 0;
};
void Glow(cairo_t* cr, double x, double y, double inner, double outer, GlowStop from, GlowStop to) {
  cairo_new_path(cr);
  cairo_arc(cr, x, y, outer, 0, 2 * kPi);
  // Inside the inner radius the first colour continues unchanged, so the fade begins at that
  // radius and not at the centre.
  cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, inner, x, y, outer);
  cairo_pattern_add_color_stop_rgba(glow, 0, from.R, from.G, from.B, from.A);
  cairo_pattern_add_color_stop_rgba(glow, 1, to.R, to.G, to.B, 0);
  cairo_set_source(cr, glow);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
}

void Moon(cairo_t* cr, double x, double y, double r) {
  // The glow is painted before the layer starts, so it shows through the part that is cut out of
  // the disc.
  Glow(cr, x, y, r * 0.8, r * 1.9, {1, 0.97, 0.8, 0.28}, {1, 0.97, 0.8});
  cairo_push_group(cr);
  cairo_new_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * kPi);
  SetColour(cr, Colour(255, 244, 200));
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_new_path(cr);
  // Cuts the crescent with a second circle. For r = 24 it lies 10.8 right and 6 up with radius
  // 20.4, which leaves the lower left side.
  cairo_arc(cr, x + r * 0.45, y - r * 0.25, r * 0.85, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
}

// The picture inside a menu item's medallion.
void MedallionPicture(cairo_t* cr, int item, double cx, double cy) {
  // The index is the item's place in the menu, so the cases must follow the order of MenuItems.
  switch (item) {
    case 0:  // one player: the right-hand fellow, ready to play
      DrawCharacter(cr, cx + 1, cy + 27, 0.5, -1, RightLook(), JumpPoses()[5]);
      break;
    case 1:  // two players, side by side
      DrawCharacter(cr, cx - 13, cy + 25, 0.43, +1, LeftLook(), JumpPoses()[0]);
      DrawCharacter(cr, cx + 13, cy + 25, 0.43, -1, RightLook(), JumpPoses()[0]);
      break;
    case 2: {  // about the game: a question mark
      const std::string font = CaptionFont();
      const double size = 50;
      const double w = TextWidth(cr, font, size, "?");
      // Centres the glyph by its advance width, then moves it 2 pixels to the right.
      TextPath(cr, font, size, "?", cx - w / 2 + 2, cy + 17);
      SetColour(cr, kInk);
      cairo_set_line_width(cr, 6);
      // The stroke is 6 wide, and the fill painted after it hides the inner half, leaving 3 pixels
      // of outline round the glyph.
      cairo_stroke_preserve(cr);
      VerticalGradient(cr, cy - 20, cy + 18, {{0, Colour(255, 255, 255)}, {1, Colour(210, 214, 255)}});
      cairo_fill(cr);
      break;
    }
    default: {  // exit: an open door and an arrow out of it
      RoundedRectangle(cr, cx - 15, cy - 21, 24, 42, 2);
      FillAndOutline(cr, Colour(40, 22, 20), kInk, 2.4);
      // The door leaf keeps its left edge on the frame while its right edge runs 4 pixels lower at
      // top and bottom, which makes it look swung open.
      cairo_move_to(cr, cx - 15, cy - 21);
      cairo_line_to(cr, cx - 3, cy - 17);
      cairo_line_to(cr, cx - 3, cy + 25);
      cairo_line_to(cr, cx - 15, cy + 21);
      cairo_close_path(cr);
      FillAndOutline(cr, Colour(196, 128, 64), kInk, 2.2);
      cairo_new_path(cr);
      cairo_arc(cr, cx - 6, cy + 3, 1.8, 0, 2 * kPi);
      SetColour(cr, kGoldLight);
      cairo_fill(cr);
      cairo_move_to(cr, cx + 1, cy - 4);
      cairo_line_to(cr, cx + 12, cy - 4);
      cairo_line_to(cr, cx + 12, cy - 12);
      cairo_line_to(cr, cx + 25, cy + 1);
      cairo_line_to(cr, cx + 12, cy + 14);
      cairo_line_to(cr, cx + 12, cy + 6);
      cairo_line_to(cr, cx + 1, cy + 6);
      cairo_close_path(cr);
      FillAndOutline(cr, Colour(255, 255, 255), kInk, 2.4);
      break;
    }
  }
}

void Medallion(cairo_t* cr, int item, double cx, double cy) {
  // A light and a dark colour for each item. The table has four rows, so item must be 0 to 3.
  static const Rgb kInner[4][2] = {{Colour(150, 210, 255), Colour(40, 104, 200)},
                                   {Colour(255, 214, 130), Colour(214, 112, 36)},
                                   {Colour(196, 170, 255), Colour(96, 64, 190)},
                                   {Colour(255, 130, 116), Colour(178, 28, 40)}};
  // A dark socket that the game's hover ring lies on, whatever is around it.
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, 37.5, 0, 2 * kPi);
  SetColour(cr, Colour(10, 10, 30), 0.9);
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, 31, 0, 2 * kPi);
  cairo_pattern_t* g = BallGradient(cx, cy, 31, Lighter(kInner[item][0], 0.3), kInner[item][0], kInner[item][1]);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  cairo_save(cr);
  cairo_new_path(cr);
  // The clip keeps the picture inside the disc. The gold rim, 3.2 wide on radius 31, starts at
  // 29.4 and so covers the clip's edge at 29.5.
  cairo_arc(cr, cx, cy, 29.5, 0, 2 * kPi);
  cairo_clip(cr);
  MedallionPicture(cr, item, cx, cy);
  // Drops the clip before the rim is drawn, which would otherwise lose nearly all its width.
  cairo_restore(cr);
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, 31, 0, 2 * kPi);
  SetColour(cr, kGold);
  cairo_set_line_width(cr, 3.2);
  cairo_stroke(cr);
  cairo_new_path(cr);
  // Cairo's angles run clockwise from the right, with 180 at the left and 270 at the top, so this
  // arc is a shine on the upper left.
  cairo_arc(cr, cx, cy, 31, Rad(200), Rad(290));
  SetColour(cr, kGoldLight);
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
}

void Title(cairo_t* cr, const std::string& text, double centreX, double baseline, double maxWidth) {
  const std::string font = TitleFont();
  double size = 104;
  const double width = TextWidth(cr, font, size, text);
  // Long text is shrunk to fit, but short text is not enlarged. A text 520 wide with a limit of
  // 400 brings the size from 104 to 80.
  if (width > maxWidth) size *= maxWidth / width;
  const double w = TextWidth(cr, font, size, text);
  cairo_save(cr);
  // Moving the origin to the middle of the baseline before turning makes the text tilt about that
  // point; the negative angle raises its right end.
  cairo_translate(cr, centreX, baseline);
  cairo_rotate(cr, Rad(-4));
  // Shadow, thick outline, then the glowing letters with a light rim.
  TextPath(cr, font, size, text, -w / 2 + 6, 7);
  SetColour(cr, Colour(0, 0, 0), 0.45);
  cairo_set_line_width(cr, 14);
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  TextPath(cr, font, size, text, -w / 2, 0);
  SetColour(cr, kInk);
  // Strokes of 14 and then 8 lie under the fill. Outside the letters this leaves 4 pixels of the
  // reddish colour and 3 more of ink, so the widest must be painted first.
  cairo_set_line_width(cr, 14);
  cairo_stroke_preserve(cr);
  SetColour(cr, Colour(150, 40, 20));
  cairo_set_line_width(cr, 8);
  cairo_stroke_preserve(cr);
  VerticalGradient(cr, -size * 0.75, 0,
                   {{0, Colour(255, 252, 190)}, {0.45, Colour(255, 214, 70)}, {1, Colour(250, 120, 24)}});
  cairo_fill(cr);
  // A shine across the upper half of the letters.
  cairo_save(cr);
  // The fill used up the letters' path, so it is built again to serve as the clip.
  TextPath(cr, font, size, text, -w / 2, 0);
  cairo_clip(cr);
  // The band runs from 0.8 to 0.52 of the font size above the baseline.
  cairo_rectangle(cr, -w / 2 - 10, -size * 0.8, w + 20, size * 0.28);
  SetColour(cr, Colour(255, 255, 255), 0.35);
  cairo_fill(cr);
  // Two states are open here: this restore removes the clip, and the next one the shift and tilt.
  cairo_restore(cr);
  cairo_restore(cr);
}

}  // namespace

// These three pickers throw through FontFile when the exact family and style are not installed.
// Repeated calls are answered from its cache.
std::string TitleFont() { return FontFile("Liberation Sans", true, false, "fonts-liberation2"); }
std::string CaptionFont() { return FontFile("Liberation Serif", true, true, "fonts-liberation2"); }
std::string NumberFont() { return FontFile("Liberation Serif", true, false, "fonts-liberation2"); }

// Discards the path in progress and replaces it with the text's outline. The point (x, y) is the
// left end of the baseline, and the caller does the painting.
void TextPath(cairo_t* cr, const std::string& fontFile, double pixelSize, const std::string& utf8, double x, double y) {
  SetFont(cr, fontFile, pixelSize);
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, utf8.c_str());
}

double TextWidth(cairo_t* cr, const std::string& fontFile, double pixelSize, const std::string& utf8) {
  SetFont(cr, fontFile, pixelSize);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, utf8.c_str(), &extents);
  // The advance is how far the pen moves, including the space at the sides of the glyphs, and not
  // the width of the ink.
  return extents.x_advance;
}

Image MenuBackground() {
  Drawing d(kScreenWidth, kScreenHeight);
  cairo_t* cr = d.Cr();

  // Evening sky over the hills: deep blue at the top, a warm glow at the horizon.
  cairo_rectangle(cr, 0, 0, kScreenWidth, kScreenHeight);
  VerticalGradient(
      cr, 0, 400,
      {{0, Colour(12, 14, 44)}, {0.45, Colour(44, 34, 100)}, {0.78, Colour(150, 70, 120)}, {1, Colour(246, 142, 92)}});
  cairo_fill(cr);
  // Stars reach down to y = 330, and the hills drawn afterwards hide those that fall behind them.
  // The fixed seed gives the same sky on each run.
  StarrySky(cr, 150, 330, 0x0005747Au);
  Moon(cr, 74, 64, 24);

  // The line begins at x = -10, so its closing side falls outside the picture. The farther hills
  // come first and the nearer, darker ones cover their foot.
  HillPath(cr, {{-10, 352}, {90, 330}, {200, 350}, {330, 322}, {450, 342}, {560, 318}, {650, 336}}, kScreenHeight);
  VerticalGradient(cr, 318, 480, {{0, Colour(104, 48, 112)}, {1, Colour(60, 28, 80)}});
  cairo_fill(cr);
  HillPath(cr, {{-10, 392}, {120, 370}, {260, 396}, {400, 374}, {520, 392}, {650, 364}}, kScreenHeight);
  VerticalGradient(cr, 364, 480, {{0, Colour(48, 24, 70)}, {1, Colour(22, 12, 38)}});
  cairo_fill(cr);

  // The players and a lit bomb on its way between them.
  DrawCharacter(cr, 70, 472, 1.12, +1, LeftLook(), JumpPoses()[0]);
  DrawCharacter(cr, 566, 338, 1.15, -1, RightLook(), JumpPoses()[1]);
  // The glow has to be painted before the bomb to lie behind it.
  Glow(cr, 532, 132, 20, 80, {1, 0.75, 0.4, 0.45}, {1, 0.6, 0.3});
  DrawBomb(cr, 532, 132, 0.95, 60, 3);

  // Centred on x = 410 with at most 400 pixels of width, the text stays between about 210 and 610.
  Title(cr, "Tamblix", 410, 458, 400);

  // The four items: the plaque behind each caption first, its medallion over the plaque's end.
  const auto& items = ui::layout::MenuItems;
  // The plaques get a loop of their own, so that no later plaque or shadow can cover a medallion
  // already painted.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ui::layout::MenuItem& item = items[i];
    // Centred on the capitals: Liberation Serif's capitals run from 0.24 to 0.89 of the font size
    // below the top of the label.
    const double middle = item.Caption.Top + PixelSize(item.CaptionFont.Points) * 0.565;
    const double height = 44;
    // 0.565 is halfway between 0.24 and 0.89. A caption of 24 points is 32 pixels high, so its
    // middle lies about 18 pixels below the label's top, and the plaque reaches 22 to either side.
    const double top = middle - height / 2;
    const bool dark = (i == 0 || i == 3);  // white and yellow captions want a dark plaque
    // Starts under the medallion's centre and ends at x = 446 for every item, so a ring must be
    // centred to the left of that.
    Plaque(cr, item.Ring.CentreX(), top, 446 - item.Ring.CentreX(), height, dark);
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    Medallion(cr, static_cast<int>(i), items[i].Ring.CentreX(), items[i].Ring.CentreY());
  }
  return d.Flatten();
}

Image PlayfieldBackground() {
  Drawing d(kScreenWidth, kScreenHeight);
  cairo_t* cr = d.Cr();
  const double horizon = 340;

  // A clear day at the seaside.
  cairo_rectangle(cr, 0, 0, kScreenWidth, horizon);
  VerticalGradient(cr, 0, horizon,
                   {{0, Colour(70, 144, 226)}, {0.7, Colour(140, 200, 244)}, {1, Colour(196, 230, 250)}});
  cairo_fill(cr);
  Glow(cr, 446, 96, 18, 64, {1, 0.98, 0.85, 0.6}, {1, 0.98, 0.85});
  cairo_new_path(cr);
  cairo_arc(cr, 446, 96, 22, 0, 2 * kPi);
  SetColour(cr, Colour(255, 250, 214));
  cairo_fill(cr);
  Cloud(cr, 110, 140, 30, 0.9);
  Cloud(cr, 236, 84, 20, 0.75);
  Cloud(cr, 560, 200, 26, 0.85);
  Cloud(cr, 380, 236, 16, 0.6);

  // The sea with a far island, and the beach.
  cairo_rectangle(cr, 0, horizon, kScreenWidth, 34);
  VerticalGradient(cr, horizon, horizon + 34, {{0, Colour(34, 110, 190)}, {1, Colour(70, 160, 214)}});
  cairo_fill(cr);
  // Starts and ends at the same height as its base, one pixel below the horizon, so the island has
  // no vertical sides and leaves no gap above the sea.
  HillPath(cr, {{480, horizon + 1}, {520, horizon - 9}, {556, horizon - 13}, {600, horizon - 4}, {626, horizon + 1}},
           horizon + 1);
  SetColour(cr, Colour(90, 150, 170));
  cairo_fill(cr);
  Scatter waves(0x0000BEAC);
  // The 26 dashes collect in one path and are stroked once, so the transparent colour does not
  // build up where they cross.
  for (int i = 0; i < 26; ++i) {
    const double x = waves.Range(0, kScreenWidth);
    const double y = waves.Range(horizon + 4, horizon + 32);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + waves.Range(6, 16), y);
  }
  SetColour(cr, Colour(226, 244, 255), 0.7);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // Sand fills y = 374 to 396, where the dark line above the boards begins.
  cairo_rectangle(cr, 0, horizon + 34, kScreenWidth, 22);
  VerticalGradient(cr, horizon + 34, horizon + 56, {{0, Colour(246, 226, 170)}, {1, Colour(226, 196, 132)}});
  cairo_fill(cr);

  // Boards round the court, in each side's colour.
  const double boardTop = 398;
  // The sides meet at x = 315, the same split that the court below uses.
  for (int side = 0; side < 2; ++side) {
    const double x0 = side == 0 ? 0 : 315;
    const double x1 = side == 0 ? 315 : kScreenWidth;
    const Rgb panel = side == 0 ? Colour(252, 230, 198) : Colour(212, 242, 218);
    const Rgb stripe = side == 0 ? Colour(240, 138, 40) : Colour(60, 176, 90);
    cairo_rectangle(cr, x0, boardTop, x1 - x0, kFloorY - boardTop);
    VerticalGradient(cr, boardTop, kFloorY, {{0, panel}, {1, Darker(panel, 0.12)}});
    cairo_fill(cr);
    cairo_rectangle(cr, x0, boardTop, x1 - x0, 7);
    SetColour(cr, stripe);
    cairo_fill(cr);
    cairo_rectangle(cr, x0, kFloorY - 10, x1 - x0, 4);
    SetColour(cr, stripe, 0.6);
    cairo_fill(cr);
    // 78.75 is a quarter of 315. On the left the joints fall at 78.75, 157.5 and 236.25, and the
    // limit of x1 - 1 leaves out the one at the side's own end.
    for (double x = x0 + 78.75; x < x1 - 1; x += 78.75) {
      cairo_move_to(cr, x, boardTop + 7);
      cairo_line_to(cr, x, kFloorY);
    }
    SetColour(cr, Darker(panel, 0.3));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Faint emblems: a bomb on each board.
    for (double x = x0 + 39.4; x < x1; x += 78.75) {
      // Emblems start half a panel in, at 39.4, and step by a whole panel, which puts them midway
      // between the joints.
      cairo_new_path(cr);
      cairo_arc(cr, x, boardTop + 26, 9, 0, 2 * kPi);
      SetColour(cr, stripe, 0.35);
      cairo_fill(cr);
      cairo_move_to(cr, x + 5, boardTop + 19);
      cairo_line_to(cr, x + 9, boardTop + 14);
      SetColour(cr, stripe, 0.35);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
  }
  cairo_rectangle(cr, 0, boardTop - 2, kScreenWidth, 2);
  SetColour(cr, kInk, 0.5);
  cairo_fill(cr);

  // The court: clay on the left, a blue court on the right, a white line along the floor.
  cairo_rectangle(cr, 0, kFloorY, 315, kScreenHeight - kFloorY);
  VerticalGradient(cr, kFloorY, kScreenHeight, {{0, Colour(222, 120, 72)}, {1, Colour(170, 80, 50)}});
  cairo_fill(cr);
  cairo_rectangle(cr, 315, kFloorY, kScreenWidth - 315, kScreenHeight - kFloorY);
  VerticalGradient(cr, kFloorY, kScreenHeight, {{0, Colour(70, 124, 206)}, {1, Colour(40, 80, 156)}});
  cairo_fill(cr);
  cairo_rectangle(cr, 0, kFloorY, kScreenWidth, 3);
  SetColour(cr, Colour(250, 250, 250));
  cairo_fill(cr);
  cairo_rectangle(cr, 0, kFloorY + 3, kScreenWidth, 2);
  SetColour(cr, Colour(0, 0, 0), 0.25);
  cairo_fill(cr);
  // The net's foot in the ground.
  RoundedRectangle(cr, 304, kFloorY - 3, 22, 12, 3);
  // The foot runs from x = 304 to 326, so its middle is at 315, where the two sides meet.
  FillAndOutline(cr, Colour(120, 126, 146), kInk, 1.6);

  // Calm plaques for the heads-up lives, each from a little above and left of its number, with
  // its player's face.
  const ui::layout::Box& left = ui::layout::PlayerOneLive.Label;
  const ui::layout::Box& right = ui::layout::PlayerTwoLive.Label;
  Plaque(cr, left.Left - 12, left.Top - 4, 92, 44, true);
  Plaque(cr, right.Left - 12, right.Top - 4, 92, 44, true);
  // The face stands 59 pixels right of the label's left edge, leaving the space before it for the
  // number drawn later. The plaque itself ends at 80.
  DrawCharacter(cr, left.Left + 59, left.Top + 35, 0.34, +1, LeftLook(), JumpPoses()[0]);
  DrawCharacter(cr, right.Left + 59, right.Top + 35, 0.34, -1, RightLook(), JumpPoses()[0]);
  // The rally clock sits in a bomb of its own, its fuse burning down the seconds; the bomb's
  // centre is level with the middle of the countdown's label, just right of its first digit.
  const double cx = ui::layout::Timer.Label.Left + 17;
  const double cy = ui::layout::Timer.Label.CentreY();
  // The fuse is stroked twice, 5 wide in ink and 2.5 wide in its own colour, leaving 1.25 pixels
  // of outline on each side. A stroke uses up its path, so the curve is repeated.
  cairo_move_to(cr, cx + 2, cy - 26);
  cairo_curve_to(cr, cx + 3, cy - 33, cx + 9, cy - 33, cx + 9, cy - 39);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  cairo_move_to(cr, cx + 2, cy - 26);
  cairo_curve_to(cr, cx + 3, cy - 33, cx + 9, cy - 33, cx + 9, cy - 39);
  SetColour(cr, Colour(206, 170, 112));
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  cairo_new_path(cr);
  // The shell comes after the fuse and hides its lower end, which starts about 26 pixels from the
  // centre, inside the radius of 28.
  cairo_arc(cr, cx, cy, 28, 0, 2 * kPi);
  cairo_pattern_t* shell = BallGradient(cx, cy, 28, Colour(84, 94, 130), Colour(30, 34, 56), Colour(12, 14, 26));
  cairo_set_source(cr, shell);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(shell);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 2.4);
  cairo_stroke(cr);
  // Its face, where the red seconds show clearly.
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, 21.5, 0, 2 * kPi);
  VerticalGradient(cr, cy - 21, cy + 21, {{0, Colour(255, 252, 238)}, {1, Colour(232, 222, 196)}});
  cairo_fill_preserve(cr);
  SetColour(cr, kGold);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // Twelve marks, 30 degrees apart, start at the top and go clockwise; i = 3 lies to the right.
  // They are stroked together after the loop.
  for (int i = 0; i < 12; ++i) {
    const double a = i * kPi / 6;
    cairo_move_to(cr, cx + std::sin(a) * 18.5, cy - std::cos(a) * 18.5);
    cairo_line_to(cr, cx + std::sin(a) * 20.5, cy - std::cos(a) * 20.5);
  }
  SetColour(cr, Colour(150, 130, 100));
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  // Placed on the end point of the fuse's curve; the two must move together.
  Star(cr, cx + 9, cy - 39, 6, 2.4, 0.3);
  SetColour(cr, Colour(255, 220, 60));
  cairo_fill(cr);
  return d.Flatten();
}

// The playfield behind the net is baked into the result, so the net can be copied to the screen
// with no mask. It must be made from the same playfield it will be shown on, which has to cover
// the net's rectangle because At does not check its range.
Image NetPicture(const Image& playfield) {
  Image net(kNetWidth, kNetHeight);
  const auto blend = [](std::uint32_t under, int r, int g, int b, double t) {
    // Moves one channel the fraction t towards the target: from 200 to 34 with 0.6 gives 100.4,
    // rounded to 100.
    const auto mix = [t](int u, int v) { return static_cast<std::uint32_t>(std::lround(u + (v - u) * t)); };
    return (mix(static_cast<int>((under >> 16) & 0xFF), r) << 16) |
           (mix(static_cast<int>((under >> 8) & 0xFF), g) << 8) | mix(static_cast<int>(under & 0xFF), b);
  };
  for (int y = 0; y < kNetHeight; ++y) {
    for (int x = 0; x < kNetWidth; ++x) {
      // The tests below run from back to front and a later one overrides an earlier one, so their
      // order decides what covers what. The mesh is two sets of diagonals, five pixels apart, and
      // it alone mixes with the background.
      std::uint32_t p = playfield.At(kNetX + x, kNetY + y);
      // Dark mesh over what lies behind the net.
      if ((x + y) % 5 == 0 || (y - x + 100) % 5 == 0) p = blend(p, 34, 38, 56, 0.6);
      // The post in the middle, lit from the left.
      if (x == 4) p = 0xD2D6E2;
      if (x == 5) p = 0x80869C;
      // The side cords.
      if (x == 0 || x == kNetWidth - 1) p = 0x30344A;
      // White tape along the top, with dark edges.
      if (y < 7) p = (y == 0 || y == 6) ? 0x3C3F4C : (y < 3 ? 0xFFFFFF : 0xE6E8EE);
      // The tape has just overwritten the side cords in these rows, so its two ends are darkened
      // again.
      if (y < 7 && (x == 0 || x == kNetWidth - 1)) p = 0x3C3F4C;
      // The post's foot at the floor.
      if (y >= kNetHeight - 5) p = y == kNetHeight - 5 ? 0x3C3F4C : 0x787E92;
      net.At(x, y) = p;
    }
  }
  return net;
}

Image WinPicture(Result result) {
  Drawing d(kWinWidth, kWinHeight);
  cairo_t* cr = d.Cr();
  const double cx = kWinWidth / 2.0;
  // Slightly above the middle of the picture; the rays and the glow share this centre.
  const double cy = kWinHeight * 0.48;
  const bool draw = result == Result::Draw;

  // Rays behind the result, gold for a winner, dusky for a draw.
  cairo_rectangle(cr, 0, 0, kWinWidth, kWinHeight);
  SetColour(cr, draw ? Colour(40, 34, 58) : Colour(60, 24, 10));
  cairo_fill(cr);
  // Sixteen wedges, each 11.25 degrees wide in a step of 22.5, leave gaps as wide as the rays.
  // They are gathered in one path and filled once after the loop.
  for (int i = 0; i < 16; ++i) {
    const double a0 = i * 2 * kPi / 16;
    const double a1 = a0 + kPi / 16;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + std::cos(a0) * 300, cy + std::sin(a0) * 300);
    cairo_line_to(cr, cx + std::cos(a1) * 300, cy + std::sin(a1) * 300);
    cairo_close_path(cr);
  }
  SetColour(cr, draw ? Colour(74, 64, 100) : Colour(150, 70, 16));
  cairo_fill(cr);
  if (draw) {
    Glow(cr, cx, cy, 10, 90, {0.8, 0.78, 0.9, 0.6}, {0.8, 0.78, 0.9});
  } else {
    Glow(cr, cx, cy, 10, 90, {1, 0.9, 0.45, 0.85}, {1, 0.8, 0.3});
  }

  if (!draw) {
    // Confetti.
    Scatter rnd(result == Result::LeftWins ? 0xC0FFEEu : 0xFACADEu);
    const Rgb colours[] = {Colour(255, 80, 80), Colour(255, 220, 60), Colour(80, 200, 255), Colour(120, 240, 120),
                           Colour(255, 140, 220)};
    // A piece draws three numbers, for x, y and angle, while its colour follows the index. The
    // order of the draws fixes the pattern for a given seed.
    for (int i = 0; i < 34; ++i) {
      const double x = rnd.Range(4, kWinWidth - 4);
      const double y = rnd.Range(4, kWinHeight - 40);
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_rotate(cr, rnd.Range(0, kPi));
      cairo_rectangle(cr, -3, -1.5, 6, 3);
      // The rectangle keeps its turned position after the restore, since the path is not part of
      // the saved state. Without the restore, shifts and turns would add up from piece to piece.
      cairo_restore(cr);
      SetColour(cr, colours[i % 5]);
      cairo_fill(cr);
    }
    // The winner on the top step of a podium.
    RoundedRectangle(cr, cx - 44, 148, 88, 40, 4);
    VerticalGradient(cr, 148, 178, {{0, kGoldLight}, {1, Colour(190, 130, 40)}});
    cairo_fill_preserve(cr);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 2.4);
    cairo_stroke(cr);
    const std::string font = TitleFont();
    const double w = TextWidth(cr, font, 24, "1");
    TextPath(cr, font, 24, "1", cx - w / 2, 173);
    SetColour(cr, Colour(130, 70, 16));
    cairo_fill(cr);
    // Works on a copy, so the changed face does not reach the shared jump poses.
    Pose cheer = JumpPoses()[5];
    cheer.Face = Mood::Happy;
    if (result == Result::LeftWins) {
      DrawCharacter(cr, cx, 149, 1.3, +1, LeftLook(), cheer);
    } else {
      DrawCharacter(cr, cx, 149, 1.3, -1, RightLook(), cheer);
    }
  } else {
    // Both blown up in the same blast: sooty, dizzy, and still friends.
    std::vector<std::array<double, 3>> smoke{
        {cx - 50, 70, 20}, {cx - 22, 56, 24}, {cx + 14, 52, 22}, {cx + 48, 66, 20}, {cx, 74, 26}};
    // The puffs are filled one at a time, so they look denser where they overlap, and they come
    // before the characters in order to lie behind them.
    for (const auto& s : smoke) {
      cairo_new_path(cr);
      cairo_arc(cr, s[0], s[1], s[2], 0, 2 * kPi);
      SetColour(cr, Colour(150, 146, 160), 0.55);
      cairo_fill(cr);
    }
    // One changed copy serves both players, who stand 38 pixels to either side of the centre and
    // face each other.
    Pose dazed = JumpPoses()[0];
    dazed.Face = Mood::Dazed;
    dazed.ArmAngle = 40;
    DrawCharacter(cr, cx - 38, 170, 0.95, +1, LeftLook(), dazed);
    DrawCharacter(cr, cx + 38, 170, 0.95, -1, RightLook(), dazed);
    // Little stars spin round their heads.
    const double stars[][3] = {{cx - 62, 72, 0.2}, {cx - 30, 62, 0.9}, {cx - 10, 80, 0.5},
                               {cx + 14, 66, 0.1}, {cx + 40, 58, 0.7}, {cx + 64, 76, 0.4}};
    // Drawn last, so the stars lie over the heads. The third number is the star's turn in radians,
    // varied so that they do not look alike.
    for (const auto& s : stars) {
      Star(cr, s[0], s[1], 6.5, 2.8, s[2]);
      FillAndOutline(cr, Colour(255, 230, 80), kInk, 1.4);
    }
  }
  return d.Flatten();
}

// Converts at 96 pixels and 72 points to the inch, so 12 points become 16 pixels. The plaques here
// and the captions in the previews both use it, which keeps them aligned.
double PixelSize(double points) { return points * 96.0 / 72.0; }

}  // namespace datagen

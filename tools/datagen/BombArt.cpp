// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/datagen/BombArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace datagen {

namespace {

// Draws the bomb, its explosion and the icons with cairo, and delivers them as sprites, PNG files,
// an .ico file or C++ source. DrawBomb is the one drawing of the bomb: the spin frames use it at
// full scale, and DrawIcon places and scales it for every icon size. The explosion frames are
// built from puffs, debris and embers whose places come from one Scatter per frame, so the order
// of the draws shapes the picture. Later shapes cover earlier ones, so the order of calls is also
// the stacking order. A file that cannot be written ends the run of icons with a runtime_error.
double Rad(double degrees) { return degrees * kPi / 180.0; }

const Rgb kShellLight = Colour(128, 144, 186);
const Rgb kShell = Colour(50, 58, 86);
const Rgb kShellShade = Colour(24, 28, 44);
const Rgb kBand = Colour(88, 100, 140);
const Rgb kRivet = Colour(186, 194, 214);
const Rgb kBrassLight = Colour(255, 236, 160);
const Rgb kBrass = Colour(212, 168, 64);
const Rgb kBrassShade = Colour(140, 96, 30);
const Rgb kRope = Colour(206, 170, 112);

// Only lays the path and leaves painting to the caller. Corners alternate between the outer and
// inner radius, so 8 points make 16 corners, 22.5 degrees apart. With y growing downwards, sin for
// x and -cos for y start at the top and go clockwise.
void Star(cairo_t* cr, double cx, double cy, int points, double outer, double inner, double turn) {
  cairo_new_path(cr);
  for (int i = 0; i < points * 2; ++i) {
    const double r = (i % 2 == 0) ? outer : inner;
    const double a = turn + i * kPi / points;
    const double px = cx + std::sin(a) * r;
    const double py = cy - std::cos(a) * r;
    if (i == 0) cairo_move_to(cr, px, py);
    else cairo_line_to(cr, px, py);
  }
  cairo_close_path(cr);
}

void Spark(cairo_t* cr, double x, double y, int flicker, double line) {
  static const double kSizes[] = {1.0, 0.8, 1.1, 0.88, 1.04, 0.82, 1.0, 0.9, 1.1, 0.84};
  // The remainder of a negative number is negative in C++, so 10 is added and the remainder taken
  // again: -3 gives -3, then 7. Without this a negative flicker would index before the table.
  const int pick = ((flicker % 10) + 10) % 10;
  const double s = kSizes[pick];
  const double turn = pick * 0.41;
  cairo_new_path(cr);
  cairo_arc(cr, x, y, 6.5 * s, 0, 2 * kPi);
  SetColour(cr, Colour(255, 128, 24), 0.9);
  cairo_fill(cr);
  Star(cr, x, y, 8, 9.2 * s, 3.6 * s, turn);
  SetColour(cr, Colour(255, 226, 70));
  // Keeps the star's path, so the outline below is stroked on the same shape.
  cairo_fill_preserve(cr);
  SetColour(cr, Colour(255, 150, 20));
  cairo_set_line_width(cr, line * 0.5);
  cairo_stroke(cr);
  cairo_new_path(cr);
  cairo_arc(cr, x, y, 2.6 * s, 0, 2 * kPi);
  SetColour(cr, Colour(255, 255, 235));
  cairo_fill(cr);
}

// A cloud of round puffs: first all of them a little larger in the outline colour, then each
// filled, so the cloud gets one outline around its whole shape.
struct Puff {
  double X;
  double Y;
  double R;
};

// Puffs later in the list lie over earlier ones. Painting outline and fill puff by puff instead
// would draw rims across the inside of the cloud. With an outlineWidth of 0 the first pass is no
// larger than the fills, which lets a cloud melt into what lies under it.
void DrawPuffs(cairo_t* cr, const std::vector<Puff>& puffs, const Rgb& light, const Rgb& base, const Rgb& shade,
               const Rgb& outline, double outlineWidth) {
  for (const Puff& p : puffs) {
    cairo_new_path(cr);
    cairo_arc(cr, p.X, p.Y, p.R + outlineWidth, 0, 2 * kPi);
    SetColour(cr, outline);
    cairo_fill(cr);
  }
  for (const Puff& p : puffs) {
    cairo_new_path(cr);
    cairo_arc(cr, p.X, p.Y, p.R, 0, 2 * kPi);
    cairo_pattern_t* g = BallGradient(p.X, p.Y, p.R, light, base, shade);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to its source, so this gives up only ours; leaving it
    // out would leak a pattern per puff.
    cairo_pattern_destroy(g);
  }
}

std::vector<Puff> Ring(Scatter& rnd, double cx, double cy, int count, double distLo, double distHi, double rLo,
                       double rHi, double turn = 0) {
  std::vector<Puff> out;
  for (int i = 0; i < count; ++i) {
    // Each puff strays at most 0.3 of a step from its even place, so neighbours keep at least 0.4
    // of a step between them. With 12 puffs the step is 30 degrees, the stray 9 and the smallest
    // gap 12, which keeps holes out of the ring.
    const double a = turn + (i + rnd.Range(-0.3, 0.3)) * 2 * kPi / count;
    const double d = rnd.Range(distLo, distHi);
    out.push_back({cx + std::cos(a) * d, cy + std::sin(a) * d, rnd.Range(rLo, rHi)});
  }
  return out;
}

void Debris(cairo_t* cr, Scatter& rnd, double cx, double cy, int count, double distLo, double distHi) {
  for (int i = 0; i < count; ++i) {
    // The stray is below one whole step, so each piece stays in its own sector and the pieces fly
    // out on all sides.
    const double a = (i + rnd.Range(0, 0.6)) * 2 * kPi / count;
    const double d = rnd.Range(distLo, distHi);
    const double x = cx + std::cos(a) * d;
    const double y = cy + std::sin(a) * d;
    const double s = rnd.Range(3.5, 5.5);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rnd.Range(0, kPi));
    cairo_move_to(cr, -s, -s * 0.6);
    cairo_line_to(cr, s, -s * 0.9);
    cairo_line_to(cr, s * 0.7, s * 0.8);
    cairo_line_to(cr, -s * 0.8, s * 0.5);
    cairo_close_path(cr);
    // Cairo keeps the path outside the saved state, already transformed, so the turned piece
    // survives the restore and is painted next.
    cairo_restore(cr);
    FillAndOutline(cr, kShell, kInk, 1.6);
  }
}

void Embers(cairo_t* cr, Scatter& rnd, double cx, double cy, int count, double dist, double size) {
  for (int i = 0; i < count; ++i) {
    const double a = rnd.Range(0, 2 * kPi);
    // An even spread over the distance, not over the area, so the embers crowd towards the centre.
    const double d = rnd.Range(0, dist);
    const double x = cx + std::cos(a) * d;
    const double y = cy + std::sin(a) * d;
    cairo_new_path(cr);
    cairo_arc(cr, x, y, size * rnd.Range(0.7, 1.2), 0, 2 * kPi);
    cairo_pattern_t* g = BallGradient(x, y, size, Colour(255, 240, 150), Colour(255, 150, 30), Colour(200, 60, 10));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
}

}  // namespace

// Works in units where the body's outer radius is 40 and the origin is its centre. Only the fuse,
// cap and belt are drawn in turned coordinates; the body's light and the shine stay put while the
// bomb spins. The rim is stroked after them, over the ends of the belt and the foot of the cap.
void DrawBomb(cairo_t* cr, double x, double y, double scale, double turn, int flicker, double minLine) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  // minLine is in the caller's units, so it is divided by the scale that cairo will multiply back
  // in. A minLine of 1.3 at scale 0.33 becomes about 3.9 here and 1.3 once drawn; the full-size
  // bomb with no minLine gets 2.4.
  const double line = std::max(2.4, minLine / scale);
  // The rim's stroke lies half outside its path. With a line of 2.4 the path is at 38.8 and the
  // outer edge at 38.8 + 1.2 = 40, so a thicker line does not make the bomb larger.
  const double bodyR = 40 - line / 2;

  // Fuse and cap first: the body's rim covers the cap's foot.
  cairo_save(cr);
  cairo_rotate(cr, Rad(turn));
  cairo_move_to(cr, 0, -43);
  cairo_curve_to(cr, 1, -49, 8, -50, 6.5, -55.5);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 7);
  cairo_stroke(cr);
  // The same curve again, narrower: rope 3.8 wide over ink 7 wide leaves an ink edge of 1.6 on
  // each side. Both curves must be changed together.
  cairo_move_to(cr, 0, -43);
  cairo_curve_to(cr, 1, -49, 8, -50, 6.5, -55.5);
  SetColour(cr, kRope);
  cairo_set_line_width(cr, 3.8);
  cairo_stroke(cr);
  RoundedRectangle(cr, -10, -47, 20, 12, 3);
  // Runs across the cap from -10 to 10, so the bright stop at 0.35 lies at -3. It is set in turned
  // coordinates, so the cap's highlight turns with the cap, unlike the body's.
  cairo_pattern_t* brass = cairo_pattern_create_linear(-10, 0, 10, 0);
  cairo_pattern_add_color_stop_rgb(brass, 0, kBrassShade.R, kBrassShade.G, kBrassShade.B);
  cairo_pattern_add_color_stop_rgb(brass, 0.35, kBrassLight.R, kBrassLight.G, kBrassLight.B);
  cairo_pattern_add_color_stop_rgb(brass, 1, kBrass.R * 0.8, kBrass.G * 0.8, kBrass.B * 0.8);
  cairo_set_source(cr, brass);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(brass);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, line);
  cairo_stroke(cr);
  cairo_restore(cr);

  // The body, lit from the upper left whatever its turn.
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, bodyR, 0, 2 * kPi);
  cairo_pattern_t* shell = BallGradient(0, 0, bodyR, kShellLight, kShell, kShellShade);
  cairo_set_source(cr, shell);
  cairo_fill(cr);
  cairo_pattern_destroy(shell);

  // The riveted band turns with the fuse: it is what shows the spin.
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, bodyR, 0, 2 * kPi);
  // The belt's path reaches 42 to each side, beyond the body, so it is cut off at the body's edge.
  // The clip lasts until the outer restore and must not reach the rim or the spark.
  cairo_clip(cr);
  cairo_rotate(cr, Rad(turn));
  // A belt round the middle, bowed a little as on a ball, with its rivets.
  cairo_save(cr);
  cairo_translate(cr, 0, 2);
  cairo_scale(cr, 42, 9);
  cairo_new_path(cr);
  // From 0 to pi is the lower half of the ellipse, since y grows downwards, so the belt sags as if
  // seen from a little above.
  cairo_arc(cr, 0, 0, 1, 0, kPi);
  // Restored before stroking so that only the path is squashed. With the 42 by 9 scale still in
  // force, the line widths below would be stretched with it.
  cairo_restore(cr);
  SetColour(cr, kInk);
  // Three strokes share this path, each narrower than the last: ink of 11 under a band of 7 shows
  // 2 on each side, and the light line of 1.5 runs along the middle.
  cairo_set_line_width(cr, 11);
  cairo_stroke_preserve(cr);
  SetColour(cr, kBand);
  cairo_set_line_width(cr, 7);
  cairo_stroke_preserve(cr);
  SetColour(cr, Lighter(kBand, 0.25));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  for (int i = 1; i <= 5; ++i) {
    // Steps of 30 degrees along the same half ellipse, leaving out both ends, which the clip cuts.
    // The middle rivet, i = 3, sits at (0, 2 + 9).
    const double t = kPi * i / 6.0;
    cairo_new_path(cr);
    cairo_arc(cr, std::cos(t) * 42, 2 + std::sin(t) * 9, 2.0, 0, 2 * kPi);
    SetColour(cr, kRivet);
    cairo_fill(cr);
  }
  cairo_restore(cr);

  // Fixed shine where the light falls.
  cairo_save(cr);
  cairo_translate(cr, -15, -17);
  cairo_rotate(cr, Rad(-40));
  cairo_scale(cr, 10, 6);
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  SetColour(cr, Colour(255, 255, 255), 0.55);
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_arc(cr, -20, -11, 2.6, 0, 2 * kPi);
  SetColour(cr, Colour(255, 255, 255), 0.8);
  cairo_fill(cr);

  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, bodyR, 0, 2 * kPi);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, line);
  cairo_stroke(cr);

  // The spark at the fuse's end, turned with it.
  const double a = Rad(turn);
  const double fx = 6.5;
  const double fy = -56.5;
  // The point is turned by hand instead of turning the canvas, so the star's own angle comes from
  // flicker alone. Turn 0 leaves it at (6.5, -56.5), just above the fuse's tip; turn 90 takes it
  // to (56.5, 6.5), on the right.
  Spark(cr, fx * std::cos(a) - fy * std::sin(a), fx * std::sin(a) + fy * std::cos(a), flicker, line);
  cairo_restore(cr);
}

SpriteFrame BombFrame(int frame) {
  Drawing d(kBombFrameSize, kBombFrameSize);
  // Ten steps of 36 degrees close the circle, so frame 9 leads back into frame 0. The spark's
  // middle is about 57 from the centre and its points reach up to 10 further, close to the 70 that
  // half the frame allows; a longer fuse needs a larger frame.
  DrawBomb(d.Cr(), kBombFrameSize / 2.0, kBombFrameSize / 2.0, 1.0, 36.0 * frame, frame);
  return d.ToSprite();
}

SpriteFrame ExplosionFrame(int frame) {
  Drawing d(kExplosionFrameSize, kExplosionFrameSize);
  cairo_t* cr = d.Cr();
  const double c = kExplosionFrameSize / 2.0;
  // Seeded from the frame number alone, so a frame does not depend on which others were drawn
  // before. Within a frame, one more or one fewer random draw shifts everything drawn after it.
  Scatter rnd(0x5EED0000u + static_cast<std::uint32_t>(frame) * 7919u);

  const Rgb fireOutline = Colour(150, 34, 12);
  const Rgb smokeOutline = Colour(44, 40, 46);
  switch (frame) {
    case 0: {  // the flash
      // Sixteen rays 22.5 degrees apart, long and short in turn, gathered into one path and
      // painted together. Their feet lie 18 from the centre, hidden by the disc of radius 32 that
      // follows.
      for (int i = 0; i < 16; ++i) {
        const double a = i * kPi / 8 + 0.1;
        const double len = (i % 2 == 0) ? 66 : 50;
        const double w = 0.16;
        cairo_move_to(cr, c + std::sin(a - w) * 18, c - std::cos(a - w) * 18);
        cairo_line_to(cr, c + std::sin(a) * len, c - std::cos(a) * len);
        cairo_line_to(cr, c + std::sin(a + w) * 18, c - std::cos(a + w) * 18);
        cairo_close_path(cr);
      }
      SetColour(cr, Colour(255, 236, 120));
      cairo_fill_preserve(cr);
      SetColour(cr, Colour(255, 150, 20));
      cairo_set_line_width(cr, 2.2);
      cairo_stroke(cr);
      cairo_new_path(cr);
      cairo_arc(cr, c, c, 32, 0, 2 * kPi);
      cairo_pattern_t* g = cairo_pattern_create_radial(c, c, 4, c, c, 32);
      cairo_pattern_add_color_stop_rgb(g, 0, 1, 1, 1);
      // The gradient starts at radius 4, so this stop lies at 4 + 0.6 * 28 = 20.8.
      cairo_pattern_add_color_stop_rgb(g, 0.6, 1, 1, 0.85);
      cairo_pattern_add_color_stop_rgb(g, 1, 1, 0.86, 0.35);
      cairo_set_source(cr, g);
      cairo_fill_preserve(cr);
      cairo_pattern_destroy(g);
      SetColour(cr, Colour(255, 170, 40));
      cairo_set_line_width(cr, 2.2);
      cairo_stroke(cr);
      break;
    }
    case 1: {  // the fireball blooms
      for (int i = 0; i < 10; ++i) {
        const double a = i * 2 * kPi / 10 + rnd.Range(-0.2, 0.2);
        cairo_move_to(cr, c + std::cos(a) * 44, c + std::sin(a) * 44);
        cairo_line_to(cr, c + std::cos(a) * rnd.Range(60, 68), c + std::sin(a) * rnd.Range(60, 68));
      }
      SetColour(cr, Colour(255, 210, 60));
      cairo_set_line_width(cr, 4);
      cairo_stroke(cr);
      std::vector<Puff> puffs = Ring(rnd, c, c, 9, 24, 30, 19, 24);
      DrawPuffs(cr, puffs, Colour(255, 246, 170), Colour(255, 178, 40), Colour(236, 96, 20), fireOutline, 2.4);
      DrawPuffs(cr, {{c, c, 27}}, Colour(255, 255, 255), Colour(255, 244, 150), Colour(255, 200, 60), fireOutline, 0);
      break;
    }
    case 2: {  // full fire with flying pieces of the shell
      // Drawn before the fire, which reaches up to 46 + 20 = 66 and so overlaps the pieces at 58
      // to 66 in places.
      Debris(cr, rnd, c, c, 7, 58, 66);
      std::vector<Puff> outer = Ring(rnd, c, c, 12, 38, 46, 15, 20);
      DrawPuffs(cr, outer, Colour(255, 170, 60), Colour(232, 86, 24), Colour(176, 40, 16), fireOutline, 2.4);
      std::vector<Puff> inner = Ring(rnd, c, c, 7, 14, 22, 17, 22, 0.4);
      DrawPuffs(cr, inner, Colour(255, 240, 150), Colour(255, 168, 40), Colour(240, 100, 20), fireOutline, 0);
      DrawPuffs(cr, {{c - 2, c - 2, 15}}, Colour(255, 255, 230), Colour(255, 236, 130), Colour(255, 190, 60),
                fireOutline, 0);
      break;
    }
    case 3: {  // the fire darkens, smoke rolls out around it
      // The smoke's centre climbs from frame to frame, 2 above the middle here, then 6 and 12,
      // which makes it seem to rise.
      std::vector<Puff> smoke = Ring(rnd, c, c - 2, 13, 40, 50, 15, 20);
      DrawPuffs(cr, smoke, Colour(150, 140, 140), Colour(96, 88, 92), Colour(58, 52, 58), smokeOutline, 2.4);
      std::vector<Puff> fire = Ring(rnd, c, c, 8, 16, 26, 17, 23, 0.3);
      DrawPuffs(cr, fire, Colour(255, 180, 70), Colour(226, 76, 24), Colour(150, 36, 16), fireOutline, 2.0);
      DrawPuffs(cr, {{c, c, 13}}, Colour(255, 230, 120), Colour(255, 150, 40), Colour(226, 86, 20), fireOutline, 0);
      break;
    }
    case 4: {  // smoke with glowing embers
      std::vector<Puff> smoke = Ring(rnd, c, c - 6, 11, 26, 44, 15, 22);
      std::vector<Puff> core = Ring(rnd, c, c - 6, 5, 4, 14, 16, 21, 0.6);
      // Joined into one list so that all outlines are painted before any fill. A second DrawPuffs
      // call would draw an outline round the core, across the ring's puffs.
      smoke.insert(smoke.end(), core.begin(), core.end());
      DrawPuffs(cr, smoke, Colour(142, 136, 140), Colour(96, 90, 96), Colour(60, 56, 62), smokeOutline, 2.4);
      Embers(cr, rnd, c, c - 6, 9, 40, 4.2);
      break;
    }
    case 5: {  // the smoke thins and drifts up
      std::vector<Puff> smoke = Ring(rnd, c, c - 12, 9, 24, 46, 11, 18);
      std::vector<Puff> core = Ring(rnd, c, c - 12, 3, 4, 10, 12, 16, 1.1);
      smoke.insert(smoke.end(), core.begin(), core.end());
      DrawPuffs(cr, smoke, Colour(196, 192, 196), Colour(150, 146, 152), Colour(104, 100, 108), smokeOutline, 2.2);
      Embers(cr, rnd, c, c - 10, 3, 34, 3.2);
      break;
    }
    // Takes frame 6 and also any number outside 0 to 5.
    default: {  // the last wisps drift apart
      // Centre x, centre y and a size factor that scales both distance and radius: 1.35 puts puffs
      // 6.75 to 12.15 from their centre, with radii of 9.45 to 13.5.
      const double clouds[3][3] = {{c - 30, c - 28, 1.35}, {c + 28, c - 34, 1.2}, {c, c + 2, 1.0}};
      for (const auto& cl : clouds) {
        std::vector<Puff> wisp = Ring(rnd, cl[0], cl[1], 4, 5 * cl[2], 9 * cl[2], 7 * cl[2], 10 * cl[2]);
        DrawPuffs(cr, wisp, Colour(220, 218, 222), Colour(180, 176, 184), Colour(136, 132, 142), smokeOutline, 2.0);
      }
      break;
    }
  }
  return d.ToSprite();
}

void DrawIcon(cairo_t* cr, int size) {
  const double k = size / 32.0;
  // Low and left of the middle, to leave room for the fuse leaning right. At 32 pixels the body's
  // radius is 13.2, so it spans 1.3 to 27.7 across and ends at 31.7 below, with the spark near
  // (27.7, 5.1). The outline would be 0.65 wide at 16 pixels and is held at 1.
  DrawBomb(cr, 14.5 * k, 18.5 * k, 0.33 * k, 38.0, 0, std::max(1.0, 1.3 * k));
}

std::vector<std::uint32_t> IconPixels() {
  Drawing d(32, 32);
  DrawIcon(d.Cr(), 32);
  const SpriteFrame sprite = d.ToSprite();
  std::vector<std::uint32_t> out(32 * 32, 0);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The sprite's mask is black where the bomb covers, so each pixel becomes either fully
      // opaque or 0, with no soft edge.
      if (sprite.Mask.At(x, y) == 0x000000)
        out[static_cast<std::size_t>(y) * 32 + x] = 0xFF000000u | sprite.Picture.At(x, y);
    }
  }
  return out;
}

namespace {

// Lowest byte first whatever the machine's own order: 0x1234 in 2 bytes gives 34 12. Bits above
// the given bytes are dropped.
void PutLittle(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// One image of an .ico: a PNG file for 256 pixels, else a bitmap of straight (not premultiplied)
// BGRA rows from the bottom, twice the height for the AND mask that follows (all clear: the alpha
// says what shows).
std::string IconImage(int size) {
  Drawing d(size, size);
  DrawIcon(d.Cr(), size);
  // Cairo may hold back drawing, so it must be flushed before the pixel memory is read directly
  // below.
  cairo_surface_flush(d.Surface());
  std::string out;
  if (size >= 256) {
    cairo_surface_write_to_png_stream(
        d.Surface(),
        [](void* closure, const unsigned char* data, unsigned int length) {
          // Called once for each chunk, so it appends. It cannot capture and still be passed as a
          // C function pointer, so the string comes in through closure.
          static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
          return CAIRO_STATUS_SUCCESS;
        },
        &out);
    return out;
  }
  PutLittle(out, 40, 4);  // BITMAPINFOHEADER
  PutLittle(out, static_cast<std::uint32_t>(size), 4);
  PutLittle(out, static_cast<std::uint32_t>(2 * size), 4);
  PutLittle(out, 1, 2);
  PutLittle(out, 32, 2);
  // Six zero fields fill the header up to its stated 40 bytes: 16 so far and 6 * 4 = 24.
  for (int i = 0; i < 6; ++i) PutLittle(out, 0, 4);
  const unsigned char* pixels = cairo_image_surface_get_data(d.Surface());
  const int stride = cairo_image_surface_get_stride(d.Surface());
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      std::uint32_t p = 0;
      std::memcpy(&p, pixels + static_cast<std::size_t>(y) * stride + 4 * x, 4);
      const std::uint32_t a = p >> 24;
      // Undoes cairo's premultiplied alpha, rounding to the nearest: a stored 64 at alpha 128
      // gives (16320 + 64) / 128 = 128. Alpha 0 has no colour to recover and would divide by zero;
      // the limit of 255 keeps a channel from spilling into its neighbour.
      auto straight = [a](std::uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
      PutLittle(out, a << 24 | straight(p >> 16 & 0xFF) << 16 | straight(p >> 8 & 0xFF) << 8 | straight(p & 0xFF), 4);
    }
  }
  // One bit per pixel, each row padded to a multiple of 4 bytes: 16 pixels take 4 bytes, 48 take
  // 8.
  const int maskRow = (size + 31) / 32 * 4;
  out.append(static_cast<std::size_t>(maskRow) * size, '\0');
  return out;
}

// Builds the whole file in memory first, since the directory at its start needs every image's
// length and offset. Images are matched to sizes by index, so both loops must follow
// kWindowsIconSizes in the same order.
void WriteWindowsIcon(const std::string& path) {
  std::vector<std::string> images;
  for (int size : kWindowsIconSizes) images.push_back(IconImage(size));
  std::string file;
  PutLittle(file, 0, 2);  // ICONDIR
  PutLittle(file, 1, 2);
  PutLittle(file, static_cast<std::uint32_t>(images.size()), 2);
  // The first image follows a 6-byte header and 16 bytes per entry: with six sizes, at 6 + 96 =
  // 102. Each entry then moves the offset on by its image's length.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const int size = kWindowsIconSizes[i];
    PutLittle(file, size >= 256 ? 0 : static_cast<std::uint32_t>(size), 1);  // 0 is 256
    PutLittle(file, size >= 256 ? 0 : static_cast<std::uint32_t>(size), 1);
    PutLittle(file, 0, 2);  // no palette, reserved
    PutLittle(file, 1, 2);  // planes
    PutLittle(file, 32, 2);
    PutLittle(file, static_cast<std::uint32_t>(images[i].size()), 4);
    PutLittle(file, offset, 4);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const std::string& image : images) file += image;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) throw std::runtime_error(path + ": cannot be created");
  // Kept until after fclose, so the file is closed even after a short write. Closing flushes the
  // buffer and can fail too, so both results count.
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  if (std::fclose(out) != 0 || !written) throw std::runtime_error(path + ": cannot be written");
}

}  // namespace

// Creates the folder with its parents if needed. The first failure throws, leaving the icons
// already written in place; a path is logged only after its file is complete.
void WriteDesktopIcons(const std::string& folder, std::ostream& log) {
  std::filesystem::create_directories(folder);
  for (int size : kDesktopIconSizes) {
    Drawing d(size, size);
    DrawIcon(d.Cr(), size);
    const std::string path = folder + "/tamblix-" + std::to_string(size) + ".png";
    if (cairo_surface_write_to_png(d.Surface(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
      throw std::runtime_error(path + ": cannot be written as PNG");
    }
    log << path << "\n";
  }
  WriteWindowsIcon(folder + "/tamblix.ico");
  log << folder + "/tamblix.ico\n";
}

std::string IconSource() {
  const std::vector<std::uint32_t> pixels = IconPixels();
  std::string out =
      "// The window icon: a lit bomb, 32 x 32, row by row from the top. 0xFFRRGGBB where the bomb\n"
      "// covers the pixel, 0 where the icon is transparent.\n"
      "// Written by tamblix-datagen --icon ui/GameIcon.inc; change the drawing there, not here.\n"
      "static const unsigned int kGameIcon[1024] = {\n";
  // A cell is 12 characters, such as " 0xFF323A56,", and the closing zero, so 16 is enough.
  char cell[16];
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (i % 8 == 0) out += "   ";
    std::snprintf(cell, sizeof cell, " 0x%08X,", pixels[i]);
    out += cell;
    // Eight to a row divides 1024 evenly into 128 rows, so the last row also gets its line break
    // before the closing brace.
    if (i % 8 == 7) out += "\n";
  }
  out += "};\n";
  return out;
}

}  // namespace datagen

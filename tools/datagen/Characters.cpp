// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/datagen/Characters.h"

#include <cmath>

namespace datagen {

namespace {

// Paints a round cartoon figure with Cairo in back-to-front layers: arms, shoes, body, belly,
// outline, headgear and face. DrawCharacter moves the origin to the ground point and applies the
// scale, so the part helpers work in pose units, with negative y above the ground. Most helpers
// multiply sideways offsets by a facing of +1 or -1 to mirror the figure. They share the Cairo
// context and its round line caps and joins, so the order of the calls decides what covers what.
// CharacterFrame picks a pose from the JumpPoses table and renders it on a new square canvas.
const Rgb kGlove = Colour(246, 246, 250);
const Rgb kMouth = Colour(128, 24, 36);
const Rgb kTongue = Colour(240, 110, 120);
const Rgb kWhite = Colour(255, 255, 255);
constexpr double kLine = 2.4;

double Rad(double degrees) { return degrees * kPi / 180.0; }

// Direction `angle` degrees from straight down, turned outwards on `side` (+1 right, -1 left).
void Direction(double angle, int side, double& dx, double& dy) {
  // Cairo's y axis grows downwards, so an angle of 0 gives (0, 1). With side -1, 90 degrees gives
  // (-1, 0), and 180 degrees gives (0, -1), which points up.
  dx = std::sin(Rad(angle)) * side;
  dy = std::cos(Rad(angle));
}

void FillEllipseGradient(cairo_t* cr, double cx, double cy, double rx, double ry, const Rgb& light, const Rgb& base,
                         const Rgb& shade) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  // The circle and the gradient are both built for radius 1 and stretched together by this scale,
  // so the shading follows the ellipse. Neither radius may be zero, because a scale that cannot be
  // inverted puts the context into an error state.
  cairo_scale(cr, rx, ry);
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_pattern_t* p = BallGradient(0, 0, 1, light, base, shade);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  // The context holds its own reference to its source pattern, so this drops only the local one.
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

// Separate from the fill so that DrawCharacter can paint belly and soot in between and still have
// the ink line on top of their edges.
void OutlineEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, double width) {
  Ellipse(cr, cx, cy, rx, ry);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void DrawArm(cairo_t* cr, const CharacterLook& look, const Pose& pose, int side) {
  double sx = 0;
  double sy = 0;
  Direction(pose.ShoulderAt, side, sx, sy);
  // The arm starts a little inside the body, so its root is hidden behind it.
  const double shoulderX = sx * (pose.BodyRx - 5);
  // For the standing pose, 100 degrees on the right side gives x = 0.985 * 33.5 = 33.0 and y = -46
  // - 0.174 * 32 = -51.6, a little above the body's centre.
  const double shoulderY = pose.BodyY + sy * (pose.BodyRy - 5);
  double dx = 0;
  double dy = 0;
  Direction(pose.ArmAngle, side, dx, dy);
  // Adds back the 5 units by which the shoulder was moved inwards, so the part of the arm that
  // shows stays near ArmLength.
  const double reach = pose.ArmLength + 5;
  const double handX = shoulderX + dx * reach;
  const double handY = shoulderY + dy * reach;

  cairo_move_to(cr, shoulderX, shoulderY);
  cairo_line_to(cr, handX, handY);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 10.5);
  cairo_stroke(cr);
  // The stroke above consumed the path, so the same line is laid again. A width of 6 over 10.5
  // leaves 2.25 units of ink along either side.
  cairo_move_to(cr, shoulderX, shoulderY);
  cairo_line_to(cr, handX, handY);
  SetColour(cr, look.Body);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);

  cairo_new_path(cr);
  cairo_arc(cr, handX, handY, 6.2, 0, 2 * kPi);
  cairo_pattern_t* p = BallGradient(handX, handY, 6.2, kWhite, kGlove, Colour(190, 190, 205));
  cairo_set_source(cr, p);
  // Keeps the circle as the current path for the ink stroke that follows.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, kLine);
  cairo_stroke(cr);
}

void DrawShoe(cairo_t* cr, const CharacterLook& look, const Pose& pose, int side, int facing) {
  const double cx = side * pose.FootSpread + facing * 2.5;
  // With no lift or tilt the shoe's lower edge is at -6.6 + 6.2 = -0.4, and half of the 2.4 wide
  // outline takes it to 0.8 below the ground line. CharacterFrame's choice of y depends on this.
  const double cy = -6.6 - pose.FootLift;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  // A positive angle turns clockwise on screen. Multiplying by facing therefore lowers the toe
  // whether it points right or left.
  cairo_rotate(cr, Rad(pose.FootTilt) * facing);
  // A rounded sneaker, the toe towards the facing side.
  cairo_new_path(cr);
  cairo_save(cr);
  cairo_translate(cr, facing * 1.5, 0);
  cairo_scale(cr, 12.5, 6.2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  // The path is not part of the state that Cairo saves, so the ellipse survives this restore.
  // Dropping the 12.5 by 6.2 scale before the stroke keeps the outline equally thick all round.
  cairo_restore(cr);
  cairo_pattern_t* p = BallGradient(0, 0, 12, Lighter(look.Shoe, 0.45), look.Shoe, Darker(look.Shoe, 0.35));
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, kLine);
  cairo_stroke(cr);
  // White sole.
  cairo_move_to(cr, -9 + facing * 1.5, 3.4);
  cairo_line_to(cr, 9 + facing * 1.5, 3.4);
  SetColour(cr, kWhite);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// Happy replaces the whole eye with a closed arch and returns early. The other moods share the
// white and its outline; Dazed then gets a spiral where the rest get a pupil and a glint.
void DrawEye(cairo_t* cr, double cx, double cy, double rx, double ry, int facing, Mood mood) {
  if (mood == Mood::Happy) {
    // Closed with joy: an upward arch.
    cairo_new_path(cr);
    // With y growing downwards, the sweep from 1.1 pi to 1.9 pi passes through 1.5 pi, the topmost
    // point, and so makes an arch.
    cairo_arc(cr, cx, cy + ry * 0.35, rx * 0.9, kPi * 1.1, kPi * 1.9);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 2.8);
    cairo_stroke(cr);
    return;
  }
  Ellipse(cr, cx, cy, rx, ry);
  SetColour(cr, kWhite);
  cairo_fill_preserve(cr);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 2.0);
  cairo_stroke(cr);
  if (mood == Mood::Dazed) {
    // A dizzy spiral.
    cairo_new_path(cr);
    for (int i = 0; i <= 40; ++i) {
      const double t = i / 40.0;
      // The angle runs to 4.2 pi, or 2.1 turns, while the radius grows evenly from 0 to 0.75 of
      // the eye's half width, which keeps the spiral inside the white.
      const double a = t * 4.2 * kPi;
      const double r = t * rx * 0.75;
      const double px = cx + std::cos(a) * r;
      const double py = cy + std::sin(a) * r * ry / rx;
      if (i == 0) cairo_move_to(cr, px, py);
      else cairo_line_to(cr, px, py);
    }
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return;
  }
  // The pupil is shifted towards the facing side. Its outer edge reaches 0.38 + 0.52 = 0.9 of the
  // eye's half width, just short of the rim.
  const double px = cx + facing * rx * 0.38;
  const double py = cy + ry * 0.08;
  Ellipse(cr, px, py, rx * 0.52, ry * 0.6);
  SetColour(cr, kInk);
  cairo_fill(cr);
  cairo_new_path(cr);
  // The glint is not multiplied by facing: it stays up and to the left of the pupil's centre for
  // both directions.
  cairo_arc(cr, px - rx * 0.18, py - ry * 0.25, rx * 0.2, 0, 2 * kPi);
  SetColour(cr, kWhite);
  cairo_fill(cr);
}

void DrawFace(cairo_t* cr, const Pose& pose, int facing) {
  const double rx = pose.BodyRx;
  const double ry = pose.BodyRy;
  const double faceX = facing * rx * 0.3;
  const double eyeY = pose.BodyY - ry * 0.16;
  const double eyeRx = 7.4;
  const double eyeRy = 9.8;
  const double gap = 9.2;
  // Front is the eye nearer the side he looks to. For a half width of 38.5 and facing +1, faceX is
  // 11.55, the front eye is at 20.75 and the back one at 2.35. The back eye is drawn slightly
  // smaller, as on a turned head.
  const double frontX = faceX + facing * gap;
  const double backX = faceX - facing * gap;
  DrawEye(cr, backX, eyeY, eyeRx * 0.92, eyeRy * 0.95, facing, pose.Face);
  DrawEye(cr, frontX, eyeY, eyeRx, eyeRy, facing, pose.Face);

  if (pose.Face == Mood::Eager) {
    // Eyebrows set for the effort.
    for (const double ex : {backX, frontX}) {
      // The comparison with faceX finds which side of the face the eye is on, so that inner always
      // lies towards the middle. The inner end is set 2.5 units lower than the outer one, which
      // gives the frown.
      const double inner = ex + (ex < faceX ? 1 : -1) * 5;
      const double outer = ex - (ex < faceX ? 1 : -1) * 6;
      cairo_move_to(cr, outer, eyeY - eyeRy - 3.5);
      cairo_line_to(cr, inner, eyeY - eyeRy - 1.0);
    }
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 2.6);
    cairo_stroke(cr);
  }

  // Rosy cheeks.
  if (pose.Face != Mood::Dazed) {
    for (const double ex : {backX - facing * 4.0, frontX + facing * 5.0}) {
      Ellipse(cr, ex, eyeY + eyeRy + 3.5, 5, 3);
      SetColour(cr, Colour(255, 110, 110), 0.45);
      cairo_fill(cr);
    }
  }

  const double mouthX = faceX + facing * 1.5;
  const double mouthY = eyeY + eyeRy + 6.5;
  cairo_new_path(cr);
  switch (pose.Face) {
    case Mood::Calm:
      // The sweep from 0.2 pi to 0.8 pi passes through the lowest point of the circle, so the arc
      // is a smile.
      cairo_arc(cr, mouthX, mouthY - 4.5, 6.5, kPi * 0.2, kPi * 0.8);
      SetColour(cr, kInk);
      cairo_set_line_width(cr, 2.3);
      cairo_stroke(cr);
      break;
    case Mood::Eager:
      Ellipse(cr, mouthX, mouthY, 3.6, 3.0);
      FillAndOutline(cr, kMouth, kInk, 2.0);
      break;
    case Mood::Cheer:
    case Mood::Happy: {
      // Both moods use one shape sized by w. For Happy the lower curve bottoms out at 0.75 * 1.1 *
      // 9.5 - 0.25 * 2.5, about 7.2 units below mouthY.
      const double w = pose.Face == Mood::Happy ? 9.5 : 7.5;
      cairo_move_to(cr, mouthX - w, mouthY - 2.5);
      cairo_curve_to(cr, mouthX - w * 0.8, mouthY + w * 1.1, mouthX + w * 0.8, mouthY + w * 1.1, mouthX + w,
                     mouthY - 2.5);
      cairo_close_path(cr);
      SetColour(cr, kMouth);
      cairo_fill_preserve(cr);
      cairo_save(cr);
      cairo_clip_preserve(cr);
      Ellipse(cr, mouthX, mouthY + w * 0.85, w * 0.55, w * 0.42);
      SetColour(cr, kTongue);
      cairo_fill(cr);
      cairo_restore(cr);
      SetColour(cr, kInk);
      cairo_set_line_width(cr, 2.2);
      cairo_stroke(cr);
      break;
    }
    case Mood::Dazed:
      cairo_move_to(cr, mouthX - 7, mouthY);
      // Odd points go up by 2.2 and even ones down by 0.8. The fourth ends at -7 + 14 = +7, so the
      // zigzag is centred on mouthX.
      for (int i = 1; i <= 4; ++i) cairo_line_to(cr, mouthX - 7 + i * 3.5, mouthY + ((i % 2) ? -2.2 : 0.8));
      SetColour(cr, kInk);
      cairo_set_line_width(cr, 2.0);
      cairo_stroke(cr);
      break;
  }
}

void DrawTuft(cairo_t* cr, const CharacterLook& look, const Pose& pose, int facing) {
  const double topY = pose.BodyY - pose.BodyRy;
  // Three strands leaning away from where he looks.
  const double strands[3][3] = {{-7, -9, -16}, {0, -11, -4}, {6, -8, 9}};
  for (const auto& s : strands) {
    // A row holds the base offset, the tip's height and the tip's lean. With facing +1 the first
    // strand has its base at -7 - 3 = -10 and its tip at -10 - 9.6 - 4 = -23.6, while the third
    // goes from 3 to 4.4.
    const double baseX = facing * s[0] - facing * 3;
    const double tipX = baseX + facing * s[2] * 0.6 - facing * 4;
    const double tipY = topY + s[1];
    // Starts 5 units below the top of the body, so the root overlaps the curved edge and no gap
    // shows.
    cairo_move_to(cr, baseX - 4.5, topY + 5);
    cairo_curve_to(cr, baseX - 4, topY - 2, tipX - 2, tipY + 4, tipX, tipY);
    cairo_curve_to(cr, tipX + 2, tipY + 6, baseX + 5, topY - 1, baseX + 4.5, topY + 5);
    cairo_close_path(cr);
    FillAndOutline(cr, look.Accent, kInk, 2.0);
  }
}

void BodyPath(cairo_t* cr, const Pose& pose) { Ellipse(cr, 0, pose.BodyY, pose.BodyRx, pose.BodyRy); }

void DrawHeadband(cairo_t* cr, const CharacterLook& look, const Pose& pose, int facing) {
  const double rx = pose.BodyRx;
  const double ry = pose.BodyRy;
  // Both edges are fractions of the half height, so the band moves with a squashed or stretched
  // body. When standing they lie at -75.6 and about -67.1.
  const double top = pose.BodyY - ry * 0.8;
  const double bottom = pose.BodyY - ry * 0.57;
  // The tails of the knot flutter behind, drawn first so the band covers their roots.
  const double knotX = -facing * rx * 0.86;
  const double knotY = (top + bottom) / 2 + 1;
  for (const double spread : {-1.0, 1.0}) {
    const double tipX = knotX - facing * 10;
    const double tipY = knotY + 3 + spread * 5.5;
    cairo_move_to(cr, knotX, knotY - 2.5);
    cairo_curve_to(cr, knotX - facing * 6, knotY - 1 + spread * 3, tipX + facing * 3, tipY - 2, tipX, tipY);
    cairo_line_to(cr, tipX + facing * 1.5, tipY + 4);
    cairo_curve_to(cr, knotX - facing * 5, knotY + 4 + spread * 2, knotX - facing * 2, knotY + 3, knotX, knotY + 2.5);
    cairo_close_path(cr);
    FillAndOutline(cr, look.Accent, kInk, 1.8);
  }
  cairo_save(cr);
  BodyPath(cr, pose);
  // The band and its stripe are drawn 2 units wider than the body on both sides, and this clip
  // trims them to its curve. Only the restore below lifts the clip.
  cairo_clip(cr);
  // The band follows the body's curve a little.
  cairo_move_to(cr, -rx - 2, top + 2);
  cairo_curve_to(cr, -rx * 0.4, top - 3, rx * 0.4, top - 3, rx + 2, top + 2);
  cairo_line_to(cr, rx + 2, bottom + 2);
  cairo_curve_to(cr, rx * 0.4, bottom - 3, -rx * 0.4, bottom - 3, -rx - 2, bottom + 2);
  cairo_close_path(cr);
  SetColour(cr, look.Accent);
  cairo_fill_preserve(cr);
  SetColour(cr, kInk);
  cairo_set_line_width(cr, 2.0);
  cairo_stroke(cr);
  // A white stripe along it.
  const double mid = (top + bottom) / 2;
  cairo_move_to(cr, -rx - 2, mid + 2);
  cairo_curve_to(cr, -rx * 0.4, mid - 3, rx * 0.4, mid - 3, rx + 2, mid + 2);
  SetColour(cr, kWhite, 0.85);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_new_path(cr);
  // Drawn after the clip is lifted, because at 0.86 of the half width the knot lies outside the
  // body, whose edge at this height is at about 0.75.
  cairo_arc(cr, knotX, knotY, 3.6, 0, 2 * kPi);
  FillAndOutline(cr, Darker(look.Accent, 0.15), kInk, 1.8);
}

void DrawSoot(cairo_t* cr, const Pose& pose) {
  cairo_save(cr);
  BodyPath(cr, pose);
  cairo_clip(cr);
  // A row holds x and y as fractions of the body's radii, then the spot's half height in pose
  // units. The spots thus keep their places on a squashed body but not their proportion to it.
  const double spots[3][3] = {{-0.55, -0.45, 6}, {0.6, 0.4, 5}, {-0.3, 0.55, 4.5}};
  for (const auto& s : spots) {
    Ellipse(cr, s[0] * pose.BodyRx, pose.BodyY + s[1] * pose.BodyRy, s[2] * 1.3, s[2]);
    SetColour(cr, Colour(70, 64, 70), 0.32);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

}  // namespace

const CharacterLook& LeftLook() {
  // The values are matched to CharacterLook's fields by position, and six of them share the type
  // Rgb. Reordering those fields would swap colours without a compile error.
  static const CharacterLook look{Colour(246, 150, 38),
                                  Colour(255, 218, 130),
                                  Colour(206, 92, 18),
                                  Colour(255, 232, 176),
                                  Colour(214, 44, 52),
                                  Colour(222, 98, 22),
                                  false};
  return look;
}

const CharacterLook& RightLook() {
  static const CharacterLook look{Colour(72, 196, 98),
                                  Colour(178, 244, 156),
                                  Colour(24, 124, 64),
                                  Colour(214, 250, 200),
                                  Colour(44, 92, 214),
                                  Colour(228, 42, 58),
                                  true};
  return look;
}

const std::array<Pose, 6>& JumpPoses() {
  // BodyY + BodyRy is the underside of the body and stays between -9 and -7 here, so that it
  // overlaps the shoes. Change the two together: the crouch has a half height of only 32 and
  // therefore a centre at -40.
  static const std::array<Pose, 6> poses{{
      // rx    ry    y      shoulder arm  length lift spread tilt mood
      {38.5, 37.0, -46.0, 100, 22, 9, 0, 16, 0, Mood::Calm},        // standing
      {42.0, 32.0, -40.0, 122, 42, 9, 0, 20, 0, Mood::Eager},       // crouching, ready to spring
      {38.0, 37.5, -46.5, 124, 105, 8, 0, 14, 8, Mood::Eager},      // springing off
      {35.5, 39.0, -46.0, 112, 135, 11, 1.5, 11, 14, Mood::Cheer},  // stretching up
      {35.0, 39.0, -46.0, 116, 155, 12, 1, 10, 12, Mood::Cheer},    // stretched
      {36.0, 38.5, -46.0, 118, 168, 13, 0.5, 12, 10, Mood::Cheer},  // arms up at the top
  }};
  return poses;
}

void DrawCharacter(cairo_t* cr, double x, double y, double scale, int facing, const CharacterLook& look,
                   const Pose& pose) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // Scaling after the translation keeps (x, y) fixed as the ground point. Line widths grow with
  // the figure too.
  cairo_scale(cr, scale, scale);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

  DrawArm(cr, look, pose, -1);
  DrawArm(cr, look, pose, +1);
  // The rear shoe goes first so that the front one covers it where they meet. At a spread of 10
  // the centres are 20 apart, but the shoes are 25 wide.
  DrawShoe(cr, look, pose, -facing, facing);
  DrawShoe(cr, look, pose, facing, facing);

  FillEllipseGradient(cr, 0, pose.BodyY, pose.BodyRx, pose.BodyRy, look.BodyLight, look.Body, look.BodyShade);
  cairo_save(cr);
  // The belly reaches down to the body's lowest point and would spill over the curve beside it
  // without this clip.
  BodyPath(cr, pose);
  cairo_clip(cr);
  Ellipse(cr, facing * pose.BodyRx * 0.22, pose.BodyY + pose.BodyRy * 0.5, pose.BodyRx * 0.62, pose.BodyRy * 0.5);
  SetColour(cr, look.Belly, 0.8);
  cairo_fill(cr);
  cairo_restore(cr);
  if (pose.Face == Mood::Dazed) DrawSoot(cr, pose);
  OutlineEllipse(cr, 0, pose.BodyY, pose.BodyRx, pose.BodyRy, kLine + 0.4);

  if (look.Headband) {
    DrawHeadband(cr, look, pose, facing);
  } else {
    DrawTuft(cr, look, pose, facing);
  }
  DrawFace(cr, pose, facing);
  cairo_restore(cr);
}

// The frame number must be 0 to 5, since it indexes the pose array without a bounds check.
SpriteFrame CharacterFrame(const CharacterLook& look, int facing, int frame) {
  Drawing d(kCharacterFrameSize, kCharacterFrameSize);
  // The shoes' outline reaches the last row of the frame: the feet touch the floor.
  DrawCharacter(d.Cr(), kCharacterFrameSize / 2.0, kCharacterFrameSize - 0.6, 1.0, facing, look,
                JumpPoses()[static_cast<std::size_t>(frame)]);
  return d.ToSprite();
}

}  // namespace datagen

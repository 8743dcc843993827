// SPDX-License-Identifier: GPL-2.0-or-later
// The two players: round arcade characters drawn in any pose, at any size, facing either way.
// The left player is an orange fellow with a tuft of hair, the right one a green fellow with a red
// headband; both look towards the net.
#pragma once

#include <array>

#include "tools/datagen/Raster.h"

namespace datagen {

struct CharacterLook {
  Rgb Body;
  Rgb BodyLight;
  Rgb BodyShade;
  Rgb Belly;
  Rgb Shoe;
  Rgb Accent;     // the tuft or the headband
  bool Headband;  // false: a tuft of hair
};

const CharacterLook& LeftLook();   // "Char1"
const CharacterLook& RightLook();  // "Char2"

enum class Mood { Calm, Eager, Cheer, Happy, Dazed };

// A pose in sprite pixels (scale 1), measured from the middle of the ground under the feet,
// y upwards negative.
struct Pose {
  double BodyRx;      // half width of the round body
  double BodyRy;      // half height
  double BodyY;       // centre of the body above the ground (negative)
  double ShoulderAt;  // where the arms leave the body: degrees from straight down, outwards
  double ArmAngle;    // where the arms point: 0 straight down, 90 sideways, 180 straight up
  double ArmLength;
  double FootLift;    // feet off the ground
  double FootSpread;  // half the distance between the feet
  double FootTilt;    // degrees; toes down when jumping
  Mood Face;
};

// The six frames of the jump: standing, crouch, spring, stretch, stretch, arms up. The game plays
// them forward while the player rises and backward while he falls. The first and the last frame
// are held when the animation stops, on the floor too (a player who has not jumped yet in a match
// shows the last one), so both stand with their feet on the ground.
const std::array<Pose, 6>& JumpPoses();

// Draws the character with the middle of its feet's ground line at (x, y). `facing` is +1 to look
// right, -1 to look left.
void DrawCharacter(cairo_t* cr, double x, double y, double scale, int facing, const CharacterLook& look,
                   const Pose& pose);

// Frame `frame` of a player's sprite set: 100 x 100, the feet on the bottom row of the frame,
// so that a player centred on y = 400 stands on the floor line y = 450.
SpriteFrame CharacterFrame(const CharacterLook& look, int facing, int frame);

constexpr int kCharacterFrameSize = 100;

}  // namespace datagen

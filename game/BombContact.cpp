// SPDX-License-Identifier: GPL-2.0-or-later
// Contact between one player and the bomb, two circles. The bomb (never the player) is pushed out
// along the line of the centres until the circles just touch. The first tick of a contact also
// reflects the bomb's speed along that line, adds the depth of the overlap and the player's whole
// velocity; the player's Touching latch keeps a lasting contact to that one impulse.
#include "game/BombContact.h"

#include <cmath>

namespace game {

void ResolveBombContact(Actor& player) {
  Actor& bomb = Bomb;

  // The line of the centres, from the bomb's to the player's; the differences taken in 16 bits.
  const float dx = Float32(Sub16(player.X, bomb.X));
  const float dy = Float32(Sub16(player.Y, bomb.Y));

  // The distance of the centres and the touching distance.
  const double dx64 = static_cast<double>(dx);
  const double dy64 = static_cast<double>(dy);
  const float d = Float32(std::sqrt(dx64 * dx64 + dy64 * dy64));
  const Int16 r = Add16(player.Radius, bomb.Radius);

  // No overlap, or the centres on one point: the latch opens.
  if (d == 0.0f || d >= r) {
    player.Touching = False16;
    return;
  }

  // The overlap depth, and the bomb's speed towards the player's centre before this call.
  const double d64 = static_cast<double>(d);
  const float o = Float32(static_cast<double>(r) - d64);
  const float a = Float32((static_cast<double>(bomb.VY) * dy64 + static_cast<double>(bomb.VX) * dx64) / d64);

  // Push-out: the bomb to the touching distance on the line of the centres, every tick of a contact.
  bomb.X = Nearest(static_cast<double>(player.X) - (dx64 / d64) * r);
  bomb.Y = Nearest(static_cast<double>(player.Y) - (dy64 / d64) * r);

  // The latch: a contact that began on an earlier tick gives no further impulse ...
  if (player.Touching == True16) return;

  // ... and this one closes it.
  player.Touching = True16;

  // A bomb already moving away gets no impulse.
  if (a < 0.0f) return;

  // The impulse: the speed towards the player reflected, the depth and the player's velocity
  // added, each sum from left to right.
  const double k = 2.0 * static_cast<double>(a) + static_cast<double>(o);
  bomb.VX = Float32(static_cast<double>(bomb.VX) - k * (dx64 / d64) + static_cast<double>(player.VX));
  bomb.VY = Float32(static_cast<double>(bomb.VY) - k * (dy64 / d64) + static_cast<double>(player.VY));
}

}  // namespace game

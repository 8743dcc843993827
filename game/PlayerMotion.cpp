// SPDX-License-Identifier: GPL-2.0-or-later
// One tick of a player's motion: fall or land, walk, walls, net. A player never bounces: the
// walls and the net only hold its position and leave its VX as the controls set it.
#include "game/PlayerMotion.h"

namespace game {

void StepPlayer(Actor& player) {
  // Vertical move: the 16-bit Y and the float VY meet in 64-bit floating point.
  player.Y = Nearest(static_cast<double>(player.Y) + static_cast<double>(player.VY));

  // Gravity in the air, or the landing, judged on the new Y.
  const Int16 standY = Sub16(FloorY, player.Radius);
  if (player.Y < standY) {
    player.VY = Float32(static_cast<double>(player.VY) + Gravity);
    // The fall begins: the jump frames run backwards from here on.
    if (player.VY > 0.0f && player.ActiveSet == 0) player.AnimDirection = 1;
  } else if (player.VY > 0.0f) {
    player.Landed = True16;
    player.VY = 0.0f;
    player.Y = Sub16(FloorY, player.Radius);
  }
  // On or below the floor line with VY <= 0 (standing): no gravity on this tick.

  // Horizontal move.
  player.X = Nearest(static_cast<double>(player.X) + static_cast<double>(player.VX));

  // Walls: the left one first, then the right one with the X that the left one left.
  if (Sub16(player.X, player.Radius) < 0) player.X = player.Radius;
  if (Add16(player.X, player.Radius) > WallRightX) player.X = Sub16(WallRightX, player.Radius);

  // The net holds a player whose feet are below its top on the half his centre is in.
  if (Add16(player.Y, player.Radius) > NetTopY) {
    const Int16 leftEdge = Sub16(player.X, player.Radius);
    if (static_cast<double>(player.X) >= NetX && static_cast<double>(leftEdge) <= NetX) {
      player.X = Nearest(NetX + player.Radius);
    }
    const Int16 rightEdge = Add16(player.X, player.Radius);
    if (static_cast<double>(player.X) < NetX && static_cast<double>(rightEdge) > NetX) {
      player.X = Nearest(NetX - player.Radius);
    }
  }
}

}  // namespace game

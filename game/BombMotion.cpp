// SPDX-License-Identifier: GPL-2.0-or-later
// One tick of the bomb's flight. The order is the bomb's whole character: it moves with the speed
// the last tick left it (even above the cap after a hard hit), and the cap comes at the very end.
#include "game/BombMotion.h"

#include <cmath>

namespace game {

void StepBomb() {
  Actor& bomb = Bomb;

  // Vertical move, with the speed the last tick left.
  bomb.Y = Nearest(static_cast<double>(bomb.Y) + static_cast<double>(bomb.VY));

  // Ceiling: a move that ends more than three radii above the window stops the rise.
  if (bomb.Y < Mul16(-3, bomb.Radius)) bomb.VY = 0.0f;

  // Gravity in the air; on the floor a rebound at one fixed speed, whatever the impact.
  if (bomb.Y < Sub16(FloorY, bomb.Radius)) {
    bomb.VY = Float32(static_cast<double>(bomb.VY) + Gravity);
  } else if (bomb.VY > 0.0f) {
    bomb.Y = Sub16(FloorY, bomb.Radius);
    bomb.VY = static_cast<float>(BombReboundVY);
    bomb.Bounces = Add16(bomb.Bounces, 1);
  }

  // Drag: a whole half pixel off the size of VX, not clipped at zero, so a VX below 0.5
  // swings from one sign to the other for ever.
  if (bomb.VX != 0.0f) {
    const double vx = static_cast<double>(bomb.VX);
    bomb.VX = Float32(vx - BombDrag * vx / std::fabs(vx));
  }

  // Horizontal move.
  bomb.X = Nearest(static_cast<double>(bomb.X) + static_cast<double>(bomb.VX));

  // Walls rebound the bomb: the left one first, then the right one with the X it left.
  if (Sub16(bomb.X, bomb.Radius) < 0) {
    bomb.VX = -bomb.VX;
    bomb.X = bomb.Radius;
  }
  if (Add16(bomb.X, bomb.Radius) > WallRightX) {
    bomb.VX = -bomb.VX;
    bomb.X = Sub16(WallRightX, bomb.Radius);
  }

  // The net, for a bomb whose bottom is below its top: a bomb moving towards the net from the
  // half its centre is in rebounds; the net set-down puts one moving away, or not at all, on the
  // other half. The first test is inclusive, the second strict.
  if (Add16(bomb.Y, bomb.Radius) > NetTopY) {
    const Int16 leftEdge = Sub16(bomb.X, bomb.Radius);
    if (static_cast<double>(bomb.X) >= NetX && static_cast<double>(leftEdge) <= NetX) {
      if (bomb.VX < 0.0f) {
        bomb.X = Nearest(NetX + bomb.Radius);
        bomb.VX = -bomb.VX;
      } else {
        bomb.X = Nearest(NetX - bomb.Radius);
      }
    }
    const Int16 rightEdge = Add16(bomb.X, bomb.Radius);
    if (static_cast<double>(bomb.X) < NetX && static_cast<double>(rightEdge) > NetX) {
      if (bomb.VX > 0.0f) {
        bomb.X = Nearest(NetX - bomb.Radius);
        bomb.VX = -bomb.VX;
      } else {
        bomb.X = Nearest(NetX + bomb.Radius);
      }
    }
  }

  // The cap comes last: both components are scaled by the same s.
  const double vx = static_cast<double>(bomb.VX);
  const double vy = static_cast<double>(bomb.VY);
  const float s = Float32(std::sqrt(vx * vx + vy * vy));
  if (s > BombMaxSpeed) {
    bomb.VX = Float32(vx * BombMaxSpeed / static_cast<double>(s));
    bomb.VY = Float32(vy * BombMaxSpeed / static_cast<double>(s));
  }

  // Spin: it follows the sign of VX.
  bomb.AnimDirection = bomb.VX < 0.0f ? 1 : 0;
}

}  // namespace game

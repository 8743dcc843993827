// SPDX-License-Identifier: GPL-2.0-or-later
// The computer steers LeftPlayer in a one-player match. It walks at full speed towards the bomb
// until the bomb is within reach, then stands; it jumps when the bomb is also close vertically and
// slow, and when the bomb stays within reach for long without such a moment it jumps at random.
// It looks at nothing else: not the other player, not the net, not the bomb's horizontal speed.
#include "game/ComputerPlayer.h"

#include <cmath>
#include <cstdlib>

#include "game/Host.h"
#include "game/MatchState.h"
#include "game/PlayerControls.h"

namespace game {

Int32 AiIdleTicks = 0;

namespace {
constexpr float AimedJumpMaxVY = 10.0f;
constexpr Int32 IdleLimit = 60;
}  // namespace

void StepComputerPlayer() {
  Actor& player = LeftPlayer;
  const Int16 dx = Sub16(Bomb.X, player.X);
  const Int16 dy = Sub16(Bomb.Y, player.Y);

  // Stand, or, with the bomb's centre exactly in line, step to the left.
  player.VX = 0.0f;
  if (dx == 0) player.VX = -WalkSpeed;

  // The reach, worked out in 32-bit floats.
  const float radii = static_cast<float>(Add16(player.Radius, Bomb.Radius));
  const float reach = Float32(static_cast<double>(radii) - 10.0);
  const float distance = std::fabs(static_cast<float>(dx));

  // Out of reach: walk towards the bomb.
  if (!(distance < reach)) {
    if (dx < 0) player.VX = -WalkSpeed;
    if (dx > 0) player.VX = WalkSpeed;
    return;
  }

  // Within reach: VX stays as standing left it, and the wait grows.
  AiIdleTicks = Add32(AiIdleTicks, 1);

  // Aimed jump: the bomb close above or below and moving only slowly.
  const Int16 window = Add16(Mul16(2, player.Radius), Bomb.Radius);
  if (std::abs(static_cast<int>(dy)) <= window && std::fabs(Bomb.VY) < AimedJumpMaxVY) {
    if (player.Landed == True16) StartJump(player);
    AiIdleTicks = 0;
  }

  // Random jump after a long wait; the value is drawn even while the player is in the air.
  if (AiIdleTicks > IdleLimit) {
    const float r = TheHost().RandomUnit();
    if (r < 0.5f && player.Landed == True16) StartJump(player);
    AiIdleTicks = 0;
  }
}

}  // namespace game

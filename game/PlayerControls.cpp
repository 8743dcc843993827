// SPDX-License-Identifier: GPL-2.0-or-later
// The keys set a player's walking speed and start jumps; the player's motion on the next ticks
// carries them out. Nothing remembers which keys are held: a release stops the player whichever
// direction key is still down, and a repeated press sets the same speed again.
#include "game/PlayerControls.h"

#include "platform/VirtualKeys.h"

namespace game {

namespace {
namespace VirtualKey = platform::VirtualKey;
constexpr float JumpSpeed = -30.0f;
}  // namespace

void StartJump(Actor& player) {
  player.VY = JumpSpeed;
  player.ActiveSet = 0;
  player.Frame = 0;
  player.AnimDirection = 0;
  player.Landed = False16;
}

void ApplyPlayerAction(Actor& player, Int16 action, Int16 phase) {
  if (phase == KeyPressed) {
    switch (action) {
      case ActionJump:
        // Only from the floor; a press in the air is not kept for later.
        if (player.Landed == True16) StartJump(player);
        break;
      case ActionLeft: player.VX = -WalkSpeed; break;
      case ActionRight: player.VX = WalkSpeed; break;
      default: break;
    }
  } else if (phase == KeyReleased) {
    // Letting go of the jump key does not shorten the jump.
    if (action == ActionLeft || action == ActionRight) player.VX = 0.0f;
  }
}

void PlayerKey(Int16 keyCode, Int16 phase) {
  switch (keyCode) {
    case VirtualKey::Left: ApplyPlayerAction(RightPlayer, ActionLeft, phase); break;
    case VirtualKey::Up: ApplyPlayerAction(RightPlayer, ActionJump, phase); break;
    case VirtualKey::Right: ApplyPlayerAction(RightPlayer, ActionRight, phase); break;
    case VirtualKey::A:
      if (GameMode == 1) ApplyPlayerAction(LeftPlayer, ActionLeft, phase);
      break;
    case VirtualKey::D:
      if (GameMode == 1) ApplyPlayerAction(LeftPlayer, ActionRight, phase);
      break;
    case VirtualKey::W:
      if (GameMode == 1) ApplyPlayerAction(LeftPlayer, ActionJump, phase);
      break;
    default:
      // Escape belongs to the window; every other key does nothing.
      break;
  }
}

}  // namespace game

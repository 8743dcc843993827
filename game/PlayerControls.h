// SPDX-License-Identifier: GPL-2.0-or-later
// Keys into players' speeds and jumps. No held-key state is kept anywhere.
#pragma once

#include "game/MatchState.h"

namespace game {

inline constexpr Int16 ActionJump = 0;
inline constexpr Int16 ActionLeft = 1;
inline constexpr Int16 ActionRight = 2;

inline constexpr Int16 KeyPressed = 0;
inline constexpr Int16 KeyReleased = 1;

void ApplyPlayerAction(Actor& player, Int16 action, Int16 phase);

// The start of a jump, as a jump key or the computer player makes it: upwards at 30 pixels per
// tick, the jump frames from the first, running forwards, and off the floor.
void StartJump(Actor& player);

// The key table: arrows steer RightPlayer, A/D/W steer LeftPlayer when GameMode is 1.
// Escape is the window's; every other code does nothing.
void PlayerKey(Int16 keyCode, Int16 phase);

}  // namespace game

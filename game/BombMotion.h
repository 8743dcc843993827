// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "game/MatchState.h"

namespace game {

inline constexpr Int16 BombReboundVY = -33;
inline constexpr double BombDrag = 0.5;
inline constexpr Int16 BombMaxSpeed = 40;

// Moves the bomb by one tick: fall, floor, ceiling, drag, walls, net, speed cap, spin.
void StepBomb();

}  // namespace game

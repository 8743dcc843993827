#pragma once

#include "game/MatchState.h"

namespace game {

inline constexpr Int16 Gravity = 2;  // pixels per tick per tick, for players and bomb alike

// Moves one player by one tick: fall or land, walk, walls, net.
void StepPlayer(Actor& player);

}  // namespace game

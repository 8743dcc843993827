// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "game/MatchState.h"

namespace game {

// Moves one player by one tick: fall or land, walk, walls, net.
void StepPlayer(Actor& player);

}  // namespace game

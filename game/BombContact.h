// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "game/MatchState.h"

namespace game {

// Pushes the bomb out of the player and, on the first tick of a contact, gives it an impulse.
void ResolveBombContact(Actor& player);

}  // namespace game

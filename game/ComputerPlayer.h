// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "game/Numeric.h"

namespace game {

// Calls since the bomb was last found within reach without an aimed jump; lives for the whole run.
extern Int32 AiIdleTicks;

// Steers LeftPlayer in a one-player match: sets its VX and may start its jump.
void StepComputerPlayer();

}  // namespace game

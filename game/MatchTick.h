// SPDX-License-Identifier: GPL-2.0-or-later
// One Timer event of the match: draw, refresh the labels, then the explosion phase or a play step.
#pragma once

namespace game {

void MatchTick();       // the Timer event of Timer1
bool TickIsIdle();      // true while a tick does nothing at all (on the menu)
void CheckExplosion();  // once per play tick, after contact

// What a play tick does after the winner check: the computer player in a one-player match, the
// bomb, both players, contact, the explosion check and the rally clock.
void PlayStep();

}  // namespace game

// One Timer event of the match: draw, refresh the labels, then the explosion phase or a play step.
#pragma once

namespace game {

void MatchTick();       // the Timer event of Timer1
void CheckExplosion();  // once per play tick, after contact

}  // namespace game

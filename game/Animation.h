#pragma once

#include "game/MatchState.h"

namespace game {

// One step of the actor's animation in its active set, right after the actor is drawn: Frame
// moves by AnimDirection (0 forward, 1 backward, anything else frozen). Past either end it wraps
// round when `loop` is set and holds the end frame otherwise. It steps whether or not a frame was
// drawn.
void StepAnimation(Actor& actor, Bool16 loop);

}  // namespace game

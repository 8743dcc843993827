// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "game/MatchState.h"

namespace game {

// One step of the actor's animation in its active set, right after the actor is drawn: Frame
// moves by AnimDirection (0 forward, 1 backward, anything else frozen). Past either end it wraps
// round when `loop` is set and holds the end frame otherwise. It steps whether or not a frame was
// drawn.
inline void StepAnimation(Actor& actor, Bool16 loop) {
  const Int16 count = actor.Sets[static_cast<std::size_t>(actor.ActiveSet)].FrameCount;
  if (actor.AnimDirection == 0) {
    actor.Frame = Add16(actor.Frame, 1);
    if (actor.Frame > Sub16(count, 1)) actor.Frame = IsTrue(loop) ? Int16{0} : Sub16(count, 1);
  } else if (actor.AnimDirection == 1) {
    actor.Frame = Sub16(actor.Frame, 1);
    if (actor.Frame < 0) actor.Frame = IsTrue(loop) ? Sub16(count, 1) : Int16{0};
  }
}

}  // namespace game

// SPDX-License-Identifier: GPL-2.0-or-later
// The whole state of a match as plain values: what rollback play saves before it runs ticks ahead
// on guessed keys, and restores to run them again once the real keys are known. It holds every
// game variable a tick reads or writes; the sprite sets, the net picture and the data folder are
// loaded once at start-up and never change, and the music switch is a setting of the player's, so
// none of them is in it.
#pragma once

#include "game/Numeric.h"

namespace game {

struct ActorSnapshot {
  Int16 Frame = 0;
  Int16 AnimDirection = 0;
  Int16 ActiveSet = 0;
  Int16 X = 0;
  Int16 Y = 0;
  float VX = 0.0f;
  float VY = 0.0f;
  Bool16 Landed = False16;
  Int16 Radius = 0;
  Bool16 Touching = False16;
  Int16 Bounces = 0;
  Int16 Lives = 0;
  bool operator==(const ActorSnapshot&) const = default;
};

struct MatchSnapshot {
  ActorSnapshot RightPlayer, LeftPlayer, Bomb;
  double RallyTime = 0.0;
  Int16 GameMode = 0;
  Int16 InMatch = 0;
  Int16 ExplosionFrames = 0;
  Int16 ExplosionTick = 0;
  Int32 AiIdleTicks = 0;
  bool operator==(const MatchSnapshot&) const = default;
};

// The match as it stands, and back to a state saved before. Neither allocates.
void SaveMatch(MatchSnapshot& into);
void RestoreMatch(const MatchSnapshot& from);

}  // namespace game

// SPDX-License-Identifier: GPL-2.0-or-later
#include "game/MatchSnapshot.h"

#include "game/ComputerPlayer.h"
#include "game/MatchState.h"

namespace game {

namespace {

// Field by field, either way between an actor and its snapshot.
template <class From, class To>
void CopyActor(const From& a, To& s) {
  // Both types share these field names, so one template copies in either direction. An actor's
  // Sets has no counterpart in the snapshot, so a restore leaves the loaded sprites in place.
  s.Frame = a.Frame;
  s.AnimDirection = a.AnimDirection;
  s.ActiveSet = a.ActiveSet;
  s.X = a.X;
  s.Y = a.Y;
  s.VX = a.VX;
  s.VY = a.VY;
  s.Landed = a.Landed;
  s.Radius = a.Radius;
  s.Touching = a.Touching;
  s.Bounces = a.Bounces;
  s.Lives = a.Lives;
}

}  // namespace

void SaveMatch(MatchSnapshot& into) {
  CopyActor(RightPlayer, into.RightPlayer);
  CopyActor(LeftPlayer, into.LeftPlayer);
  CopyActor(Bomb, into.Bomb);
  into.RallyTime = RallyTime;
  into.GameMode = GameMode;
  into.InMatch = InMatch;
  into.ExplosionFrames = ExplosionFrames;
  into.ExplosionTick = ExplosionTick;
  into.AiIdleTicks = AiIdleTicks;
}

// Must mirror SaveMatch exactly: a variable missing here would keep the value it reached in the
// ticks run ahead.
void RestoreMatch(const MatchSnapshot& from) {
  CopyActor(from.RightPlayer, RightPlayer);
  CopyActor(from.LeftPlayer, LeftPlayer);
  CopyActor(from.Bomb, Bomb);
  RallyTime = from.RallyTime;
  GameMode = from.GameMode;
  InMatch = from.InMatch;
  ExplosionFrames = from.ExplosionFrames;
  ExplosionTick = from.ExplosionTick;
  // This count decides when StepComputerPlayer draws a random number, so a rerun needs it back
  // too.
  AiIdleTicks = from.AiIdleTicks;
}

}  // namespace game

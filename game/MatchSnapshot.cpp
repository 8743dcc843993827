#include "game/MatchSnapshot.h"

#include "game/ComputerPlayer.h"
#include "game/MatchState.h"

namespace game {

namespace {

void SaveActor(const Actor& a, ActorSnapshot& s) {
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

void RestoreActor(const ActorSnapshot& s, Actor& a) {
  a.Frame = s.Frame;
  a.AnimDirection = s.AnimDirection;
  a.ActiveSet = s.ActiveSet;
  a.X = s.X;
  a.Y = s.Y;
  a.VX = s.VX;
  a.VY = s.VY;
  a.Landed = s.Landed;
  a.Radius = s.Radius;
  a.Touching = s.Touching;
  a.Bounces = s.Bounces;
  a.Lives = s.Lives;
}

}  // namespace

void SaveMatch(MatchSnapshot& into) {
  SaveActor(RightPlayer, into.RightPlayer);
  SaveActor(LeftPlayer, into.LeftPlayer);
  SaveActor(Bomb, into.Bomb);
  into.RallyTime = RallyTime;
  into.GameMode = GameMode;
  into.InMatch = InMatch;
  into.ExplosionFrames = ExplosionFrames;
  into.ExplosionTick = ExplosionTick;
  into.AiIdleTicks = AiIdleTicks;
}

void RestoreMatch(const MatchSnapshot& from) {
  RestoreActor(from.RightPlayer, RightPlayer);
  RestoreActor(from.LeftPlayer, LeftPlayer);
  RestoreActor(from.Bomb, Bomb);
  RallyTime = from.RallyTime;
  GameMode = from.GameMode;
  InMatch = from.InMatch;
  ExplosionFrames = from.ExplosionFrames;
  ExplosionTick = from.ExplosionTick;
  AiIdleTicks = from.AiIdleTicks;
}

}  // namespace game

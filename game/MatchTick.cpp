// SPDX-License-Identifier: GPL-2.0-or-later
// The Timer event of a match. It draws the state that the last tick left, refreshes the heads-up
// labels, and then either plays out the explosion phase (nothing moves) or plays one step: the
// winner check, the computer, the bomb, both players, contact, the explosion check and the clock.
#include "game/MatchTick.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "game/Animation.h"
#include "game/BombContact.h"
#include "game/BombMotion.h"
#include "game/ComputerPlayer.h"
#include "game/Host.h"
#include "game/MatchState.h"
#include "game/PlayerMotion.h"

namespace game {

namespace {

// The countdown is a whole number held in a double; one that no 64-bit integer holds (only a
// clock set far out of the game's range) is still written out digit by digit.
std::string WholeNumberText(double v) {
  if (v > -9.2e18 && v < 9.2e18) return DecimalText(static_cast<std::int64_t>(v));
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", v);
  return text;
}

// Whether a player on the bomb's side of the net loses a life in this explosion.
bool LosesLife(const Actor& player, bool timeOut) {
  const double bombX = Bomb.X;
  const double playerX = player.X;
  const bool sameSide = (bombX < NetX && playerX < NetX) || (bombX > NetX && playerX > NetX);
  if (!timeOut) return sameSide;
  // After a time-out the blast reaches only so far below the bomb.
  const Int16 below = Sub16(player.Y, Bomb.Y);
  return sameSide && static_cast<double>(below) < BlastReach;
}

}  // namespace

void CheckExplosion() {
  // The fuse burns for FuseSeconds; the bomb also goes off on its BounceLimit-th floor hit.
  if (RallyTime < FuseSeconds && Bomb.Bounces < BounceLimit) return;
  // When both happen on one tick, the time-out decides, with its height rule.
  const bool timeOut = !(RallyTime < FuseSeconds);

  // The explosion animation starts.
  ExplosionFrames = Bomb.Sets[1].FrameCount;
  Bomb.ActiveSet = 1;
  Bomb.AnimDirection = 0;
  Bomb.Frame = 0;
  ExplosionTick = 0;

  // The next rally's clock and bounce count start afresh.
  RallyTime = 0.0;
  Bomb.Bounces = 0;

  // Lives, the right player first. A bomb or player exactly on the net's line is on no side.
  if (LosesLife(RightPlayer, timeOut)) RightPlayer.Lives = Sub16(RightPlayer.Lives, 1);
  if (LosesLife(LeftPlayer, timeOut)) LeftPlayer.Lives = Sub16(LeftPlayer.Lives, 1);
}

void PlayStep() {
  if (GameMode == 0) StepComputerPlayer();
  StepBomb();
  StepPlayer(RightPlayer);
  StepPlayer(LeftPlayer);
  ResolveBombContact(RightPlayer);
  ResolveBombContact(LeftPlayer);
  CheckExplosion();

  // The rally clock: Interval x 4 milliseconds of game time, the interval read anew each tick.
  const Int32 gameMilliseconds = Mul32(TheHost().TimerInterval(), 4);
  RallyTime = static_cast<double>(gameMilliseconds) / 1000.0 + RallyTime;
}

bool TickIsIdle() { return InMatch != 1; }

void MatchTick() {
  // On the menu a tick does nothing at all.
  if (TickIsIdle()) return;
  Host& host = TheHost();

  // The playfield as the last tick left it; each actor's animation steps right after it is
  // drawn. The players' jump frames hold at their ends, the bomb's spin wraps round.
  host.ClearPlayfield();
  host.BlitPicture(NetPicture, static_cast<float>(NetPictureLeft), static_cast<float>(NetTopY),
                   platform::RasterOp::SrcCopy);
  host.DrawActor(RightPlayer);
  StepAnimation(RightPlayer, False16);
  host.DrawActor(LeftPlayer);
  StepAnimation(LeftPlayer, False16);
  host.DrawActor(Bomb);
  StepAnimation(Bomb, True16);

  // The heads-up labels: both players' lives and the whole seconds left on the fuse.
  host.SetCaption(HudLabel::PlayerOneLive, DecimalText(LeftPlayer.Lives));
  host.SetCaption(HudLabel::PlayerTwoLive, DecimalText(RightPlayer.Lives));
  host.SetCaption(HudLabel::Timer, WholeNumberText(std::floor(FuseSeconds - RallyTime) + 1));

  // The explosion phase: ExplosionFrames + 1 still ticks, the next rally placed on the last.
  if (ExplosionTick <= ExplosionFrames) {
    if (ExplosionTick == ExplosionFrames) ResetRally();
    ExplosionTick = Add16(ExplosionTick, 1);
    return;
  }

  // The winner check. With both players out the three pictures are loaded in turn and the
  // last one stays. The dialog's OK resets the match, and this tick plays on with it.
  if (RightPlayer.Lives <= 0 || LeftPlayer.Lives <= 0) {
    if (RightPlayer.Lives <= 0) host.SetWinPicture(host.LoadPictureFile(DataFolder + "Ewin.jpg"));
    if (LeftPlayer.Lives <= 0) host.SetWinPicture(host.LoadPictureFile(DataFolder + "Gwin.jpg"));
    if (RightPlayer.Lives <= 0 && LeftPlayer.Lives <= 0) {
      host.SetWinPicture(host.LoadPictureFile(DataFolder + "Nwin.jpg"));
    }
    host.ShowWinForm();
  }

  // One step of play, on the new match's state when the winner dialog has just reset it.
  PlayStep();
}

}  // namespace game

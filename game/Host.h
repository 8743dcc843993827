// SPDX-License-Identifier: GPL-2.0-or-later
// What the match needs from outside itself: the platform's services (pictures, random numbers)
// and the screen it is shown on (sprite sets, the drawing layer, the heads-up labels, the timer's
// interval, the winner dialog). The game window implements it; tests give fakes.
#pragma once

#include <string>

#include "game/MatchState.h"
#include "platform/DrawingLayer.h"
#include "platform/Picture.h"

namespace game {

enum class HudLabel { PlayerOneLive, PlayerTwoLive, Timer };

class Host {
 public:
  virtual ~Host() = default;

  virtual platform::PictureRef LoadPictureFile(const std::string& path) = 0;
  virtual float RandomUnit() = 0;

  // Fills the set with `count` frames read from the frame files of `baseName`.
  virtual void LoadSpriteSet(SpriteSet& set, const std::string& baseName, Int16 count) = 0;

  virtual void ClearPlayfield() = 0;
  virtual void BlitPicture(const platform::PictureRef& picture, float x, float y, platform::RasterOp op) = 0;
  // Draws the actor's current frame centred on its position (the tick then steps its animation).
  virtual void DrawActor(const Actor& actor) = 0;

  virtual void SetCaption(HudLabel label, const std::string& caption) = 0;
  virtual Int32 TimerInterval() = 0;

  // The winner dialog: its picture may be set several times before it is shown. ShowWinForm
  // returns once the dialog's OK has started the next match (StartNextMatch) and closed it.
  virtual void SetWinPicture(platform::PictureRef picture) = 0;
  virtual void ShowWinForm() = 0;
};

// The host the game talks to; set once before InitGame.
void SetHost(Host* host);
Host& TheHost();

}  // namespace game

// SPDX-License-Identifier: GPL-2.0-or-later
// The pads on the game window: each pad presses the keys of the player it steers, so the match
// takes a pad exactly as it takes the keyboard.
//
// In a one-player match (and on the menu) every pad steers the right player, as the arrows do; in
// a two-player match the first pad steers the left player (A, D, W) and the second the right one,
// and with one pad the other player keeps the keyboard. The d-pad or the stick walks left and
// right, the south button jumps, Start is the Pause key (it pauses the match and resumes it) and
// Back is Escape. On the menu up and down move the ring and the south button or Start chooses the
// item, as the arrows and Enter do.
#pragma once

#include <array>
#include <map>

#include "game/Numeric.h"
#include "platform/Pad.h"

namespace ui {

class GameForm;

class PadControls {
 public:
  explicit PadControls(GameForm& form) : form_(form) {}

  void PadInput(const platform::PadEvent& event);

 private:
  GameForm& form_;
  // The key each held button pressed, released by the same key whatever the mode is by then.
  std::map<int, std::array<game::Int16, platform::kPadButtons>> held_;
};

}  // namespace ui

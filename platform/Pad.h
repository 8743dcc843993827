// SPDX-License-Identifier: GPL-2.0-or-later
// A game controller as the game reads it: the directions (the d-pad or the left stick), the south
// face button, Start and Back, each going down or up. The backend numbers the pads by the order
// they were plugged in: 0 for the first, 1 for the second; a pad keeps its number until it is
// unplugged, and the next pad plugged in takes the lowest free number.
#pragma once

#include <cstdint>

namespace platform {

enum class PadButton : std::uint8_t { Left, Right, Up, Down, South, Start, Back };
constexpr int kPadButtons = 7;

struct PadEvent {
  int Pad = 0;
  PadButton Button = PadButton::South;
  bool Down = false;  // pressed (true) or let go (false)
};

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
// The players' keys as the settings give them. A key bound to a player's action is turned into
// the key the game answers to for that action (the left player's walk left into A, and so on)
// before the game sees it; a key of the game's own that the settings moved elsewhere steers no
// one any more; every other key comes through as it is.
#pragma once

#include <cstdint>

#include "app/Settings.h"

namespace app {

class KeyBindings {
 public:
  explicit KeyBindings(const PlayerKeys& keys) : keys_(keys) {}

  // The key the game is to see for the key pressed; 0 when it is to see nothing. On the menu its
  // own keys (the up and down arrows move the ring, Enter chooses, R opens the replays, N online
  // play) stay what they are, whatever the players' keys.
  std::int16_t Translate(std::int16_t pressed, bool onMenu) const;

 private:
  PlayerKeys keys_;
};

}  // namespace app

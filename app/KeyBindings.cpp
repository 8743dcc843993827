// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/KeyBindings.h"

#include "platform/VirtualKeys.h"

namespace app {

// Three tests run in order and the first match decides: menu keys, bound keys, then default keys
// left unbound.
std::int16_t KeyBindings::Translate(std::int16_t pressed, bool onMenu) const {
  namespace VirtualKey = platform::VirtualKey;
  if (onMenu && (pressed == VirtualKey::Up || pressed == VirtualKey::Down || pressed == VirtualKey::Enter ||
                 pressed == VirtualKey::R || pressed == VirtualKey::N))
    return pressed;
  for (int player = 0; player < 2; ++player)
    for (int action = 0; action < 3; ++action)
      if (keys_[player][action] == pressed) return kDefaultKeys[player][action];
  // Must follow the bindings: a default key still bound, even to another action, has returned
  // above.
  for (const auto& player : kDefaultKeys)
    for (std::int16_t key : player)
      if (key == pressed) return 0;
  return pressed;
}

}  // namespace app

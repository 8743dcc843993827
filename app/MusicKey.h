// SPDX-License-Identifier: GPL-2.0-or-later
// M switches the music on and off, on the menu and during a match. The key is the game's own: the
// match never sees it, and a replay does not record it. Holding it down switches once.
#pragma once

#include <functional>

#include "platform/Form.h"
#include "platform/Services.h"
#include "platform/VirtualKeys.h"

namespace app {

constexpr std::int16_t kMusicKey = platform::VirtualKey::M;

// Wraps the window's key handlers. `on` is whether the music plays now; `changed` is told each
// switch (to keep it in the settings).
void AttachMusicKey(platform::Form& window, platform::MusicPlayer& music, bool on,
                    std::function<void(bool on)> changed);

}  // namespace app

// SPDX-License-Identifier: GPL-2.0-or-later
// Where the game keeps what is the player's, in the user's folders (platform/UserFolders.h): the
// settings in tamblix/settings.ini of the settings folder ($XDG_CONFIG_HOME or ~/.config, %APPDATA%
// on Windows), the replays in tamblix/replays/ of the data folder ($XDG_DATA_HOME or
// ~/.local/share, %LOCALAPPDATA%).
#pragma once

#include <string>

namespace app {

// Empty when the system gives no folder for them (platform/UserFolders.h).
std::string SettingsPath();
std::string ReplayFolderPath();

}  // namespace app

// Where the game keeps what is the player's own, after the XDG base directory rules: the settings
// in $XDG_CONFIG_HOME/tamblix/ (~/.config/tamblix/ when it is unset or not an absolute path), the
// replays in $XDG_DATA_HOME/tamblix/replays/ (~/.local/share/tamblix/replays/).
#pragma once

#include <string>

namespace app {

// Empty when neither the variable nor HOME gives a folder.
std::string SettingsPath();
std::string ReplayFolderPath();

}  // namespace app

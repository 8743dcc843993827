// SPDX-License-Identifier: GPL-2.0-or-later
// The user's own folders, where a program keeps what is the player's, with '/' between their parts:
//  - POSIX (the XDG base directory rules): $XDG_CONFIG_HOME for settings and $XDG_DATA_HOME for
//    data, each ~/.config or ~/.local/share when it is unset or not an absolute path;
//  - Windows (its Known Folders): %APPDATA% for settings, which roam with the user, and
//    %LOCALAPPDATA% for data, which stays on the machine.
// The POSIX side is platform/posix/UserFolders.cpp, the Windows one platform/windows/UserFolders.cpp.
#pragma once

#include <string>

namespace platform {

// Empty when the system gives no such folder (on POSIX: neither the variable nor HOME).
std::string UserSettingsFolder();
std::string UserDataFolder();

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
// The folders that hold font files, in the order they are searched:
//  - POSIX: the user's own ($XDG_DATA_HOME/fonts, else ~/.local/share/fonts), the system's (fonts/
//    of each folder of $XDG_DATA_DIRS, /usr/local/share and /usr/share when it is unset), then the
//    old ~/.fonts (platform/posix/FontFolders.cpp);
//  - Windows: the program's own folder, where the game's fonts come with it, then %WINDIR%\Fonts
//    (platform/windows/FontFolders.cpp).
#pragma once

#include <string>
#include <vector>

namespace platform {

std::vector<std::string> FontFolders();

}  // namespace platform

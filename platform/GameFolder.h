// SPDX-License-Identifier: GPL-2.0-or-later
// The folder that holds the game's Data/. The game names its files "Data/menu.jpg" and so on,
// relative to the current folder; the window game makes this folder the current one at start-up so
// that it runs from any folder (a desktop menu starts it in the home folder).
#pragma once

#include <filesystem>

namespace platform {

// Where the game's Data/ is: the game's own folder, wherever it is started from, as installed:
//   1. the installed share folder: `installedData` (relative to the program's folder, such as
//      "../share/tamblix"),
//   2. the program's folder, then the one above it (the project root of build/tamblix);
//   3. only for a game with none of these, the current folder.
// `programFolder` may be empty when it is unknown. Returns an empty path when none holds Data/.
std::filesystem::path FindGameFolder(const std::filesystem::path& programFolder,
                                     const std::filesystem::path& currentFolder,
                                     const std::filesystem::path& installedData);

// The folder that holds this program (/proc/self/exe in platform/posix/ProgramFolder.cpp, Windows'
// module file name in platform/windows/ProgramFolder.cpp); empty when it is unknown.
std::filesystem::path ProgramFolder();

// The folder of this program's own Data/, as FindGameFolder finds it with no current folder to
// look at (the installed share folder, the program's folder or the one above); empty when none
// holds Data/. The runner takes it when it is not run on a Data/ folder of the caller's.
std::filesystem::path OwnGameFolder();

// The share folder, relative to the program's folder, where an installed game keeps its Data/.
const char* InstalledDataFolder();

// Makes the folder FindGameFolder finds for this program (ProgramFolder) the current folder; stays
// where it is when there is none, so that the first file read names what is missing.
void EnterGameFolder();

}  // namespace platform

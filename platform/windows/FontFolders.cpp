// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/FontFolders.h"

#include <cstdlib>
#include <filesystem>

#include "platform/GameFolder.h"

namespace platform {

// The Liberation fonts come with the game, beside the program.
std::vector<std::string> FontFolders() {
  std::vector<std::string> folders;
  if (const std::filesystem::path program = ProgramFolder(); !program.empty()) {
    const std::u8string utf8 = program.u8string();
    folders.emplace_back(utf8.begin(), utf8.end());
  }
  if (const char* windows = std::getenv("WINDIR"); windows != nullptr && *windows != '\0')
    folders.push_back(std::string(windows) + "/Fonts");
  return folders;
}

}  // namespace platform

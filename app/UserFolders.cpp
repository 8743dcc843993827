// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/UserFolders.h"

#include "platform/UserFolders.h"

namespace app {

// Joins the game's subfolder to the platform's base folder; without the empty check, a missing
// base would give "/tamblix/settings.ini" at the root.
std::string SettingsPath() {
  const std::string base = platform::UserSettingsFolder();
  return base.empty() ? "" : base + "/tamblix/settings.ini";
}

std::string ReplayFolderPath() {
  const std::string base = platform::UserDataFolder();
  return base.empty() ? "" : base + "/tamblix/replays";
}

}  // namespace app

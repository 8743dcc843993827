// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/UserFolders.h"

#include <cstdlib>

namespace platform {

namespace {

// $variable when it is an absolute path, else $HOME/fallback; empty when neither is set.
std::string BaseFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return "";
  return std::string(home) + "/" + fallback;
}

}  // namespace

std::string UserSettingsFolder() { return BaseFolder("XDG_CONFIG_HOME", ".config"); }

std::string UserDataFolder() { return BaseFolder("XDG_DATA_HOME", ".local/share"); }

}  // namespace platform

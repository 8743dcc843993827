#include "app/UserFolders.h"

#include <cstdlib>

namespace app {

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

std::string SettingsPath() {
  const std::string base = BaseFolder("XDG_CONFIG_HOME", ".config");
  return base.empty() ? "" : base + "/tamblix/settings.ini";
}

std::string ReplayFolderPath() {
  const std::string base = BaseFolder("XDG_DATA_HOME", ".local/share");
  return base.empty() ? "" : base + "/tamblix/replays";
}

}  // namespace app

#include "app/UserFolders.h"

#include <cstdlib>

#ifdef _WIN32
#include <shlobj.h>  // SHGetKnownFolderPath, with windows.h and the folders' ids
#endif

namespace app {

namespace {

#ifdef _WIN32
// A Known Folder of the user's (%APPDATA%, %LOCALAPPDATA%) in UTF-8, with '/' between its parts;
// empty when Windows does not know it.
std::string KnownFolder(const KNOWNFOLDERID& id) {
  PWSTR wide = nullptr;
  std::string folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &wide)) && wide != nullptr) {
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes > 1) {
      folder.resize(static_cast<std::size_t>(bytes));
      ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, folder.data(), bytes, nullptr, nullptr);
      folder.resize(static_cast<std::size_t>(bytes - 1));
    }
  }
  ::CoTaskMemFree(wide);
  for (char& c : folder)
    if (c == '\\') c = '/';
  return folder;
}
#else

// $variable when it is an absolute path, else $HOME/fallback; empty when neither is set.
std::string BaseFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return "";
  return std::string(home) + "/" + fallback;
}
#endif

}  // namespace

#ifdef _WIN32
// Windows: the settings roam with the user (%APPDATA%), the replays stay on the machine
// (%LOCALAPPDATA%).
std::string SettingsPath() {
  const std::string base = KnownFolder(FOLDERID_RoamingAppData);
  return base.empty() ? "" : base + "/tamblix/settings.ini";
}

std::string ReplayFolderPath() {
  const std::string base = KnownFolder(FOLDERID_LocalAppData);
  return base.empty() ? "" : base + "/tamblix/replays";
}
#else

std::string SettingsPath() {
  const std::string base = BaseFolder("XDG_CONFIG_HOME", ".config");
  return base.empty() ? "" : base + "/tamblix/settings.ini";
}

std::string ReplayFolderPath() {
  const std::string base = BaseFolder("XDG_DATA_HOME", ".local/share");
  return base.empty() ? "" : base + "/tamblix/replays";
}

#endif

}  // namespace app

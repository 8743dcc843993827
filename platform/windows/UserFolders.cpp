// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/UserFolders.h"

#include <shlobj.h>  // SHGetKnownFolderPath, with windows.h and the folders' ids

namespace platform {

namespace {

// A Known Folder of the user's in UTF-8, with '/' between its parts; empty when Windows does not
// know it.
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

}  // namespace

std::string UserSettingsFolder() { return KnownFolder(FOLDERID_RoamingAppData); }

std::string UserDataFolder() { return KnownFolder(FOLDERID_LocalAppData); }

}  // namespace platform

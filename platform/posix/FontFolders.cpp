// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/FontFolders.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

std::vector<std::string> FontFolders() {
  std::vector<std::string> folders;
  const char* home = std::getenv("HOME");
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // A relative path counts as unset, and the folder under HOME takes its place.
  if (dataHome != nullptr && *dataHome == '/') {
    folders.push_back(std::string(dataHome) + "/fonts");
  } else if (home != nullptr && *home == '/') {
    folders.push_back(std::string(home) + "/.local/share/fonts");
  }
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  const std::string dirs = dataDirs != nullptr && *dataDirs != '\0' ? dataDirs : "/usr/local/share:/usr/share";
  // An entry that is empty or relative is skipped: "/a::b:/c" gives /a/fonts and /c/fonts. After
  // the last colon find returns npos, which min cuts to the string's size; start then passes the
  // size and the loop ends.
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    if (end > start && dirs[start] == '/') folders.push_back(dirs.substr(start, end - start) + "/fonts");
    start = end + 1;
  }
  if (home != nullptr && *home == '/') folders.push_back(std::string(home) + "/.fonts");
  return folders;
}

}  // namespace platform

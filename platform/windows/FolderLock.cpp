// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/FolderLock.h"

#include <chrono>
#include <filesystem>
#include <system_error>

namespace platform {

// Windows locks files, not folders: the writers go on without a lock, as on a file system without
// locks (platform/FolderLock.h).
FolderLock::FolderLock(const std::string&, Kind, int) : supported_(false) {}

FolderLock::~FolderLock() = default;

// The folders it is used on are the user's own (%APPDATA%, %LOCALAPPDATA%), where every file is
// this user's. A link or junction is a reparse point, never a regular file.
int RemoveOldOwnFiles(const std::string& folder, const std::function<bool(std::string_view name)>& chosen,
                      int minimumAgeSeconds) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator entries(fs::path(folder), error);
  if (error) return 0;
  const auto now = fs::file_time_type::clock::now();
  int removed = 0;
  for (const fs::directory_entry& entry : entries) {
    if (!chosen(entry.path().filename().string()) || !entry.is_regular_file(error) || entry.is_symlink(error)) continue;
    const fs::file_time_type changed = entry.last_write_time(error);
    if (error || changed + std::chrono::seconds(minimumAgeSeconds) > now) continue;
    if (fs::remove(entry.path(), error)) ++removed;
  }
  return removed;
}

}  // namespace platform

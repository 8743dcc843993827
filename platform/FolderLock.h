// SPDX-License-Identifier: GPL-2.0-or-later
// A lock on a folder among the programs that write files into it, and the removal of the files
// that writers which died left behind, which only the one that holds the lock alone may do.
// The POSIX side is platform/posix/FolderLock.cpp, the Windows one platform/windows/FolderLock.cpp.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// A lock on a folder, held while it lives (POSIX: flock, which ends with the process however it
// ends). Where the file system has no such locks, Held() is false and Supported() too: the writers
// then go on without one. Windows locks files, not folders (a folder is not opened as a file there),
// so it is never held there, as on a file system without locks.
class FolderLock {
 public:
  enum class Kind { Shared, Exclusive };
  // Waits at most `waitMilliseconds` for the lock (0: only tries).
  FolderLock(const std::string& folder, Kind kind, int waitMilliseconds);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool Held() const { return held_; }
  bool Supported() const { return supported_; }

 private:
  int fd_ = -1;
  bool held_ = false;
  bool supported_ = true;
};

// Removes the files in `folder` whose name `chosen` accepts that are regular files (never a link or
// a folder) of this user, last changed `minimumAgeSeconds` ago or more. Returns how many went.
int RemoveOldOwnFiles(const std::string& folder, const std::function<bool(std::string_view name)>& chosen,
                      int minimumAgeSeconds);

}  // namespace platform

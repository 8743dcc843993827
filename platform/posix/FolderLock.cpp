// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/FolderLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

FolderLock::FolderLock(const std::string& folder, Kind kind, int waitMilliseconds) {
  fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    supported_ = false;
    return;
  }
  // With LOCK_NB flock returns at once instead of blocking, which lets the loop below keep to its
  // time limit.
  const int operation = (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  // Counts in nominal steps of 5 ms, not by the clock: a limit of 12 means tries at 0, 5, 10 and
  // 15, a limit of 0 a single try.
  for (int waited = 0;; waited += 5) {
    if (flock(fd_, operation) == 0) {
      held_ = true;
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      supported_ = false;
      return;
    }
    // Held by someone else to the end: supported_ is left alone, which tells this from a folder
    // that cannot be locked.
    if (waited >= waitMilliseconds) return;
    const timespec pause{0, 5'000'000};
    nanosleep(&pause, nullptr);
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);  // and with it the lock
}

int RemoveOldOwnFiles(const std::string& folder, const std::function<bool(std::string_view name)>& chosen,
                      int minimumAgeSeconds) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return 0;
  const time_t now = time(nullptr);
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    if (!chosen(entry->d_name)) continue;
    struct stat info {};
    // A symbolic link is examined itself, so it is no regular file and stays. With a minimum age
    // of 60, a file changed 59 seconds ago stays and one of 60 goes.
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != geteuid() || info.st_mtime + minimumAgeSeconds > now)
      continue;
    if (unlinkat(dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/AtomicFile.h"

#include <stdio.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/FolderLock.h"
#include "platform/core/FileCalls.h"

namespace app {

namespace calls {
int (*Link)(const char* from, const char* to) = ::link;
int (*RenameNoReplace)(const char* from, const char* to) = [](const char* from, const char* to) {
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
};
}  // namespace calls

namespace {

constexpr char kTemporary[] = ".new-XXXXXX";
constexpr std::size_t kTemporaryLength = sizeof kTemporary - 1;
// A leftover this young may still be a writer's that holds no lock (on a file system without
// locks, or a game from before them): writing one takes milliseconds.
constexpr int kLeftoverSeconds = 60;

std::string Why(const std::string& path, const char* doing) {
  return path + ": cannot " + doing + ": " + std::strerror(errno);
}

// Writes all of `contents` to `fd`; false with errno set when it cannot.
bool WriteAll(int fd, std::string_view contents) {
  const char* at = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const ssize_t written = write(fd, at, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    at += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// Writes the temporary file and syncs it; `temporary` is its name. Empty or the error.
std::string WriteTemporary(const std::string& path, std::string_view contents, std::string& temporary) {
  std::vector<char> name(path.begin(), path.end());
  name.insert(name.end(), kTemporary, kTemporary + sizeof kTemporary);  // with its terminating zero
  const int fd = mkstemp(name.data());
  if (fd < 0) return Why(path, "be written");
  temporary = name.data();
  if (!WriteAll(fd, contents)) {
    std::string error = Why(path, "be written");
    close(fd);
    unlink(temporary.c_str());
    return error;
  }
  fchmod(fd, 0644);
  if (fsync(fd) != 0 || close(fd) != 0) {
    std::string error = Why(path, "be written to the disk");
    unlink(temporary.c_str());
    return error;
  }
  return "";
}

// The rename itself is made lasting by syncing the folder.
void SyncFolder(const std::string& path) {
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The errors of a file system that has no hard links, or no such rename.
bool Unsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL || error == ENOTSUP;
}

// The last way, where neither a hard link nor a rename that refuses to replace exists: the name
// is taken by creating an empty file exclusively, and the written file renamed over it.
std::string TakeByCreating(const std::string& path, const std::string& temporary, bool& taken) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    taken = errno == EEXIST;
    return Why(path, "be written");
  }
  close(fd);
  if (platform::RenameReplacing(temporary.c_str(), path.c_str()) != 0) {
    std::string error = Why(path, "be written");
    unlink(path.c_str());  // the empty file made just now
    return error;
  }
  return "";
}

}  // namespace

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string WriteFileAtomically(const std::string& path, std::string_view contents) {
  std::string temporary;
  if (std::string error = WriteTemporary(path, contents, temporary); !error.empty()) return error;
  if (platform::RenameReplacing(temporary.c_str(), path.c_str()) != 0) {
    std::string error = Why(path, "be replaced");
    unlink(temporary.c_str());
    return error;
  }
  SyncFolder(path);
  return "";
}

std::string WriteNewFileAtomically(const std::string& path, std::string_view contents, bool& taken) {
  taken = false;
  std::string temporary;
  if (std::string error = WriteTemporary(path, contents, temporary); !error.empty()) return error;
  // A hard link takes the name only if it is free; the temporary name then goes.
  std::string error;
  if (calls::Link(temporary.c_str(), path.c_str()) == 0) {
    unlink(temporary.c_str());
  } else if (!Unsupported(errno)) {  // NOLINT(bugprone-branch-clone): the rename's failure is answered alike
    taken = errno == EEXIST;
    error = Why(path, "be written");
  } else if (calls::RenameNoReplace(temporary.c_str(), path.c_str()) == 0) {
  } else if (!Unsupported(errno)) {
    taken = errno == EEXIST;
    error = Why(path, "be written");
  } else {
    error = TakeByCreating(path, temporary, taken);
  }
  if (!error.empty()) {
    unlink(temporary.c_str());
    return error;
  }
  SyncFolder(path);
  return "";
}

std::string MakeFolders(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return folder + ": cannot be made: " + error.message();
  return "";
}

std::string ReadSmallFile(const std::string& path, std::size_t limit, std::string& contents, bool& missing) {
  missing = false;
  contents.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    missing = errno == ENOENT;
    return missing ? "not found" : std::string("cannot be read: ") + std::strerror(errno);
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return "not a regular file";
  }
  if (static_cast<std::uint64_t>(info.st_size) > limit) {
    close(fd);
    return "too large (" + std::to_string(info.st_size) + " bytes, at most " + std::to_string(limit) + ")";
  }
  // Room for the size fstat tells and one byte more, to see a file that grew past it; grown
  // when it fills (a file still growing, or one that tells no size), never past limit + 1.
  contents.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t got = 0;
  while (got < contents.size()) {
    const ssize_t n = read(fd, contents.data() + got, contents.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string error = std::string("cannot be read: ") + std::strerror(errno);
      close(fd);
      contents.clear();
      return error;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
    if (got == contents.size() && got <= limit) contents.resize(std::min(2 * got, limit + 1));
  }
  close(fd);
  if (got > limit) {
    contents.clear();
    return "too large (more than " + std::to_string(limit) + " bytes)";
  }
  contents.resize(got);
  return "";
}

std::string FollowLinks(const std::string& path, std::string& why) {
  std::string at = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat info {};
    if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
    std::vector<char> target(static_cast<std::size_t>(std::max<off_t>(info.st_size, 255)) + 2);
    const ssize_t length = readlink(at.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
      why = length < 0 ? std::strerror(errno) : "the symbolic link changed while it was read";
      return "";
    }
    const std::string to(target.data(), static_cast<std::size_t>(length));
    at = !to.empty() && to[0] == '/' ? to : FolderOf(at) + "/" + to;
  }
  why = "too many symbolic links, or links that go round in a circle";
  return "";
}

int RemoveLeftovers(const std::string& folder, const std::function<bool(std::string_view file)>& isOurs) {
  const platform::FolderLock lock(folder, platform::FolderLock::Kind::Exclusive, 0);
  if (!lock.Held()) return 0;  // a writer is at work, or nothing tells whether one is
  return platform::RemoveOldOwnFiles(
      folder,
      [&](std::string_view name) {
        if (name.size() <= kTemporaryLength) return false;
        const std::string_view file = name.substr(0, name.size() - kTemporaryLength);
        const std::string_view tail = name.substr(file.size());
        return tail.substr(0, 5) == ".new-" &&
               std::all_of(tail.begin() + 5, tail.end(),
                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }) &&
               isOurs(file);
      },
      kLeftoverSeconds);
}

}  // namespace app

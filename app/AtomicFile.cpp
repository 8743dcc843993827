#include "app/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace app {

namespace {

std::string Why(const std::string& path, const char* doing) {
  return path + ": cannot " + doing + ": " + std::strerror(errno);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes the temporary file and syncs it; `temporary` is its name. Empty or the error.
std::string WriteTemporary(const std::string& path, std::string_view contents, std::string& temporary) {
  std::vector<char> name(path.begin(), path.end());
  const char suffix[] = ".new-XXXXXX";
  name.insert(name.end(), suffix, suffix + sizeof suffix);  // with its terminating zero
  const int fd = mkstemp(name.data());
  if (fd < 0) return Why(path, "be written");
  temporary = name.data();
  const char* at = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    const ssize_t written = write(fd, at, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      std::string error = Why(path, "be written");
      close(fd);
      unlink(temporary.c_str());
      return error;
    }
    at += written;
    left -= static_cast<std::size_t>(written);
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

}  // namespace

std::string WriteFileAtomically(const std::string& path, std::string_view contents) {
  std::string temporary;
  if (std::string error = WriteTemporary(path, contents, temporary); !error.empty()) return error;
  if (rename(temporary.c_str(), path.c_str()) != 0) {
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
  if (link(temporary.c_str(), path.c_str()) != 0) {
    taken = errno == EEXIST;
    std::string error = Why(path, "be written");
    unlink(temporary.c_str());
    return error;
  }
  unlink(temporary.c_str());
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

}  // namespace app

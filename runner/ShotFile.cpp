// SPDX-License-Identifier: GPL-2.0-or-later
#include "runner/ShotFile.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/DataFile.h"
#include "platform/Failure.h"
#include "platform/Picture.h"
#include "platform/core/FileCalls.h"

namespace runner {

namespace {

[[noreturn]] void Refuse(const std::string& file, const std::string& reason) {
  platform::Fail(platform::FailureKind::Output, file, reason);
}

// The path with every link and "." or ".." taken out, or empty when it does not exist.
std::string RealPath(const std::string& path) {
  // realpath allocates its result with malloc when given no buffer, so the pointer is released
  // with free.
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

// Compares text only, so both paths must already be real paths, and `folder` must not be empty.
// The '/' after the prefix keeps "/a/database" from counting as inside "/a/data"; the test of
// back() is for the root "/", which ends in its own slash.
bool Inside(const std::string& path, const std::string& folder) {
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            (folder.back() == '/' || path[folder.size()] == '/'));
}

bool StartsLikeAPng(const std::string& file) {
  // O_NONBLOCK keeps the open from waiting should the name by now be a pipe. A file that cannot be
  // opened counts as no PNG, so WriteShotFile refuses to replace it.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  unsigned char head[8] = {};
  const ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // A file shorter than the signature, an empty one included, is no PNG either.
  return n == 8 && std::memcmp(head, signature, 8) == 0;
}

// Removed when it goes out of scope unless it was renamed into place.
struct TemporaryFile {
  std::string Path;
  bool Kept = false;
  ~TemporaryFile() {
    if (!Kept) ::unlink(Path.c_str());
  }
};

}  // namespace

void WriteShotFile(const std::string& file, const std::string& dataFolder,
                   const std::function<void(const std::string& temporaryPath)>& write) {
  const std::size_t slash = file.find_last_of('/');
  // "a.png" gives ".", "/a.png" gives "/" and "out/a.png" gives "out".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);

  const std::string realFolder = RealPath(folder);
  if (realFolder.empty()) Refuse(file, "cannot be written: its folder " + folder + ": " + std::strerror(errno));
  const std::string data = platform::ResolvePathIgnoringCase(dataFolder);
  const std::string realData = data.empty() ? std::string() : RealPath(data);
  // Real paths are compared, so a link leading into the data folder is caught too. A data folder
  // that does not resolve skips the check.
  if (!realData.empty() && Inside(realFolder, realData)) {
    Refuse(file, "a shot is never written into the data folder " + dataFolder);
  }

  struct stat st;
  // lstat looks at a link itself, not at its target, so a link fails the S_ISREG test. Of the
  // errors only ENOENT goes on: the file is new.
  if (::lstat(file.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) Refuse(file, "exists and is not a plain file: a shot replaces only a PNG file");
    if (!StartsLikeAPng(file)) Refuse(file, "exists and is not a PNG picture: a shot replaces only a PNG file");
  } else if (errno != ENOENT) {
    Refuse(file, std::string("cannot be written: ") + std::strerror(errno));
  }

  // Hidden, and ending in .png like the file it becomes.
  const std::string stem = name.substr(0, name.size() - 4);
  // "out/a.png" gives "out/.a-XXXXXX.png". mkstemps fills in the X's, and its 4 is the length of
  // ".png".
  std::string temporary = (folder == "/" ? "/" : folder + "/") + "." + stem + "-XXXXXX.png";
  const int fd = ::mkstemps(temporary.data(), 4);
  if (fd < 0) Refuse(file, std::string("cannot be written: ") + std::strerror(errno));
  // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives the
  // file mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);  // as a file the program made plainly: mkstemp's are private
  ::close(fd);
  // From here on a failure raised by `write` or by the rename removes the temporary file.
  TemporaryFile written{temporary};
  write(temporary);
  if (platform::RenameReplacing(temporary.c_str(), file.c_str()) != 0)
    Refuse(file, std::string("cannot be written: ") + std::strerror(errno));
  written.Kept = true;
}

}  // namespace runner

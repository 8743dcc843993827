// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/DataFile.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/Failure.h"
#include "platform/core/FileCalls.h"

namespace platform {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

// Where a look-up stopped: the path found so far and, when it failed, what it names and why.
struct Lookup {
  std::string Found;    // the whole path, or empty when it failed
  std::string Subject;  // on failure: the folder that stopped it, or the file asked for
  std::string Reason;
};

Lookup Resolve(const std::string& path) {
  Lookup lookup;
  if (path.empty()) {
    lookup.Reason = "file not found";
    return lookup;
  }
  std::string result;
  std::size_t pos = 0;
  if (const std::size_t root = RootLength(path); root != 0) {  // "/", or "C:/" on Windows
    result = path.substr(0, root - 1) + "/";
    pos = root;
  }
  while (pos <= path.size()) {
    std::size_t slash = path.find_first_of(kPathSeparators, pos);
    if (slash == std::string::npos) slash = path.size();
    const std::string component = path.substr(pos, slash - pos);
    const bool last = slash == path.size();
    pos = slash + 1;
    if (component.empty()) {  // "a//b" or a trailing slash
      if (last) break;
      continue;
    }
    const std::string folder = result.empty() ? std::string(".") : result;
    const std::string prefix = result.empty() || result.back() == '/' ? result : result + "/";
    const std::string folderName = result.empty()                              ? std::string(".")
                                   : result.back() == '/' && result.size() > 1 ? result.substr(0, result.size() - 1)
                                                                               : result;

    std::string found;
    struct stat st;
    if (component == "." || component == ".." || ::lstat((prefix + component).c_str(), &st) == 0) {
      found = component;
    } else if (errno != ENOENT) {  // the folder refuses the look-up of what is in it
      const int error = errno;
      lookup.Subject = folderName;
      lookup.Reason = error == ENOTDIR ? "not a folder" : "folder cannot be read: " + ErrnoText(error);
      return lookup;
    } else {
      DIR* dir = ::opendir(folder.c_str());
      if (dir == nullptr) {
        const int error = errno;
        lookup.Subject = folderName;
        lookup.Reason = error == ENOTDIR ? "not a folder" : "folder cannot be read: " + ErrnoText(error);
        return lookup;
      }
      while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (SameIgnoringAsciiCase(name, component) && (found.empty() || name < found)) found = name;
      }
      ::closedir(dir);
      if (found.empty()) {
        lookup.Subject = last ? path : prefix + component;
        lookup.Reason = last ? "file not found" : "folder not found";
        return lookup;
      }
    }
    result = prefix + found;
    if (last) break;
    // What leads on must be a folder (after links).
    const bool reached = ::stat(result.c_str(), &st) == 0;
    if (!reached || !S_ISDIR(st.st_mode)) {
      lookup.Subject = result;
      lookup.Reason = reached ? "not a folder" : "folder cannot be read: " + ErrnoText(errno);
      return lookup;
    }
  }
  lookup.Found = result;
  return lookup;
}

// Why a file of this kind is no data file, or empty for a plain file.
std::string NotAFile(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a named pipe, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  return "is not a plain file";
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// A name as messages give it: whole, so that it says which folder was read whatever the current
// folder is ("/usr/share/tamblix/Data/Net.bmp", not "Data/Net.bmp").
std::string Whole(const std::string& name) {
  if (name.empty() || IsAbsolutePath(name)) return name;
  char here[4096];
  if (::getcwd(here, sizeof here) == nullptr) return name;  // a folder since removed: as asked
  std::string_view rest = name;
  while (rest.size() >= 2 && rest.substr(0, 2) == "./") rest.remove_prefix(2);
  const std::string folder = here;
  std::string whole = (folder == "/" ? folder : folder + "/") + std::string(rest == "." ? std::string_view() : rest);
#ifdef _WIN32
  for (char& c : whole)
    if (c == '\\') c = '/';
#endif
  return whole;
}

}  // namespace

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && SameIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string ResolvePathIgnoringCase(const std::string& path) { return Resolve(path).Found; }

DataFile ReadDataFile(const std::string& path, std::int64_t maxBytes) {
  const Lookup lookup = Resolve(path);
  if (lookup.Found.empty())
    Fail(FailureKind::DataFile, Whole(lookup.Subject.empty() ? path : lookup.Subject), lookup.Reason);
  DataFile file;
  file.Path = Whole(lookup.Found);
  const std::string& name = file.Path;

  // The kind is looked at before opening (opening a device can have effects of its own) and again
  // on what was opened; O_NONBLOCK keeps a named pipe put in between from stopping the open.
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) Fail(FailureKind::DataFile, name, "cannot be read: " + ErrnoText(errno));
  if (const std::string why = NotAFile(st.st_mode); !why.empty()) Fail(FailureKind::DataFile, name, why);
  const Descriptor fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.Get() < 0) Fail(FailureKind::DataFile, name, "cannot be read: " + ErrnoText(errno));
  if (::fstat(fd.Get(), &st) != 0) Fail(FailureKind::DataFile, name, "cannot be read: " + ErrnoText(errno));
  if (const std::string why = NotAFile(st.st_mode); !why.empty()) Fail(FailureKind::DataFile, name, why);
  if (st.st_size > maxBytes) {
    Fail(FailureKind::DataFile, name,
         "is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
             " a data file of this game can be");
  }
  if (st.st_size == 0) Fail(FailureKind::DataFile, name, "file is empty");

  // One read of the size the file has; a file cut short meanwhile gives what it still holds.
  file.Bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t have = 0;
  while (have < file.Bytes.size()) {
    const ssize_t n = ::read(fd.Get(), file.Bytes.data() + have, file.Bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(FailureKind::DataFile, name, "cannot be read: " + ErrnoText(errno));
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  file.Bytes.resize(have);
  if (file.Bytes.empty()) Fail(FailureKind::DataFile, name, "file is empty");
  return file;
}

}  // namespace platform

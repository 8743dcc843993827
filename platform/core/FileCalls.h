// SPDX-License-Identifier: GPL-2.0-or-later
// The POSIX file calls the game's readers and writers use, on every system: on Linux the system's
// own; on Windows mingw-w64's C library (open, read, fstat, opendir), with the Windows sides of
// what it lacks written here with Windows' own calls. Paths are UTF-8 there too: the program's
// manifest makes UTF-8 the code page of every narrow-character call.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

// Handles are not passed to the programs this one starts, and every file is opened as bytes (the C
// library's text mode would end a read at the first byte 26 and turn line endings); there are no
// terminals to take and no named pipes among the files of a folder to wait on.
#define O_CLOEXEC (_O_NOINHERIT | _O_BINARY)
#define O_NONBLOCK 0
#define O_NOCTTY 0
// A link or junction (a reparse point) is of a kind of its own, as a symbolic link is on Linux.
#define TAMBLIX_S_IFLNK 0xA000
#define S_ISLNK(m) (((m)&S_IFMT) == TAMBLIX_S_IFLNK)
#define S_ISSOCK(m) 0
#ifndef S_ISBLK
#define S_ISBLK(m) 0
#endif

namespace platform::windows {

inline bool IsReparsePoint(const char* path) {
  const DWORD attributes = ::GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

inline void SetErrnoFromLastError() {
  switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: errno = EACCES; break;
    case ERROR_DIRECTORY: errno = ENOTDIR; break;
    default: errno = EIO;
  }
}

}  // namespace platform::windows

// What the entry itself is, a link or junction not followed.
inline int lstat(const char* path, struct stat* st) {
  if (::stat(path, st) != 0) {
    if (!platform::windows::IsReparsePoint(path)) return -1;  // a link to nothing
    std::memset(st, 0, sizeof *st);
  }
  if (platform::windows::IsReparsePoint(path)) st->st_mode = static_cast<unsigned short>(TAMBLIX_S_IFLNK);
  return 0;
}

// The final path of an existing file or folder, links and junctions followed, with '/' between
// its parts; a null pointer (errno set) when it does not exist. Allocated with malloc as POSIX's is.
inline char* realpath(const char* path, std::nullptr_t) {
  const HANDLE handle = ::CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    platform::windows::SetErrnoFromLastError();
    return nullptr;
  }
  std::string final(MAX_PATH, '\0');
  DWORD length = ::GetFinalPathNameByHandleA(handle, final.data(), static_cast<DWORD>(final.size()), 0);
  if (length >= final.size()) {
    final.resize(length + 1);
    length = ::GetFinalPathNameByHandleA(handle, final.data(), static_cast<DWORD>(final.size()), 0);
  }
  if (length == 0 || length >= final.size()) platform::windows::SetErrnoFromLastError();
  ::CloseHandle(handle);
  if (length == 0 || length >= final.size()) return nullptr;
  final.resize(length);
  if (final.rfind("\\\\?\\UNC\\", 0) == 0) {
    final = "\\\\" + final.substr(8);
  } else if (final.rfind("\\\\?\\", 0) == 0) {
    final = final.substr(4);
  }
  for (char& c : final)
    if (c == '\\') c = '/';
  return ::_strdup(final.c_str());
}

// A new file of a name made from the template's XXXXXX, created and opened for writing; the
// template then holds its name. `suffixLength` bytes after the X's stay as they are.
inline int mkstemps(char* name, int suffixLength) {
  const std::size_t length = std::strlen(name);
  if (length < 6 + static_cast<std::size_t>(suffixLength)) {
    errno = EINVAL;
    return -1;
  }
  char* x = name + length - suffixLength - 6;
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 pick(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    for (int i = 0; i < 6; ++i) x[i] = letters[pick() % (sizeof letters - 1)];
    const int fd = ::_open(name, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Only the question whether a descriptor is open is asked (F_GETFD): it is when it has a handle.
#define F_GETFD 1
inline int fcntl(int fd, int) {
  if (::_get_osfhandle(fd) == -1) {
    errno = EBADF;
    return -1;
  }
  return 0;
}

// A folder is not opened as a file on Windows, and what is renamed in it lasts without (MoveFileEx
// writes through).
#define O_DIRECTORY 0
inline int fsync(int fd) { return ::_commit(fd); }

// A second name for a file, taken only if it is free (EEXIST when not), as POSIX's link().
inline int link(const char* existing, const char* name) {
  if (::CreateHardLinkA(name, existing, nullptr)) return 0;
  const DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    errno = EEXIST;
  } else if (error == ERROR_NOT_SAME_DEVICE || error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED) {
    errno = EPERM;  // a file system without hard links
  } else {
    platform::windows::SetErrnoFromLastError();
  }
  return -1;
}

// A rename that refuses to replace a file that is there (EEXIST), as Linux's renameat2 with
// RENAME_NOREPLACE, for names relative to the current folder.
#define AT_FDCWD (-100)
#define RENAME_NOREPLACE 1u
inline int renameat2(int, const char* from, int, const char* to, unsigned flags) {
  if (::MoveFileExA(from, to, (flags & RENAME_NOREPLACE) != 0 ? 0 : MOVEFILE_REPLACE_EXISTING)) return 0;
  const DWORD error = ::GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    errno = EEXIST;
  } else {
    platform::windows::SetErrnoFromLastError();
  }
  return -1;
}

// Where a link or junction leads: its final target, every link on the way followed (Windows tells
// no single step); an error when that does not exist.
inline ssize_t readlink(const char* path, char* buffer, std::size_t size) {
  char* final = realpath(path, nullptr);
  if (final == nullptr) return -1;
  const std::size_t length = std::strlen(final);
  std::memcpy(buffer, final, length < size ? length : size);
  std::free(final);
  return static_cast<ssize_t>(length < size ? length : size);
}

// Windows locks files, not folders: a folder is not opened as a file there (open fails), so a
// FolderLock is never held and the writers go on without one, as on a file system without locks.
#define LOCK_SH 1
#define LOCK_EX 2
#define LOCK_NB 4
inline int flock(int, int) {
  errno = ENOSYS;
  return -1;
}

inline std::tm* localtime_r(const std::time_t* when, std::tm* local) {
  return ::localtime_s(local, when) == 0 ? local : nullptr;
}

// A file's permissions are the folder's on Windows.
inline int fchmod(int, int) { return 0; }

// A read at an offset that leaves the file's position alone, as POSIX's: safe from several threads.
inline ssize_t pread(int fd, void* buffer, std::size_t count, std::int64_t offset) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD got = 0;
  const DWORD asked = static_cast<DWORD>(count < (1u << 30) ? count : (1u << 30));
  if (!::ReadFile(handle, buffer, asked, &got, &at)) {
    if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
    errno = EIO;
    return -1;
  }
  return static_cast<ssize_t>(got);
}

#endif

namespace platform {

// Whether a folder's entry may be a folder (a folder or a link to one, or a file system that does
// not say); Windows' listing does not say.
inline bool MayBeFolder([[maybe_unused]] const dirent* entry) {
#ifdef _WIN32
  return true;
#else
  return entry->d_type == DT_DIR || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
#endif
}

// What tells one file or folder from every other on the machine, links followed: the device and
// inode on Linux, the volume and file index on Windows. False when it cannot be opened.
inline bool FileIdentity(const char* path, std::pair<std::uint64_t, std::uint64_t>& identity) {
#ifdef _WIN32
  const HANDLE handle = ::CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
  ::CloseHandle(handle);
  if (!known) return false;
  identity = {info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return true;
#else
  struct stat info {};
  if (::stat(path, &info) != 0) return false;
  identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return true;
#endif
}

// What parts a path: '/' everywhere, and '\' too on Windows.
#ifdef _WIN32
constexpr const char* kPathSeparators = "/\\";
#else
constexpr const char* kPathSeparators = "/";
#endif

// How much of a path is its root: 1 for "/usr/..." (and on Windows "\..."), 3 for Windows'
// "C:\..." or "C:/..."; 0 for a path from the current folder.
inline std::size_t RootLength(std::string_view path) {
#ifdef _WIN32
  if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return 3;
  return !path.empty() && (path[0] == '\\' || path[0] == '/') ? 1 : 0;
#else
  return !path.empty() && path[0] == '/' ? 1 : 0;
#endif
}
inline bool IsAbsolutePath(std::string_view path) { return RootLength(path) != 0; }

// rename() that replaces an existing file on every system (Windows' own refuses to).
inline int RenameReplacing(const char* from, const char* to) {
#ifdef _WIN32
  if (::MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
  windows::SetErrnoFromLastError();
  return -1;
#else
  return ::rename(from, to);
#endif
}

}  // namespace platform

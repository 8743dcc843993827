// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/StandardStreams.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Failure.h"
#include "platform/core/FileCalls.h"

namespace platform {

#ifdef _WIN32
constexpr const char* kNullDevice = "NUL";
#else
constexpr const char* kNullDevice = "/dev/null";
#endif

ClosedStreams HoldClosedStandardStreams() {
#ifdef _WIN32
  // A Windows program of its own (tamblix.exe) starts without standard streams. Started from a
  // console, it writes its help and its messages there; started from the desktop, nowhere.
  if (::_get_osfhandle(1) == -1 && ::_get_osfhandle(2) == -1 && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
    for (int fd : {1, 2}) {
      const int console = ::_open("CONOUT$", _O_WRONLY | _O_BINARY);
      if (console >= 0 && console != fd) {
        ::_dup2(console, fd);
        ::_close(console);
      }
    }
  }
  // What goes through them is bytes: "\n" ends a line on Windows too, as in every transcript.
  for (int fd = 0; fd <= 2; ++fd) ::_setmode(fd, _O_BINARY);
#endif
  ClosedStreams closed;
  bool* flags[] = {&closed.Input, &closed.Output, &closed.Error};
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    *flags[fd] = true;
    // The lowest free number is taken: this one, since the ones below it are open by now.
    const int held = ::open(kNullDevice, fd == 0 ? O_RDONLY : O_WRONLY);
    if (held != fd && held >= 0) ::close(held);
  }
  return closed;
}

void WriteStandardOutput(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      Fail(FailureKind::Output, "standard output", std::string("cannot be written: ") + std::strerror(error));
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace platform

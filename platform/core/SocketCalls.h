// SPDX-License-Identifier: GPL-2.0-or-later
// The socket calls of platform/core/UdpSocket.cpp on every system: POSIX sockets on Linux, and on
// Windows their Winsock sides (set up at the first socket, every socket non-blocking so that a
// read never waits, errors as errno values).
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

#define MSG_DONTWAIT 0  // the sockets are made non-blocking when they are opened
#define SOCK_CLOEXEC 0  // Windows' sockets are not inherited by the programs this one starts

namespace platform::sockets {

// errno's value for the last Winsock error.
inline int Error() {
  switch (::WSAGetLastError()) {
    case WSAEWOULDBLOCK: return EWOULDBLOCK;
    case WSAEINTR: return EINTR;
    case WSAECONNREFUSED:
    case WSAECONNRESET: return ECONNREFUSED;  // a closed port answered an earlier send
    case WSAEAFNOSUPPORT: return EAFNOSUPPORT;
    case WSAEADDRNOTAVAIL: return EADDRNOTAVAIL;
    case WSAEADDRINUSE: return EADDRINUSE;
    case WSAEACCES: return EACCES;
    case WSAENETUNREACH: return ENETUNREACH;
    case WSAEHOSTUNREACH: return EHOSTUNREACH;
    default: return EIO;
  }
}

inline int Open(int family, int type, int protocol) {
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) {
    errno = ENETDOWN;
    return -1;
  }
  const SOCKET s = ::socket(family, type, protocol);
  if (s == INVALID_SOCKET) {
    errno = Error();
    return -1;
  }
  u_long nonBlocking = 1;
  ::ioctlsocket(s, FIONBIO, &nonBlocking);
  return static_cast<int>(s);  // Windows' socket handles are small numbers, as descriptors are
}

inline void Close(int fd) { ::closesocket(static_cast<SOCKET>(fd)); }

inline void WaitReadable(int fd, int milliseconds) {
  WSAPOLLFD p{static_cast<SOCKET>(fd), POLLRDNORM, 0};
  ::WSAPoll(&p, 1, milliseconds);
}

inline bool SystemRandom(std::uint64_t& value) {
  std::random_device device;  // the system's generator (RtlGenRandom) on Windows
  value = (std::uint64_t{device()} << 32) ^ device();
  return true;
}

}  // namespace platform::sockets

#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform::sockets {

inline int Error() { return errno; }
inline int Open(int family, int type, int protocol) { return ::socket(family, type, protocol); }
inline void Close(int fd) { ::close(fd); }
inline void WaitReadable(int fd, int milliseconds) {
  pollfd p{fd, POLLIN, 0};
  ::poll(&p, 1, milliseconds);
}
inline bool SystemRandom(std::uint64_t& value) {
  return ::getrandom(&value, sizeof value, 0) == static_cast<ssize_t>(sizeof value);
}

}  // namespace platform::sockets
#endif

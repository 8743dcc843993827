// SPDX-License-Identifier: GPL-2.0-or-later
// UDP by POSIX sockets (Winsock on Windows: platform/core/SocketCalls.h). The host's socket is dual-stack (IPv6 with
// IPv4-mapped addresses) where the system has IPv6, IPv4 alone where it has not.
#include <cerrno>
#include <charconv>
#include <cstring>
#include <random>

#include "platform/Failure.h"
#include "platform/Udp.h"
#include "platform/core/SocketCalls.h"

#ifndef _WIN32
#include <ifaddrs.h>
#endif

namespace platform {

namespace {

// Opens UDP sockets for both sides of a connection and gives them one behaviour through
// PosixUdpSocket. A socket from ListenUdp has no peer at first: Receive makes each sender the
// peer, Send answers the latest one, and KeepLastSender then fixes it. A socket from ConnectUdp
// has its peer fixed from the start. Once the peer is fixed, datagrams from other addresses are
// counted and dropped. The remaining functions read a typed address, list this machine's own
// addresses and draw random numbers.
std::string AddressText(const sockaddr_storage& address) {
  char host[INET6_ADDRSTRLEN] = "?";
  std::uint16_t port = 0;
  if (address.ss_family == AF_INET6) {
    const auto& a6 = reinterpret_cast<const sockaddr_in6&>(address);
    if (IN6_IS_ADDR_V4MAPPED(&a6.sin6_addr)) {
      // The last four of the sixteen bytes hold the IPv4 address, which is shown in its usual
      // dotted form.
      inet_ntop(AF_INET, &a6.sin6_addr.s6_addr[12], host, sizeof host);
      return std::string(host) + ":" + std::to_string(ntohs(a6.sin6_port));
    }
    inet_ntop(AF_INET6, &a6.sin6_addr, host, sizeof host);
    // The brackets keep the port's colon apart from those of the address, in the form
    // ParseUdpAddress reads.
    return "[" + std::string(host) + "]:" + std::to_string(ntohs(a6.sin6_port));
  }
  if (address.ss_family == AF_INET) {
    const auto& a4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &a4.sin_addr, host, sizeof host);
    port = ntohs(a4.sin_port);
  }
  return std::string(host) + ":" + std::to_string(port);
}

// Compares port and address only. The flow label and scope of an IPv6 address are left out, so a
// difference there still counts as the same peer.
bool SameAddress(const sockaddr_storage& a, socklen_t aSize, const sockaddr_storage& b, socklen_t bSize) {
  if (a.ss_family != b.ss_family || aSize != bSize) return false;
  if (a.ss_family == AF_INET6) {
    const auto& x = reinterpret_cast<const sockaddr_in6&>(a);
    const auto& y = reinterpret_cast<const sockaddr_in6&>(b);
    return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, sizeof x.sin6_addr) == 0;
  }
  const auto& x = reinterpret_cast<const sockaddr_in&>(a);
  const auto& y = reinterpret_cast<const sockaddr_in&>(b);
  return x.sin_port == y.sin_port && x.sin_addr.s_addr == y.sin_addr.s_addr;
}

class PosixUdpSocket : public UdpSocket {
 public:
  // Takes over fd, which the destructor closes. With connected true, the caller must also call
  // SetPeer, or Send refuses and Receive drops everything.
  PosixUdpSocket(int fd, bool connected) : fd_(fd), kept_(connected) {}
  ~PosixUdpSocket() override { sockets::Close(fd_); }

  void SetPeer(const sockaddr* address, socklen_t size) {
    std::memcpy(&peer_, address, size);
    peerSize_ = size;
  }

  void KeepLastSender() override {
    // Does nothing before the first datagram has arrived, as there is no sender to keep yet, and
    // nothing on a second call.
    if (kept_ || peerSize_ == 0) return;
    // The system filters too; the address is compared again below for what already waited, and
    // for everything should the connect fail.
    (void)::connect(fd_, reinterpret_cast<const sockaddr*>(&peer_), peerSize_);
    kept_ = true;
  }
  std::string Peer() const override { return peerSize_ == 0 ? std::string("nobody") : AddressText(peer_); }
  std::uint16_t LocalPort() const override {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    // Asks the system rather than remembering the number, so a socket bound to port 0 reports the
    // port it was really given. A failure gives 0.
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) return 0;
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  }

  bool Send(const std::uint8_t* data, std::size_t size) override {
    if (peerSize_ == 0) return false;
    const ssize_t sent = kept_ ? ::send(fd_, reinterpret_cast<const char*>(data), size, 0)
                               : ::sendto(fd_, reinterpret_cast<const char*>(data), size, 0,
                                          reinterpret_cast<const sockaddr*>(&peer_), peerSize_);
    // True means the system took the whole datagram, not that it arrived.
    return sent == static_cast<ssize_t>(size);
  }

  // Returns nothing when no datagram waits or the read fails. An empty datagram returns 0, which
  // is a different answer, so callers must test the optional and not the number.
  std::optional<std::size_t> Receive(std::uint8_t* buffer, std::size_t capacity) override {
    for (;;) {
      sockaddr_storage from{};
      // recvfrom overwrites this with the sender's real size, so it has to be set afresh on every
      // turn of the loop.
      socklen_t fromSize = sizeof from;
      const ssize_t n = ::recvfrom(fd_, reinterpret_cast<char*>(buffer), capacity, MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &fromSize);
      if (n < 0) {
        // A peer's port that was closed answers with an error on the next read; nothing waits.
        const int error = sockets::Error();
        // Neither error says that the queue is empty, so the read is tried again at once.
        if (error == EINTR || error == ECONNREFUSED) continue;
        return std::nullopt;
      }
      if (kept_ && !SameAddress(from, fromSize, peer_, peerSize_)) {
        ++dropped_;
        continue;
      }
      if (!kept_) SetPeer(reinterpret_cast<const sockaddr*>(&from), fromSize);
      return static_cast<std::size_t>(n);
    }
  }

  void Wait(std::int64_t micros) override {
    if (micros <= 0) return;
    // Rounded up to whole milliseconds: 1500 microseconds wait 2 ms, and 1 waits 1 ms where
    // rounding down would give 0 and keep the caller spinning. The cap of 1000 ms means a longer
    // wait can end early with nothing to read.
    sockets::WaitReadable(fd_, static_cast<int>(std::min<std::int64_t>((micros + 999) / 1000, 1000)));
  }

  std::uint64_t Dropped() const override { return dropped_; }

 private:
  int fd_;
  bool kept_;
  sockaddr_storage peer_{};
  socklen_t peerSize_ = 0;
  std::uint64_t dropped_ = 0;
};

}  // namespace

std::unique_ptr<UdpSocket> ListenUdp(std::uint16_t port) {
  const std::string subject = "UDP port " + std::to_string(port);
  int fd = sockets::Open(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    const int off = 0;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&off), sizeof off);
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_addr = in6addr_any;
    any.sin6_port = htons(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0) {
      return std::make_unique<PosixUdpSocket>(fd, false);
    }
    // Read before Close, which could replace the error.
    const int error = sockets::Error();
    sockets::Close(fd);
    // Only a system without usable IPv6 goes on to IPv4. Other errors, such as a port in use, are
    // reported here.
    if (error != EAFNOSUPPORT && error != EADDRNOTAVAIL) Fail(FailureKind::Network, subject, std::strerror(error));
  }
  fd = sockets::Open(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) Fail(FailureKind::Network, subject, std::strerror(errno));
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  any.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
    const int error = sockets::Error();
    sockets::Close(fd);
    Fail(FailureKind::Network, subject, std::strerror(error));
  }
  return std::make_unique<PosixUdpSocket>(fd, false);
}

// Tries the addresses found for the host in order and keeps the first that connects. Connecting a
// UDP socket sends nothing, so success does not show that anyone is listening there.
std::unique_ptr<UdpSocket> ConnectUdp(const std::string& host, std::uint16_t port) {
  const std::string subject = host + " port " + std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  const int status = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
  if (status != 0) Fail(FailureKind::Network, subject, std::string("cannot be found: ") + gai_strerror(status));
  // Replaced by each failed attempt, so the failure reported at the end is that of the last
  // address tried.
  std::string reason = "no address to reach";
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    const int fd = sockets::Open(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      reason = std::strerror(errno);
      continue;
    }
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      reason = std::strerror(sockets::Error());
      sockets::Close(fd);
      continue;
    }
    auto socket = std::make_unique<PosixUdpSocket>(fd, true);
    // SetPeer copies the address, which must happen before the list holding it is freed.
    socket->SetPeer(a->ai_addr, a->ai_addrlen);
    ::freeaddrinfo(found);
    return socket;
  }
  ::freeaddrinfo(found);
  Fail(FailureKind::Network, subject, reason);
}

// Takes "name", "name:4000", an IPv6 address alone, or one in brackets with or without a port.
// Without a port the default is used, and with no default the text is refused.
std::optional<UdpAddress> ParseUdpAddress(const std::string& text, std::optional<std::uint16_t> defaultPort) {
  UdpAddress address;
  std::string portText;
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string::npos) return std::nullopt;
    address.Host = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return std::nullopt;
      portText = text.substr(close + 2);
      // A colon with nothing after it is refused here, or it would pass below as a text without a
      // port.
      if (portText.empty()) return std::nullopt;
    }
  } else {
    // The first and last colon differ only when there are several, which marks an unbracketed IPv6
    // address.
    const std::size_t colon = text.rfind(':');
    // NOLINTNEXTLINE(bugprone-branch-clone): an IPv6 address and a bare name both stand whole
    if (colon != std::string::npos && text.find(':') != colon) {
      address.Host = text;  // an IPv6 address without a port
    } else if (colon != std::string::npos) {
      address.Host = text.substr(0, colon);
      portText = text.substr(colon + 1);
      if (portText.empty()) return std::nullopt;
    } else {
      address.Host = text;
    }
  }
  if (address.Host.empty()) return std::nullopt;
  for (char c : address.Host) {
    // The cast keeps bytes from 0x80 up from being negative where char is signed, which would
    // refuse them as control characters.
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return std::nullopt;
  }
  if (portText.empty()) {
    if (!defaultPort) return std::nullopt;
    address.Port = *defaultPort;
    return address;
  }
  unsigned port = 0;
  const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // The whole text must be digits: "80x" stops before the end, and a number too large for unsigned
  // sets error.
  if (error != std::errc() || end != portText.data() + portText.size() || port == 0 || port > 65535)
    return std::nullopt;
  address.Port = static_cast<std::uint16_t>(port);
  return address;
}

// Lists IPv4 addresses only, without loopback. The list is empty on Windows and when the system
// call fails.
std::vector<std::string> LocalAddresses() {
  std::vector<std::string> found;
#ifndef _WIN32
  ifaddrs* all = nullptr;
  if (::getifaddrs(&all) != 0) return found;
  for (const ifaddrs* at = all; at != nullptr; at = at->ifa_next) {
    if (at->ifa_addr == nullptr || at->ifa_addr->sa_family != AF_INET) continue;
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(at->ifa_addr);
    if ((ntohl(v4->sin_addr.s_addr) >> 24) == 127) continue;
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text) != nullptr) found.emplace_back(text);
  }
  ::freeifaddrs(all);
#endif
  return found;
}

std::uint64_t SystemRandom64() {
  std::uint64_t v = 0;
  // Draws again on 0, so a caller never gets 0.
  while (v == 0) {
    if (!sockets::SystemRandom(v)) {
      std::random_device device;
      v = (std::uint64_t{device()} << 32) ^ device();
    }
  }
  return v;
}

}  // namespace platform

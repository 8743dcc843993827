// SPDX-License-Identifier: GPL-2.0-or-later
// Plain UDP datagrams for online play: a socket that listens on a port for one peer, or one that
// talks to a host. Nothing is resent or ordered here; online play does that itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class UdpSocket {
 public:
  virtual ~UdpSocket() = default;

  // Datagrams from now on go to the sender of the last one received, and only that sender's are
  // read; the others are dropped and counted.
  virtual void KeepLastSender() = 0;
  // "address:port" of the peer (the last sender until KeepLastSender), for messages.
  virtual std::string Peer() const = 0;
  virtual std::uint16_t LocalPort() const = 0;

  // False when the system refused the datagram (a full buffer, no route); it is then lost, as
  // any datagram may be.
  virtual bool Send(const std::uint8_t* data, std::size_t size) = 0;
  // The next waiting datagram into `buffer`, its length, at most `capacity` (a longer one is cut
  // to it); nothing when none waits.
  virtual std::optional<std::size_t> Receive(std::uint8_t* buffer, std::size_t capacity) = 0;
  // Returns when a datagram waits or `micros` have passed.
  virtual void Wait(std::int64_t micros) = 0;
  // Datagrams dropped because they came from elsewhere than the kept peer.
  virtual std::uint64_t Dropped() const = 0;
};

// A socket on `port` of every local address, IPv6 and IPv4 (0: any free port). A port that cannot
// be had is a Network failure naming it.
std::unique_ptr<UdpSocket> ListenUdp(std::uint16_t port);
// A socket that sends to `host` (a name or an address) at `port` and reads only from there. A
// name that does not resolve is a Network failure naming it.
std::unique_ptr<UdpSocket> ConnectUdp(const std::string& host, std::uint16_t port);

// "HOST:PORT", "[V6ADDRESS]:PORT", or HOST alone with `defaultPort`; nothing when it is not
// one of these or the port is not 1..65535.
struct UdpAddress {
  std::string Host;
  std::uint16_t Port = 0;
};
std::optional<UdpAddress> ParseUdpAddress(const std::string& text, std::optional<std::uint16_t> defaultPort);

// This machine's IPv4 addresses but the loopback ones, for a host to give its guest; none where the
// system does not tell them.
std::vector<std::string> LocalAddresses();

// A random 64-bit number from the system's source, never 0: session tokens.
std::uint64_t SystemRandom64();

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
// UDP for online play: the addresses a player types, and a host that, once it has its guest, reads
// that guest alone. Only the loopback address is sent to.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

#include "platform/Failure.h"
#include "platform/Udp.h"
#include "tests/FailureOf.h"

namespace {

struct AddressCase {
  const char* Text;
  bool Valid = true;
  const char* Host = "";
  int Port = 0;
};

TEST(UdpAddress, ReadsWhatAPlayerTypes) {
  // clang-format off
  const AddressCase cases[] = {
      {"192.168.1.20:4000", true, "192.168.1.20", 4000},
      {"example.org", true, "example.org", 26517},       // the default port
      {"[::1]:7", true, "::1", 7},
      {"[fe80::1]", true, "fe80::1", 26517},
      {"fe80::1", true, "fe80::1", 26517},               // IPv6 without brackets takes no port
      {"host:0", false}, {"host:65536", false}, {"host:", false}, {":4000", false},
      {"host:12a", false}, {"[::1]4000", false}, {"[::1", false}, {"", false}, {"a b:1", false},
  };
  // clang-format on
  for (const AddressCase& c : cases) {
    const std::optional<platform::UdpAddress> a = platform::ParseUdpAddress(c.Text, 26517);
    ASSERT_EQ(a.has_value(), c.Valid) << c.Text;
    if (!a) continue;
    EXPECT_EQ(a->Host, c.Host) << c.Text;
    EXPECT_EQ(a->Port, c.Port) << c.Text;
  }
  EXPECT_FALSE(platform::ParseUdpAddress("example.org", std::nullopt));
}

std::optional<std::size_t> ReceiveWithin(platform::UdpSocket& socket, std::array<std::uint8_t, 64>& buffer) {
  for (int i = 0; i < 200; ++i) {
    if (auto n = socket.Receive(buffer.data(), buffer.size())) return n;
    socket.Wait(10'000);
  }
  return std::nullopt;
}

TEST(UdpSocket, AHostReadsOnlyTheGuestItKept) {
  const std::unique_ptr<platform::UdpSocket> host = platform::ListenUdp(0);
  const std::uint16_t port = host->LocalPort();
  ASSERT_NE(port, 0);
  const std::unique_ptr<platform::UdpSocket> guest = platform::ConnectUdp("127.0.0.1", port);
  const std::unique_ptr<platform::UdpSocket> stranger = platform::ConnectUdp("127.0.0.1", port);
  std::array<std::uint8_t, 64> buffer{};
  const std::uint8_t hello[] = {1, 2, 3};
  ASSERT_TRUE(guest->Send(hello, sizeof hello));
  ASSERT_EQ(ReceiveWithin(*host, buffer), 3u);
  host->KeepLastSender();
  EXPECT_EQ(host->Peer().rfind("127.0.0.1:", 0), 0u) << host->Peer();

  const std::uint8_t spoof[] = {9};
  stranger->Send(spoof, sizeof spoof);
  const std::uint8_t answer[] = {4, 5};
  ASSERT_TRUE(host->Send(answer, sizeof answer));
  ASSERT_EQ(ReceiveWithin(*guest, buffer), 2u);
  EXPECT_EQ(buffer[0], 4);
  guest->Send(hello, 1);
  ASSERT_EQ(ReceiveWithin(*host, buffer), 1u);
  EXPECT_EQ(buffer[0], 1);  // the stranger's byte never came through
  // A datagram longer than the buffer is cut to it.
  const std::array<std::uint8_t, 100> big{};
  guest->Send(big.data(), big.size());
  EXPECT_EQ(ReceiveWithin(*host, buffer), buffer.size());
}

TEST(UdpSocket, APortInUseIsANetworkFailureNamingIt) {
  const std::unique_ptr<platform::UdpSocket> first = platform::ListenUdp(0);
  const auto f = tests::FailureOf([&] { platform::ListenUdp(first->LocalPort()); });
  ASSERT_TRUE(f) << "a second socket on the same port";
  EXPECT_EQ(f->Kind(), platform::FailureKind::Network);
  EXPECT_EQ(f->Subject(), "UDP port " + std::to_string(first->LocalPort()));
  EXPECT_NE(platform::SystemRandom64(), platform::SystemRandom64());
}

}  // namespace

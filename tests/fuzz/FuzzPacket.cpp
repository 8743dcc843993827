// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer target: the one reader of online play's packets. Whatever the bytes, it returns a
// packet or nothing; a packet it returns is written back to the very same bytes, within the size
// bound, its fields within their ranges. Anything else (a crash, a read past the bytes, a
// sanitizer report) is a finding. The bytes that decode as a match's start are checked alike.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "net/Protocol.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz-packet: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const std::optional<net::Packet> packet = net::DecodePacket(data, size)) {
    if (size > net::MaxPacketBytes) Finding("a packet above the size bound was read");
    const std::vector<std::uint8_t> again = net::EncodePacket(*packet);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data))
      Finding("a packet that writes back otherwise");
    if (packet->Kind == net::PacketKind::Input) {
      if (packet->Input.Ticks.size() > net::MaxTicksPerPacket) Finding("too many ticks");
      for (const net::TickKeys& keys : packet->Input.Ticks) {
        if (keys.Count > net::MaxEventsPerTick) Finding("too many events in a tick");
      }
    }
  }
  if (const std::optional<net::MatchStart> start = net::DecodeMatchStart(data, size)) {
    if (start->Randoms.size() > net::MaxRandoms) Finding("too many random values");
    for (float v : start->Randoms) {
      if (!(v >= 0.0f && v < 1.0f)) Finding("a random value outside [0, 1)");
    }
    if (net::EncodeMatchStart(*start).size() != size) Finding("a start that writes back otherwise");
  }
  return 0;
}

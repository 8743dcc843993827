// SPDX-License-Identifier: GPL-2.0-or-later
// tamblix-online-bench: long online matches between two sides in one process over a seeded lossy
// link (the test bed of tests/net/), in the link's own clock, and what they cost: stalled ticks,
// rollback depths, the traffic each way with UDP/IPv4 headers, and the processor time of the
// host's side against one runner playing the same match from its replay, each composing the
// window's picture once a tick as the window does (the online side only for the last tick run).
//   build/tamblix-online-bench [TICKS]      (60000 by default; run from the project root)
#include <charconv>
#include <cstdio>
#include <sstream>
#include <string>

#include "platform/DrawingLayer.h"
#include "runner/Script.h"
#include "tests/net/TestBed.h"

namespace {

constexpr double HeaderBytes = 28;  // IPv4 and UDP

struct Scenario {
  const char* Name;
  nettest::WireShape Shape;
};

int Run(const Scenario& s, std::uint32_t ticks) {
  nettest::Match m(s.Shape, 17);
  m.host.keys = nettest::RandomKeys(171, ticks);
  m.guest.keys = nettest::RandomKeys(172, ticks);
  std::vector<float> randoms;
  for (int i = 0; i < 4000; ++i) randoms.push_back(static_cast<float>((i * 7919) % 1000) / 1000.0f);
  m.Start({}, randoms, ticks);
  platform::Canvas canvas;
  std::uint32_t shown = 0;
  std::int64_t hostPictures = 0, localPictures = 0;
  m.Play(std::int64_t{ticks} * 20'000 + 60'000'000, [&] {
    if (m.host.session->Ticks() == shown) return;
    shown = m.host.session->Ticks();
    const std::int64_t from = nettest::ThreadCpuNanos();
    m.host.runner.Game().Window().Compose(canvas);
    hostPictures += nettest::ThreadCpuNanos() - from;
  });

  // One runner plays the same match from the replay, locally, tick by tick.
  const std::string replay = m.host.online.Replay("# Tamblix bench replay");
  std::ostringstream localOut;
  std::int64_t localNanos = 0;
  {
    runner::Runner local(localOut);
    local.Start();
    std::istringstream in(replay);
    std::string line;
    std::int64_t number = 0;
    runner::Command one;
    one.Kind = runner::CommandKind::Tick;
    one.Number = 1;
    const std::int64_t from = nettest::ThreadCpuNanos();
    while (std::getline(in, line)) {
      const std::optional<runner::Command> command = runner::ParseLine(line, ++number);
      if (!command) continue;
      if (command->Kind != runner::CommandKind::Tick) {
        local.Execute(*command);
        continue;
      }
      for (std::int64_t i = 0; i < command->Number; ++i) {
        local.Execute(one);
        const std::int64_t picture = nettest::ThreadCpuNanos();
        local.Game().Window().Compose(canvas);
        localPictures += nettest::ThreadCpuNanos() - picture;
      }
    }
    localNanos = nettest::ThreadCpuNanos() - from;
  }
  const bool agreed = m.host.session->Result() == net::Outcome::Finished &&
                      m.guest.session->Result() == net::Outcome::Finished &&
                      m.host.trace.str() == m.guest.trace.str() && m.host.trace.str() == localOut.str();
  const double seconds = static_cast<double>(m.now) / 1e6;
  std::printf("%s: %u ticks, %s\n", s.Name, m.host.session->Confirmed(),
              agreed ? "both sides and the replay agree" : ("NO AGREEMENT: " + m.host.session->Message()).c_str());
  for (nettest::Side* side : {&m.host, &m.guest}) {
    const net::NetStats& st = side->session->Stats();
    std::printf(
        "  %s: stalled ticks %.2f %%, rollbacks %llu, depth p99 %d max %llu, sent %.0f B/s %.1f packets/s, "
        "round trip p50 %d p99 %d ms, delay %d\n",
        side == &m.host ? "host " : "guest", 100.0 * static_cast<double>(st.Stalls) / ticks,
        static_cast<unsigned long long>(st.Rollbacks), st.DepthPercentile(0.99),
        static_cast<unsigned long long>(st.MaxDepth),
        (static_cast<double>(st.BytesSent) + HeaderBytes * static_cast<double>(st.PacketsSent)) / seconds,
        static_cast<double>(st.PacketsSent) / seconds, st.RoundTripPercentile(0.5), st.RoundTripPercentile(0.99),
        side->session->InputDelay());
  }
  const auto ms = [](std::int64_t nanos) { return static_cast<double>(nanos) / 1e6; };
  std::printf(
      "  processor time with a picture a tick: host side %.0f ms, the same match played locally %.0f ms, "
      "ratio %.2f\n",
      ms(m.hostCpuNanos + hostPictures), ms(localNanos), ms(m.hostCpuNanos + hostPictures) / ms(localNanos));
  std::printf("  the ticks alone, without the pictures: host side %.0f ms, locally %.0f ms, ratio %.2f\n",
              ms(m.hostCpuNanos), ms(localNanos - localPictures), ms(m.hostCpuNanos) / ms(localNanos - localPictures));
  return agreed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint32_t ticks = 60000;
  if (argc == 2) {
    const std::string_view text = argv[1];
    if (std::from_chars(text.data(), text.data() + text.size(), ticks).ec != std::errc() || ticks == 0) {
      std::fprintf(stderr, "usage: tamblix-online-bench [TICKS]\n");
      return 2;
    }
  }
  // clang-format off
  const Scenario scenarios[] = {
      {"100 ms round trip +-20 ms, 5 % loss each way", {.DelayMs = 50, .JitterMs = 10, .Loss = 0.05}},
      {"250 ms round trip +-20 ms, 5 % loss each way", {.DelayMs = 125, .JitterMs = 10, .Loss = 0.05}},
      {"100 ms round trip +-20 ms, 20 % loss each way", {.DelayMs = 50, .JitterMs = 10, .Loss = 0.20}},
  };
  // clang-format on
  int status = 0;
  for (const Scenario& s : scenarios) status |= Run(s, ticks);
  return status;
}

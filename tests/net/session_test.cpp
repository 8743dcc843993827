// SPDX-License-Identifier: GPL-2.0-or-later
// Online play over a link of the test's own: the confirmed transcripts of both sides are the one
// a single runner prints for both players' keys merged, whatever the link does; a side whose
// state drifts, a peer of another version, a peer that goes quiet and packets from strangers.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "TestBed.h"
#include "runner/Script.h"

namespace nettest {
namespace {

std::vector<float> Randoms(std::size_t n) {
  std::vector<float> values;
  for (std::size_t i = 0; i < n; ++i) values.push_back(static_cast<float>((i * 7919) % 1000) / 1000.0f);
  return values;
}

// What one runner prints for the merged script: the host's keys for the left player, the guest's
// for the right one, each `delay` ticks after its script gave it.
std::string MergedTranscript(const std::vector<float>& randoms, const std::vector<ScriptKey>& hostKeys,
                             const std::vector<ScriptKey>& guestKeys, std::uint32_t delay, std::uint32_t ticks) {
  std::ostringstream values;
  values.precision(9);
  values << "random";
  for (float v : randoms) values << ' ' << v;
  std::string script = values.str() + "\nclick 1\n";
  std::size_t h = 0, g = 0;
  for (std::uint32_t t = 0; t < ticks; ++t) {
    for (; h < hostKeys.size() && hostKeys[h].Tick + delay == t; ++h) {
      const std::uint8_t e = *runner::OnlineKeyEvent(hostKeys[h].Code, hostKeys[h].Down);
      script += (hostKeys[h].Down ? "keydown " : "keyup ") + std::to_string(runner::PlayerKeyCode(e, true)) + "\n";
    }
    for (; g < guestKeys.size() && guestKeys[g].Tick + delay == t; ++g) {
      const std::uint8_t e = *runner::OnlineKeyEvent(guestKeys[g].Code, guestKeys[g].Down);
      script += (guestKeys[g].Down ? "keydown " : "keyup ") + std::to_string(runner::PlayerKeyCode(e, false)) + "\n";
    }
    script += "tick\n";
  }
  return script;
}

std::string RunScript(const std::string& script) {
  std::ostringstream out;
  runner::Runner one(out);
  std::istringstream in(script);
  EXPECT_EQ(one.Run(in), 0);
  return out.str();
}

struct LinkCase {
  const char* Name;
  WireShape Shape;
  double GuestClock = 1.0;
  std::uint32_t Ticks = 3000;
  std::uint64_t Seed = 1;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.Name; }

class OverLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(OverLink, BothSidesConfirmWhatOneRunnerPlaysForTheMergedKeys) {
  const LinkCase& c = GetParam();
  constexpr std::uint32_t delay = 2;
  Match m(c.Shape, c.Seed);
  m.host.keys = RandomKeys(c.Seed * 10 + 1, c.Ticks);
  m.guest.keys = RandomKeys(c.Seed * 10 + 2, c.Ticks + 500);  // longer than the match: the rest is never played
  const std::vector<float> randoms = Randoms(300);
  net::SessionOptions options;
  options.FixedDelay = delay;
  m.Start(options, randoms, c.Ticks, c.GuestClock);
  m.Play(600'000'000);

  for (Side* side : {&m.host, &m.guest}) {
    ASSERT_EQ(side->session->Result(), net::Outcome::Finished) << side->session->Message();
    EXPECT_EQ(side->session->Confirmed(), c.Ticks);
  }
  const std::string merged = MergedTranscript(randoms, m.host.keys, m.guest.keys, delay, c.Ticks);
  const std::string want = RunScript(merged);
  EXPECT_EQ(m.host.trace.str(), want);
  EXPECT_EQ(m.guest.trace.str(), want);
  // The replays of both sides are the same, and the runner plays them tick for tick.
  const std::string replay = m.host.online.Replay("# Tamblix test replay");
  EXPECT_EQ(replay, m.guest.online.Replay("# Tamblix test replay"));
  EXPECT_EQ(RunScript(replay), want);
  // Guessing the other's keys wrong was mended by running ticks again, never too far back.
  const net::NetStats& stats = m.host.session->Stats();
  if (c.Shape.DelayMs >= 20) {
    EXPECT_GT(stats.Rollbacks, 0u);
  }
  EXPECT_LE(stats.MaxDepth, 24u);
  EXPECT_EQ(stats.Malformed, 0u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Links, OverLink, ::testing::Values(
    LinkCase{.Name = "Perfect", .Shape = {}},
    LinkCase{.Name = "Lan", .Shape = {.DelayMs = 2, .JitterMs = 1}},
    LinkCase{.Name = "Far", .Shape = {.DelayMs = 50, .JitterMs = 10, .Loss = 0.05, .Twice = 0.02, .Late = 0.03}, .Seed = 2},
    LinkCase{.Name = "VeryFar", .Shape = {.DelayMs = 125, .JitterMs = 20, .Loss = 0.05}, .Ticks = 2000, .Seed = 3},
    LinkCase{.Name = "Lossy", .Shape = {.DelayMs = 30, .JitterMs = 15, .Loss = 0.2, .Twice = 0.1, .Late = 0.1}, .Ticks = 2000, .Seed = 4},
    LinkCase{.Name = "GuestClockFast", .Shape = {.DelayMs = 20, .JitterMs = 5, .Loss = 0.02}, .GuestClock = 1.005, .Seed = 5}),
    [](const auto& info) { return std::string(info.param.Name); });
// clang-format on

// A host's start may make each winner wait for both sides' OK (the window's does): no tick of the
// game runs until both have said it, which a scripted side does at once. Both sides then agree,
// and each side's replay, which holds only the ticks that ran, plays them tick for tick.
TEST(Session, AWinnerWaitsForBothSidesOk) {
  Match m({.DelayMs = 20, .JitterMs = 5}, 6);
  constexpr std::uint32_t ticks = 20000;  // room for a match with no key pressed, and a while after
  m.Start({}, Randoms(3000), ticks, 1.0, true);
  m.Play(600'000'000);
  for (Side* side : {&m.host, &m.guest}) {
    ASSERT_EQ(side->session->Result(), net::Outcome::Finished) << side->session->Message();
  }
  const std::string trace = m.host.trace.str();
  EXPECT_EQ(trace, m.guest.trace.str());
  ASSERT_NE(trace.find("winner "), std::string::npos);
  // The ticks the winner waited ran no tick of the game.
  std::size_t tickLines = 0;
  for (std::size_t at = trace.find("\nt="); at != std::string::npos; at = trace.find("\nt=", at + 1)) ++tickLines;
  EXPECT_LT(tickLines, ticks);
  const std::string replay = m.host.online.Replay("# Tamblix test replay");
  EXPECT_EQ(replay, m.guest.online.Replay("# Tamblix test replay"));
  EXPECT_EQ(RunScript(replay), trace);
}

TEST(Session, AClockHalfAPercentFastStaysWithinTwoTicks) {
  Match m({.DelayMs = 40, .JitterMs = 5}, 7);
  net::SessionOptions options;
  m.Start(options, Randoms(300), 12000, 1.005);
  m.Play(600'000'000);
  ASSERT_EQ(m.host.session->Result(), net::Outcome::Finished) << m.host.session->Message();
  EXPECT_LE(m.maxApart, 2);
  // The adaptive delay settled on two ticks for this round trip of about 80 ms.
  EXPECT_EQ(m.host.session->InputDelay(), 2);
  EXPECT_EQ(m.guest.session->InputDelay(), 2);
}

TEST(Session, TheLargestStartArrivesWholeOverALossyLink) {
  for (std::uint64_t seed = 20; seed < 26; ++seed) {
    Match m({.DelayMs = 30, .JitterMs = 10, .Loss = 0.3, .Twice = 0.05, .Late = 0.1}, seed);
    std::vector<float> randoms = Randoms(net::MaxRandoms);
    m.Start({}, randoms, 200);
    m.Play(100'000'000);
    for (Side* side : {&m.host, &m.guest}) {
      ASSERT_EQ(side->session->Result(), net::Outcome::Finished) << seed << ": " << side->session->Message();
    }
    EXPECT_EQ(m.host.online.Replay(""), m.guest.online.Replay("")) << seed;
  }
}

TEST(Session, ADriftingStateEndsTheMatchOnBothSides) {
  Match m({.DelayMs = 10, .JitterMs = 2, .Loss = 0.05}, 8);
  m.guest.own.Spoil = 120;
  m.Start({}, Randoms(300), 3000);
  m.Play(600'000'000);
  for (Side* side : {&m.host, &m.guest}) {
    EXPECT_EQ(side->session->Result(), net::Outcome::Desync);
    EXPECT_NE(side->session->Message().find("differ after 150 ticks"), std::string::npos) << side->session->Message();
    EXPECT_LT(side->session->Confirmed(), 400u);
  }
}

TEST(Session, AnotherVersionIsRefusedNamingBoth) {
  Match m({.DelayMs = 5}, 9);
  m.Start({}, Randoms(10), 100);
  net::SessionOptions older;
  older.Version = "0.9";
  m.guest.session = std::make_unique<net::Session>(m.guest.own, m.guest.link, older, 42);
  m.Play(20'000'000);
  EXPECT_EQ(m.guest.session->Result(), net::Outcome::Refused);
  // The host says whom it refused, and waits on for a guest of its own version.
  EXPECT_EQ(m.host.session->CurrentPhase(), net::Phase::Waiting);
  const std::string protocol = "(protocol " + std::to_string(net::ProtocolVersion) + ")";
  for (Side* side : {&m.host, &m.guest}) {
    EXPECT_NE(side->session->Message().find("version 0.9 " + protocol), std::string::npos) << side->session->Message();
    EXPECT_NE(side->session->Message().find("version test " + protocol), std::string::npos) << side->session->Message();
  }
  m.guest.session =
      std::make_unique<net::Session>(m.guest.own, m.guest.link, net::SessionOptions{.Version = "test"}, 43);
  m.Play(40'000'000);
  EXPECT_EQ(m.guest.session->Result(), net::Outcome::Finished);
}

TEST(Session, APeerThatGoesQuietIsLaggingThenDropped) {
  Match m({.DelayMs = 5}, 10);
  m.Start({}, Randoms(300), 0);  // no end: played until a side leaves
  std::int64_t quietFrom = -1, laggingAt = -1;
  m.Play(20'000'000, [&] {
    // The guest's program stops: nothing more is sent or answered.
    if (quietFrom < 0 && m.guest.session->Ticks() == 300) {
      quietFrom = m.now;
      m.guest.session->Leave(m.now);
      m.toHost = Wire({}, 0);  // its goodbye never arrives
    }
    if (quietFrom >= 0 && laggingAt < 0 && m.host.session->PeerSilent(m.now)) laggingAt = m.now;
  });
  EXPECT_EQ(m.host.session->Result(), net::Outcome::TimedOut);
  EXPECT_NE(m.host.session->Message().find("5 seconds"), std::string::npos) << m.host.session->Message();
  EXPECT_NEAR(static_cast<double>(laggingAt - quietFrom), 500'000, 20'000);
  EXPECT_NEAR(static_cast<double>(m.now - quietFrom), 5'000'000, 20'000);
  EXPECT_TRUE(m.host.session->Stalled());
}

TEST(Session, ALeavingPlayerIsSeenToLeave) {
  Match m({.DelayMs = 5, .Loss = 0.3}, 11);
  m.Start({}, Randoms(300), 0);
  m.Play(20'000'000, [&] {
    if (m.guest.session->Ticks() == 200) m.guest.session->Leave(m.now);
  });
  EXPECT_EQ(m.guest.session->Result(), net::Outcome::Left);
  EXPECT_EQ(m.host.session->Result(), net::Outcome::PeerLeft);
  EXPECT_EQ(m.host.session->Message(), "the other player left");
}

}  // namespace
}  // namespace nettest

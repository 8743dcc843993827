// SPDX-License-Identifier: GPL-2.0-or-later
// The packets: each kind read back as written, and every damaged form of them refused by the one
// reader; a session fed strangers' packets counts them and plays on.
#include <gtest/gtest.h>

#include <random>

#include "TestBed.h"
#include "net/Protocol.h"

namespace nettest {
namespace {

using net::Packet;
using net::PacketKind;

// Other tests pick packets out of this list by index (0 the hello, 2 the start piece, 4 the input,
// 6 the goodbye), and some patch their bytes at fixed offsets, so a change to the order, a field's
// width or the input's events has to be carried over there.
std::vector<Packet> OneOfEach() {
  std::vector<Packet> packets(7);
  packets[0].Kind = PacketKind::Hello;
  packets[0].Hello = {net::ProtocolVersion, "1.0", 77};
  packets[1].Kind = PacketKind::Refuse;
  packets[1].Refuse = {77, 9, "2.5"};
  packets[2].Kind = PacketKind::StartPiece;
  // The second of two pieces: of 1100 bytes in all, the first carries 1024, which leaves 76 for
  // this one.
  packets[2].StartPiece = {77, 5, 1, 2, 1100, std::vector<std::uint8_t>(76, 3)};
  packets[3].Kind = PacketKind::StartHave;
  packets[3].StartHave = {5, 3};
  packets[4].Kind = PacketKind::Input;
  net::InputPacket& in = packets[4].Input;
  in = {5, 100, 90, 3, 1000, 998, 997, {}, true, false, 950, 0xfeedull};
  // Two events at tick 1 and one at tick 3, with empty ticks between, so the encoded events are
  // three pairs of tick offset and code, with offsets 1, 1 and 3. The range test below relies on
  // those offsets.
  in.Ticks.resize(4);
  in.Ticks[1].Count = 2;
  in.Ticks[1].Events = {net::KeyEventCode(1, 0), net::KeyEventCode(0, 1)};
  in.Ticks[3].Count = 1;
  in.Ticks[3].Events = {net::KeyEventCode(2, 0)};
  packets[5].Kind = PacketKind::Done;
  packets[5].Done = {5, 3000, 0xabcdull, true};
  packets[6].Kind = PacketKind::Bye;
  packets[6].Bye = {5};
  return packets;
}

TEST(Protocol, EveryKindReadsBackAsWrittenAndEveryCutIsRefused) {
  for (const Packet& p : OneOfEach()) {
    const std::vector<std::uint8_t> bytes = net::EncodePacket(p);
    ASSERT_LE(bytes.size(), net::MaxPacketBytes);
    const std::optional<Packet> back = net::DecodePacket(bytes.data(), bytes.size());
    ASSERT_TRUE(back) << static_cast<int>(p.Kind);
    // Encoding the decoded packet again compares every encoded field at once, whatever the kind.
    EXPECT_EQ(net::EncodePacket(*back), bytes);
    EXPECT_EQ(back->Token(), p.Token());
    // Each shorter length is tried, from nothing to one byte short, so a reader that runs past the
    // given size or accepts a partial packet is caught.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      EXPECT_FALSE(net::DecodePacket(bytes.data(), n)) << static_cast<int>(p.Kind) << " cut to " << n;
    }
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(net::DecodePacket(longer.data(), longer.size())) << static_cast<int>(p.Kind) << " with a byte more";
  }
}

TEST(Protocol, FieldsOutOfTheirRangeAreRefused) {
  const std::vector<Packet> packets = OneOfEach();
  const std::vector<std::uint8_t> input = net::EncodePacket(packets[4]);
  // The sum is 31: magic and kind, the token, three 2-byte fields, three 4-byte ones, then one
  // byte each for the number of ticks and the number of events.
  const std::size_t events = 3 + 8 + 2 + 2 + 2 + 4 + 4 + 4 + 2;  // where the input's events begin
  struct Spoil {
    const char* Name;
    std::vector<std::uint8_t> Bytes;
  };
  // Takes its bytes by value, so each case carries one damaged byte and the shared packet stays
  // whole.
  auto with = [](std::vector<std::uint8_t> b, std::size_t at, std::uint8_t v) {
    b[at] = v;
    return b;
  };
  const std::vector<std::uint8_t> piece = net::EncodePacket(packets[2]);
  const std::vector<std::uint8_t> hello = net::EncodePacket(packets[0]);
  // Numbers are stored low byte first. Writing 9 into the second byte of the piece's whole size
  // turns 1100 (0x044C) into 2380 (0x094C), more than two pieces of 1024 hold. The input's flags
  // lie 13 bytes from the end, ahead of a 4-byte tick and an 8-byte hash.
  const std::vector<Spoil> spoils = {
      {"magic", with(input, 0, 'X')},
      {"kind", with(input, 2, 99)},
      {"event offset past the ticks", with(input, events, 4)},
      {"events out of tick order", with(input, events + 2, 0)},
      {"no such event", with(input, events + 1, 8)},
      {"no such phase", with(input, events + 1, 9)},
      {"flags", with(input, input.size() - 13, 4)},
      {"too many ticks", with(input, events - 2, 65)},
      {"piece index past the count", with(piece, 3 + 16, 2)},
      {"whole size beyond the pieces", with(piece, 3 + 16 + 4 + 1, 9)},
      {"version text longer than allowed", with(hello, 5, 200)},
  };
  for (const Spoil& s : spoils) EXPECT_FALSE(net::DecodePacket(s.Bytes.data(), s.Bytes.size())) << s.Name;
  // Eight events for one tick are as many as a tick holds; nine are more.
  for (const int n : {8, 9}) {
    std::vector<std::uint8_t> b = input;
    b[events - 1] = static_cast<std::uint8_t>(n);
    // Removes the three original pairs, six bytes, so that the n pairs put in their place, all for
    // tick 0, agree with the count just written and only the limit per tick is tested.
    b.erase(b.begin() + static_cast<std::ptrdiff_t>(events), b.begin() + static_cast<std::ptrdiff_t>(events + 6));
    for (int i = 0; i < n; ++i) b.insert(b.begin() + static_cast<std::ptrdiff_t>(events), {0, 0});
    EXPECT_EQ(net::DecodePacket(b.data(), b.size()).has_value(), n == 8) << n << " events";
  }
}

TEST(Protocol, TheMatchStartReadsBackAndRefusesDamage) {
  net::MatchStart start;
  start.State.Match.Bomb.X = 321;
  start.State.Match.RallyTime = 2.5;
  start.State.RandomNext = 4;
  start.Randoms = {0.25f, 0.5f, 0.999f};
  start.Ticks = 60000;
  const std::vector<std::uint8_t> bytes = net::EncodeMatchStart(start);
  const std::optional<net::MatchStart> back = net::DecodeMatchStart(bytes.data(), bytes.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->State, start.State);
  EXPECT_EQ(back->Randoms, start.Randoms);
  EXPECT_EQ(back->Ticks, 60000u);
  EXPECT_EQ(net::StateHash(back->State), net::StateHash(start.State));
  net::MatchState moved = start.State;
  // One changed speed has to change the hash, as the hash is what stands for the whole state.
  moved.Match.LeftPlayer.VY = 1.0f;
  EXPECT_NE(net::StateHash(moved), net::StateHash(start.State));
  EXPECT_FALSE(net::DecodeMatchStart(bytes.data(), bytes.size() - 1));
  std::vector<std::uint8_t> outside = bytes;
  // The randoms come last, so these bytes top 0.999f: 0x3F7FBE77 becomes 0x3FFFBE77, about 1.998.
  // The length stays right, so only the value can be at fault.
  outside[outside.size() - 1] = 0x3f;  // the last value becomes 1.99...
  outside[outside.size() - 2] = 0xff;
  EXPECT_FALSE(net::DecodeMatchStart(outside.data(), outside.size()));
}

TEST(Session, StrangersPacketsAreCountedAndChangeNothing) {
  Match m({.DelayMs = 20, .JitterMs = 5}, 12);
  m.host.keys = RandomKeys(121, 1500);
  m.guest.keys = RandomKeys(122, 1500);
  m.Start({}, std::vector<float>(300, 0.25f), 1500);
  std::mt19937_64 random(5);
  std::vector<Packet> strangers = OneOfEach();
  // Only the last digit differs from the token the test bed gives the host's session.
  strangers[4].Input.Token = 0x1234567890abcdeeull;  // an old session's
  strangers[6].Bye.Token = 1;
  m.Play(200'000'000, [&] {
    // The clock moves in steps of 500 microseconds, so this lets one round through every 7 ms of
    // play.
    if (m.now % 7000 != 0 || m.host.session->CurrentPhase() != net::Phase::Playing) return;
    for (Side* side : {&m.host, &m.guest}) {
      // From 0 to 79 bytes, so empty packets occur too.
      std::vector<std::uint8_t> junk(random() % 80);
      for (auto& b : junk) b = static_cast<std::uint8_t>(random());
      side->session->Receive(junk.data(), junk.size(), m.now);
      const std::vector<std::uint8_t> stray = net::EncodePacket(strangers[random() % strangers.size()]);
      side->session->Receive(stray.data(), stray.size(), m.now);
    }
  });
  for (Side* side : {&m.host, &m.guest}) {
    EXPECT_EQ(side->session->Result(), net::Outcome::Finished) << side->session->Message();
    EXPECT_GT(side->session->Stats().Malformed, 100u);
    EXPECT_GT(side->session->Stats().Stray, 100u);
  }
  EXPECT_EQ(m.host.trace.str(), m.guest.trace.str());
}

TEST(Session, KeysForTicksFarAheadAreRefused) {
  Match m({.DelayMs = 5}, 13);
  m.Start({}, std::vector<float>(100, 0.5f), 400);
  bool sent = false;
  m.Play(100'000'000, [&] {
    // Several clock steps pass within one tick, so the flag keeps the packets from being sent
    // again while the host stays at tick 100.
    if (sent || m.host.session->Ticks() != 100) return;
    sent = true;
    Packet p;
    p.Kind = PacketKind::Input;
    // The session's real token, so the packets pass as the guest's and are judged by their tick
    // numbers.
    p.Input.Token = 0x1234567890abcdefull;
    p.Input.Tick = 100;
    p.Input.Ack = 0;
    p.Input.FirstTick = m.host.session->Confirmed() + 30;  // a gap: nothing is taken
    p.Input.Ticks.resize(10);
    std::vector<std::uint8_t> bytes = net::EncodePacket(p);
    m.host.session->Receive(bytes.data(), bytes.size(), m.now);
    p.Input.FirstTick = 500000;  // far off
    bytes = net::EncodePacket(p);
    m.host.session->Receive(bytes.data(), bytes.size(), m.now);
  });
  // Without this the test could pass with no packet sent, had the host never been seen at tick
  // 100.
  EXPECT_TRUE(sent);
  EXPECT_EQ(m.host.session->Result(), net::Outcome::Finished);
  EXPECT_GE(m.host.session->Stats().Refused, 1u);
  EXPECT_EQ(m.host.trace.str(), m.guest.trace.str());
}

}  // namespace
}  // namespace nettest

// SPDX-License-Identifier: GPL-2.0-or-later
// One side of an online match: the handshake, then rollback play.
//
// Each side runs the whole match. Its own keys go to the tick a few ticks ahead (the input delay,
// 0 to 4 ticks, from the round trip) and to the other side in every packet until acknowledged;
// the other player's keys are guessed as "he holds what he held", which is no key event at all.
// When his real keys for a tick arrive and differ, the match goes back to the state before that
// tick and runs again up to now. A tick is confirmed once both players' keys for it are the real
// ones: only then does what it shows or plays count (Match::Confirm), and every 50 confirmed
// ticks both sides compare a hash of their state.
//
// The session does no input or output of its own: the caller hands it the packets that arrive
// and the time, and it sends through a Link and runs the match through a Match. So a test can
// run both sides in one process over a link of its own, in a clock of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "net/Protocol.h"
#include "platform/Udp.h"

namespace net {

enum class Role { Host, Guest };

// The game, as the session drives it.
class Match {
 public:
  virtual ~Match() = default;
  // Once, before tick 0, on both sides alike: the host's state and random values.
  virtual void Begin(const MatchStart& start) = 0;
  virtual void Save(MatchState& into) = 0;
  // Back to a state saved before tick `tick`; what the ticks from `tick` on showed is forgotten.
  virtual void Restore(const MatchState& from, std::uint32_t tick) = 0;
  virtual void Tick(std::uint32_t tick, const TickKeys& left, const TickKeys& right) = 0;
  // Tick `tick` ran on both players' real keys and never runs again.
  virtual void Confirm(std::uint32_t tick) = 0;
};

// Where the session's packets go.
class Link {
 public:
  virtual ~Link() = default;
  virtual void Send(const std::uint8_t* data, std::size_t size) = 0;
};

// A link that is a UDP socket of the platform's.
class SocketLink : public Link {
 public:
  explicit SocketLink(platform::UdpSocket& socket) : socket_(socket) {}
  void Send(const std::uint8_t* data, std::size_t size) override { socket_.Send(data, size); }

 private:
  platform::UdpSocket& socket_;
};

struct SessionOptions {
  std::string Version;        // the game's version, compared at the handshake
  int FixedDelay = -1;        // an input delay that never changes; -1: from the round trip
  std::uint32_t Window = 24;  // how many ticks may run ahead of the other player's keys
  std::int64_t TickMicros = 10000;
  double ClockScale = 1.0;               // tests: this side's clock runs so much faster
  std::int64_t JoinMicros = 10'000'000;  // how long a guest asks before giving up
  std::int64_t SilentMicros = 500'000;   // the other side counts as lagging after this silence
  std::int64_t DropMicros = 5'000'000;   // and as gone after this one
};

enum class Phase { Waiting, Starting, Playing, Ending, Over };
enum class Outcome { None, Finished, Left, PeerLeft, Desync, Refused, TimedOut };

struct NetStats {
  std::uint64_t Rollbacks = 0, MaxDepth = 0, Stalls = 0;
  std::uint64_t PacketsSent = 0, BytesSent = 0, PacketsReceived = 0, BytesReceived = 0;
  std::uint64_t Malformed = 0, Stray = 0, Refused = 0;
  std::array<std::uint32_t, 1001> RoundTrips{};  // by milliseconds, the last for 1000 and more
  std::array<std::uint32_t, 129> Depths{};       // rollbacks by depth in ticks
  // The round trip below which that share of the samples lie, in ms; -1 with no sample.
  int RoundTripPercentile(double share) const;
  int DepthPercentile(double share) const;
};

class Session {
 public:
  // A host: waits for one guest and sends it `start`. `token` is the match's random session token.
  Session(Match& match, Link& link, SessionOptions options, MatchStart start, std::uint64_t token);
  // A guest: asks the host (through `link`) to play; `nonce` tells its answers from stray ones.
  Session(Match& match, Link& link, SessionOptions options, std::uint64_t nonce);

  // A packet that came from the peer's address (the caller drops all others).
  void Receive(const std::uint8_t* data, std::size_t size, std::int64_t nowMicros);
  // The handshake's resends, the ticks that are due, the packet of the tick, the time-outs.
  void Poll(std::int64_t nowMicros);
  // When Poll next has something to do.
  std::int64_t NextWake() const;

  // This side's own key event, for the next tick it gives keys to; false when too many wait.
  bool Key(std::uint8_t keyEvent);
  // This side leaves the match (Escape, the window closed).
  void Leave(std::int64_t nowMicros);

  Phase CurrentPhase() const { return phase_; }
  Outcome Result() const { return outcome_; }
  // Why the session is over; while a host waits, why it last refused a guest.
  const std::string& Message() const { return message_; }
  Role SideRole() const { return role_; }
  std::uint32_t Ticks() const { return tick_; }
  std::uint32_t Confirmed() const { return final_; }
  int InputDelay() const { return delay_; }
  // Whether this side now waits for the other's keys, or has not heard from it for a while.
  bool Stalled() const { return stalled_; }
  bool PeerSilent(std::int64_t nowMicros) const;
  int RoundTripMs() const { return roundTripMs_; }
  // Ticks this side is ahead of the other, as it estimates it.
  double Advantage() const { return advantage_; }
  const NetStats& Stats() const { return stats_; }
  std::uint32_t MatchTicks() const { return matchTicks_; }

  static constexpr std::uint32_t Ring = 128;
  static constexpr std::size_t MaxWaitingKeys = 64;

 private:
  void Send(const Packet& packet);
  void End(Outcome outcome, std::string message);
  void ReceiveHandshake(const Packet& p, std::int64_t now);
  void ReceiveInput(const InputPacket& in, std::int64_t now);
  void ReceiveDone(const DonePacket& done, std::int64_t now);
  void StartPlaying(std::int64_t now);
  void SendPieces(std::int64_t now);
  void SendInput(std::int64_t now);
  void SendDone();
  bool CanAdvance() const;
  void Advance();
  void RunTick(std::uint32_t tick);
  void Synchronize();
  void ConfirmTicks();
  void Checkpoint(std::uint32_t ticks, std::uint64_t hash);
  void CompareHashes();
  void AdaptDelay();
  std::uint16_t StampNow(std::int64_t now) const;
  std::int64_t Local(std::int64_t now) const;

  Match& match_;
  Link& link_;
  SessionOptions options_;
  Role role_;
  Phase phase_ = Phase::Waiting;
  Outcome outcome_ = Outcome::None;
  std::string message_;

  // The handshake.
  std::uint64_t token_ = 0;
  std::uint64_t nonce_ = 0;
  MatchStart start_;
  std::vector<std::uint8_t> startBytes_;
  std::uint16_t pieceCount_ = 0;
  std::uint64_t piecesHad_ = 0;
  std::int64_t firstAsked_ = -1, lastAsked_ = -1, lastResent_ = -1, answeredAt_ = -1;

  // Play.
  std::uint32_t tick_ = 0;        // ticks run
  std::uint32_t final_ = 0;       // ticks confirmed
  std::uint32_t localNext_ = 0;   // this side's keys are given for the ticks before this one
  std::uint32_t remoteNext_ = 0;  // the other's keys are known for the ticks before this one
  std::uint32_t peerAck_ = 0;     // the other has this side's keys for the ticks before this one
  std::uint32_t firstWrong_ = UINT32_MAX;
  std::uint32_t matchTicks_ = 0;
  std::array<TickKeys, Ring> local_{}, remote_{};
  std::array<MatchState, Ring> states_{};  // the state before each tick not yet confirmed
  std::array<std::uint8_t, MaxWaitingKeys> waiting_{};
  std::size_t waitingCount_ = 0;
  int delay_ = 2;
  bool stalled_ = false;
  std::int64_t nextTick_ = 0, nextSend_ = 0, lastHeard_ = 0;
  std::uint16_t peerStamp_ = 0;
  std::int64_t peerStampAt_ = -1;
  std::uint32_t peerTick_ = 0;
  double advantage_ = 0.0;
  int roundTripMs_ = -1;
  std::array<int, 32> recentTrips_{};
  std::size_t recentCount_ = 0;

  // The hashes of the confirmed state, this side's and the other's, the last few.
  struct Checked {
    std::uint32_t Ticks = 0;
    std::uint64_t Hash = 0;
    bool Set = false;
  };
  std::array<Checked, 8> mine_{}, theirs_{};
  Checked latest_{};
  int hashSends_ = 0;

  // The end.
  std::uint64_t finalHash_ = 0;
  bool theirDone_ = false, theyHaveMine_ = false;
  std::uint64_t theirFinalHash_ = 0;
  std::int64_t theirDoneAt_ = 0, endingAt_ = 0;

  NetStats stats_;
};

}  // namespace net

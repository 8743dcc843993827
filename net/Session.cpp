// SPDX-License-Identifier: GPL-2.0-or-later
#include "net/Session.h"

#include <algorithm>
#include <cmath>

namespace net {

namespace {

// Runs one side of a two-player match that may be replayed from saved states. Receive takes
// packets through the handshake until StartPlaying, then files the other side's keys,
// acknowledgements and hashes. It runs no tick itself: it only marks the earliest wrongly guessed
// one in `firstWrong_`. Poll, driven by the caller's clock, does the rest, in order: resends or
// time-outs, Synchronize to repair the past, Advance for one new tick, then the outgoing packet
// and the end of the match. The rings `local_`, `remote_` and `states_` are indexed by tick modulo
// Ring, so `final_`, `peerAck_`, `remoteNext_` and `tick_` must stay close enough that no slot
// still needed is overwritten.
constexpr std::uint32_t CheckEvery = 50;
// The host resends missing pieces at this interval; the guest repeats its Hello at twice it, every
// 100 ms.
constexpr std::int64_t ResendMicros = 50'000;
// How long a finished side goes on repeating its Done when the other has not said that it arrived.
constexpr std::int64_t LingerMicros = 300'000;
// A checkpoint's hash rides in this many input packets, as nothing acknowledges it and some may be
// lost.
constexpr int HashSends = 12;
constexpr int MaxPiecesARound = 8;
// Input further ahead of this side than this is refused, and so is a tick count further off.
constexpr std::uint32_t FarAhead = 64;
constexpr std::uint32_t FarOff = 100'000;

std::string VersionText(std::uint16_t protocol, const std::string& version) {
  return "version " + (version.empty() ? std::string("?") : version) + " (protocol " + std::to_string(protocol) + ")";
}

}  // namespace

namespace {

// The smallest index below which at least that share of the counts lie; `none` with no count.
template <std::size_t N>
int Percentile(const std::array<std::uint32_t, N>& counts, double share, int none) {
  std::uint64_t total = 0;
  for (std::uint32_t n : counts) total += n;
  if (total == 0) return none;
  // The count to reach is rounded up and is at least 1, so a share of 0 gives the first index in
  // use. For counts {0, 2, 1, 1} and a share of 0.5 the total is 4, the wanted count 2, and index
  // 1 is returned.
  const auto want =
      std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(share * static_cast<double>(total))));
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < N; ++i) {
    seen += counts[i];
    if (seen >= want) return static_cast<int>(i);
  }
  // Reached only when the wanted count exceeds the total, as with a share above 1.
  return static_cast<int>(N - 1);
}

}  // namespace

int NetStats::RoundTripPercentile(double share) const { return Percentile(RoundTrips, share, -1); }
// No rollback gives 0, which cannot be mistaken for a sample: a recorded depth is at least 1.
int NetStats::DepthPercentile(double share) const { return Percentile(Depths, share, 0); }

Session::Session(Match& match, Link& link, SessionOptions options, MatchStart start, std::uint64_t token)
    : match_(match),
      link_(link),
      options_(std::move(options)),
      role_(Role::Host),
      token_(token),
      start_(std::move(start)) {
  // Trimmed before encoding, because this side begins from `start_` itself and the guest from the
  // encoded bytes: both must hold the same values.
  if (start_.Randoms.size() > MaxRandoms) start_.Randoms.resize(MaxRandoms);
  startBytes_ = EncodeMatchStart(start_);
  // Division rounded up: one byte more than a full piece makes two pieces.
  pieceCount_ = static_cast<std::uint16_t>((startBytes_.size() + StartPieceBytes - 1) / StartPieceBytes);
  matchTicks_ = start_.Ticks;
  // A negative FixedDelay leaves the starting delay of 2 for AdaptDelay to move. The cap of 4
  // matches the room that CanAdvance keeps in the ring.
  if (options_.FixedDelay >= 0) delay_ = std::min(options_.FixedDelay, 4);
}

// The token stays 0 until the first StartPiece brings it, and Receive takes that 0 to mean that
// the token is not known yet.
Session::Session(Match& match, Link& link, SessionOptions options, std::uint64_t nonce)
    : match_(match), link_(link), options_(std::move(options)), role_(Role::Guest), nonce_(nonce) {
  if (options_.FixedDelay >= 0) delay_ = std::min(options_.FixedDelay, 4);
}

// Converts the caller's time to this side's clock. The public methods convert on entry, the stored
// times are all in this clock, and NextWake converts back.
std::int64_t Session::Local(std::int64_t now) const {
  return options_.ClockScale == 1.0 ? now : static_cast<std::int64_t>(static_cast<double>(now) * options_.ClockScale);
}

// Milliseconds cut to 16 bits, so the stamp wraps after 65,535. Only differences taken modulo
// 65,536 mean anything.
std::uint16_t Session::StampNow(std::int64_t now) const { return static_cast<std::uint16_t>(Local(now) / 1000); }

bool Session::PeerSilent(std::int64_t nowMicros) const {
  return (phase_ == Phase::Playing || phase_ == Phase::Ending) && Local(nowMicros) - lastHeard_ > options_.SilentMicros;
}

void Session::Send(const Packet& packet) {
  const std::vector<std::uint8_t> bytes = EncodePacket(packet);
  ++stats_.PacketsSent;
  stats_.BytesSent += bytes.size();
  link_.Send(bytes.data(), bytes.size());
}

// The first outcome stands and later calls change nothing. No packet is sent from here, so a
// caller that must tell the other side does so before calling.
void Session::End(Outcome outcome, std::string message) {
  if (phase_ == Phase::Over) return;
  phase_ = Phase::Over;
  outcome_ = outcome;
  message_ = std::move(message);
}

// Also false for an invalid event. Accepted events queue in order until Advance gives them to a
// tick.
bool Session::Key(std::uint8_t keyEvent) {
  if (!ValidKeyEvent(keyEvent) || waitingCount_ == waiting_.size()) return false;
  waiting_[waitingCount_++] = keyEvent;
  return true;
}

void Session::Leave(std::int64_t /*nowMicros*/) {
  if (phase_ == Phase::Over) return;
  // A host that is still waiting has no guest to tell.
  if (phase_ != Phase::Waiting || role_ == Role::Guest) {
    Packet bye;
    bye.Kind = PacketKind::Bye;
    bye.Bye.Token = token_;
    for (int i = 0; i < 3; ++i) Send(bye);  // one of them gets through
  }
  End(Outcome::Left, "you left the match");
}

void Session::Receive(const std::uint8_t* data, std::size_t size, std::int64_t nowMicros) {
  if (phase_ == Phase::Over) return;
  ++stats_.PacketsReceived;
  stats_.BytesReceived += size;
  const std::optional<Packet> p = DecodePacket(data, size);
  if (!p) {
    ++stats_.Malformed;
    return;
  }
  const std::int64_t now = Local(nowMicros);
  // Hello and Refuse are exempt from the token check because they are exchanged before the guest
  // has learnt the token; ReceiveHandshake goes by the nonce instead.
  const bool tokenKind = p->Kind != PacketKind::Hello && p->Kind != PacketKind::Refuse;
  // Once the token is known, a packet without it is from another session or from no one.
  if (tokenKind && (token_ == 0 ? p->Kind != PacketKind::StartPiece : p->Token() != token_)) {
    ++stats_.Stray;
    return;
  }
  switch (p->Kind) {
    case PacketKind::Hello:
    case PacketKind::Refuse:
    case PacketKind::StartPiece:
    case PacketKind::StartHave: ReceiveHandshake(*p, now); break;
    case PacketKind::Input:
      // The guest sends Input only once it plays, and it plays only after it has every piece, so
      // this packet proves as much as the lost answer would have.
      if (role_ == Role::Host && phase_ == Phase::Starting) StartPlaying(now);  // its "have all" was lost
      if (phase_ == Phase::Playing || phase_ == Phase::Ending) {
        lastHeard_ = now;
        ReceiveInput(p->Input, now);
      } else {
        ++stats_.Stray;
      }
      break;
    case PacketKind::Done:
      if (phase_ == Phase::Playing || phase_ == Phase::Ending) {
        lastHeard_ = now;
        ReceiveDone(p->Done, now);
      }
      break;
    case PacketKind::Bye:
      if (phase_ != Phase::Waiting) End(Outcome::PeerLeft, "the other player left");
      break;
  }
}

// The host goes from Waiting to Starting on a matching Hello and to Playing once every piece is
// reported. The guest makes the same steps on its first piece and on its last. What fits neither
// the role nor the phase changes no state.
void Session::ReceiveHandshake(const Packet& p, std::int64_t now) {
  if (role_ == Role::Host) {
    if (p.Kind == PacketKind::Hello) {
      if (phase_ == Phase::Waiting) {
        if (p.Hello.Protocol != ProtocolVersion || p.Hello.Version != options_.Version) {
          Packet refuse;
          refuse.Kind = PacketKind::Refuse;
          refuse.Refuse = {p.Hello.Nonce, ProtocolVersion, options_.Version};
          Send(refuse);
          // The host goes on waiting for a guest it can play with.
          ++stats_.Refused;
          message_ = "a player with " + VersionText(p.Hello.Protocol, p.Hello.Version) +
                     " was refused: this game has " + VersionText(ProtocolVersion, options_.Version);
          return;
        }
        // The nonce binds the host to this guest: from here on a Hello with another nonce gets no
        // answer.
        nonce_ = p.Hello.Nonce;
        phase_ = Phase::Starting;
        lastHeard_ = now;
        SendPieces(now);
      } else if (phase_ == Phase::Starting && p.Hello.Nonce == nonce_) {
        SendPieces(now);  // its Hello again: our pieces were lost
      }
    } else if (p.Kind == PacketKind::StartHave && phase_ == Phase::Starting) {
      lastHeard_ = now;
      // The report replaces the old mask. An older one that arrives late can clear bits, which
      // only causes those pieces to be sent again.
      piecesHad_ = p.StartHave.Pieces;
      // One bit for each piece, so 3 pieces give binary 111. Shifting a 64-bit value by 64 is
      // undefined, hence the separate case.
      const std::uint64_t all = pieceCount_ >= 64 ? ~0ull : (1ull << pieceCount_) - 1;
      if ((piecesHad_ & all) == all) StartPlaying(now);
    }
    return;
  }
  // The guest.
  if (p.Kind == PacketKind::Refuse && p.Refuse.Nonce == nonce_ && phase_ == Phase::Waiting) {
    End(Outcome::Refused, "the host has " + VersionText(p.Refuse.Protocol, p.Refuse.Version) + ", this game has " +
                              VersionText(ProtocolVersion, options_.Version));
  } else if (p.Kind == PacketKind::StartPiece && p.StartPiece.Nonce == nonce_ && phase_ != Phase::Playing &&
             phase_ != Phase::Ending) {
    const StartPiecePacket& s = p.StartPiece;
    // The first piece to arrive, whichever its index, fixes the token, the piece count and the
    // total size; later pieces must agree with them.
    if (phase_ == Phase::Waiting) {
      token_ = s.Token;
      pieceCount_ = s.Count;
      startBytes_.assign(s.TotalBytes, 0);
      phase_ = Phase::Starting;
      // A first estimate, from the latest Hello to this piece: 40,000 microseconds give 40 ms.
      if (lastAsked_ >= 0) roundTripMs_ = static_cast<int>((now - lastAsked_) / 1000);
    }
    if (s.Count != pieceCount_ || s.TotalBytes != startBytes_.size()) {
      ++stats_.Refused;
      return;
    }
    lastHeard_ = now;
    // A piece that comes twice rewrites the same bytes and sets the same bit. It is answered again
    // all the same, since its repetition may mean that the earlier answer was lost.
    std::copy(s.Bytes.begin(), s.Bytes.end(),
              startBytes_.begin() + static_cast<std::ptrdiff_t>(s.Index) * StartPieceBytes);
    piecesHad_ |= 1ull << s.Index;
    Packet have;
    have.Kind = PacketKind::StartHave;
    have.StartHave = {token_, piecesHad_};
    Send(have);
    const std::uint64_t all = pieceCount_ >= 64 ? ~0ull : (1ull << pieceCount_) - 1;
    if (piecesHad_ == all) {
      std::optional<MatchStart> start = DecodeMatchStart(startBytes_.data(), startBytes_.size());
      if (!start) {
        End(Outcome::Refused, "the host's match could not be read");
        return;
      }
      start_ = std::move(*start);
      matchTicks_ = start_.Ticks;
      startBytes_.clear();
      startBytes_.shrink_to_fit();
      StartPlaying(now);
      // The host starts when our answer reaches it, half a round trip from now.
      if (roundTripMs_ > 0) nextTick_ = now + std::min<std::int64_t>(roundTripMs_, 1000) * 500;
    }
  } else {
    ++stats_.Stray;
  }
}

// Begin has to read `start_` before its random values are freed. The match length was already
// copied to `matchTicks_`. With every timer set to now, the next Poll runs a tick and sends at
// once.
void Session::StartPlaying(std::int64_t now) {
  match_.Begin(start_);
  start_.Randoms.clear();
  start_.Randoms.shrink_to_fit();
  phase_ = Phase::Playing;
  nextTick_ = now;
  nextSend_ = now;
  lastHeard_ = now;
  answeredAt_ = now;
}

// Sends the lowest-numbered pieces not yet reported. With 20 pieces and no loss the rounds carry 0
// to 7, 8 to 15 and 16 to 19, each following one needing the guest's answers to have cleared the
// way.
void Session::SendPieces(std::int64_t now) {
  lastResent_ = now;
  // A few pieces a round: a greeting, which anyone can send, is never answered by a flood.
  int sent = 0;
  for (std::uint16_t i = 0; i < pieceCount_ && sent < MaxPiecesARound; ++i) {
    if ((piecesHad_ >> i) & 1) continue;
    ++sent;
    Packet piece;
    piece.Kind = PacketKind::StartPiece;
    StartPiecePacket& s = piece.StartPiece;
    s.Token = token_;
    s.Nonce = nonce_;
    s.Index = i;
    s.Count = pieceCount_;
    s.TotalBytes = static_cast<std::uint32_t>(startBytes_.size());
    const std::size_t from = std::size_t{i} * StartPieceBytes;
    // The last piece may be shorter than the others.
    const std::size_t to = std::min(startBytes_.size(), from + StartPieceBytes);
    s.Bytes.assign(startBytes_.begin() + static_cast<std::ptrdiff_t>(from),
                   startBytes_.begin() + static_cast<std::ptrdiff_t>(to));
    Send(piece);
  }
}

// Takes the parts of the packet in turn: timing, acknowledgement, keys, hash. Wrong guesses are
// only noted here; the rerun waits for Synchronize, so several packets between two ticks cost one
// rollback.
void Session::ReceiveInput(const InputPacket& in, std::int64_t now) {
  const auto off = [](std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; };
  // The whole packet is dropped before any field is used. An Ack beyond `localNext_` would
  // acknowledge keys not given yet, and SendInput would then start past the end of what it has.
  if (off(in.Tick, tick_) > FarOff || in.Ack > localNext_ || off(in.FirstTick, tick_) > FarOff) {
    ++stats_.Refused;
    return;
  }
  // The round trip: our stamp came back, held by the other side for EchoDelay milliseconds.
  if (peerStampAt_ >= 0 || in.Echo != 0 || in.EchoDelay != 0) {
    // The cast makes the subtraction work across the wrap: now 10, echo 65,530 and a hold of 6
    // give 10 ms. A slightly negative result becomes a number near 65,535 and fails the limit
    // below.
    const int trip = static_cast<std::uint16_t>(StampNow(now) - in.Echo - in.EchoDelay);
    if (trip >= 0 && trip < 5000 && in.EchoDelay < 5000) {
      roundTripMs_ = trip;
      ++stats_.RoundTrips[static_cast<std::size_t>(std::min(trip, 1000))];
      recentTrips_[recentCount_++ % recentTrips_.size()] = trip;
    }
  }
  peerStamp_ = in.Stamp;
  peerStampAt_ = now;
  peerTick_ = in.Tick;
  // How far ahead this side is: the other's tick as it is now, half a round trip after it was sent.
  if (roundTripMs_ >= 0) {
    // Milliseconds times 500, divided by the tick length, gives ticks. With their tick 100, a trip
    // of 40 ms and ticks of 10,000 microseconds, they are at 102 by now; at tick 105 this side is
    // 3 ahead, which moves an average of 0 to 0.3.
    const double theirs = in.Tick + roundTripMs_ * 500.0 / static_cast<double>(options_.TickMicros);
    advantage_ = 0.9 * advantage_ + 0.1 * (static_cast<double>(tick_) - theirs);
  }
  // A packet overtaken on its way carries an older Ack, which must not move this back.
  peerAck_ = std::max(peerAck_, in.Ack);

  const std::uint32_t end = in.FirstTick + static_cast<std::uint32_t>(in.Ticks.size());
  // Keys are taken only without a gap. With `remoteNext_` at 10, a packet of five ticks from 7
  // yields ticks 10 and 11, the earlier ones being known already. One that starts later than 10
  // yields none, and the other side repeats its keys from our Ack.
  if (in.FirstTick <= remoteNext_) {
    for (std::uint32_t t = remoteNext_; t < end; ++t) {
      // Keys far ahead of this side, or further than the ring holds, are refused.
      if (t >= tick_ + FarAhead || t >= final_ + Ring || (matchTicks_ != 0 && t >= matchTicks_)) {
        // Keys past the end of the match are normal, because the input delay gives keys beyond the
        // last tick; they are not counted as refused. Breaking off leaves `remoteNext_` at the
        // first tick not taken.
        if (matchTicks_ == 0 || t < matchTicks_) ++stats_.Refused;
        break;
      }
      const TickKeys& keys = in.Ticks[t - in.FirstTick];
      remote_[t % Ring] = keys;
      // The guess was no key event: a tick already run with a different one runs again.
      if (t < tick_ && keys.Count != 0) firstWrong_ = std::min(firstWrong_, t);
      remoteNext_ = t + 1;
    }
  }
  if (in.HasHash && in.HashTick % CheckEvery == 0) {
    // Both sides' hashes for a tick count land in the same slot: 450 is checkpoint 9, so slot 1.
    theirs_[(in.HashTick / CheckEvery) % theirs_.size()] = {in.HashTick, in.Hash, true};
    CompareHashes();
  }
  // The other side has found the difference and ended, so this side ends without a comparison of
  // its own.
  if (in.Mismatch) {
    End(Outcome::Desync,
        "the two sides' matches differ after " + std::to_string(in.HashTick) + " ticks: the match has ended on both");
  }
}

void Session::ReceiveDone(const DonePacket& done, std::int64_t now) {
  if (matchTicks_ == 0 || done.Ticks != matchTicks_) {
    ++stats_.Refused;
    return;
  }
  // Only the first arrival sets the time, or each repeated Done would restart the linger in Poll.
  if (!theirDone_) theirDoneAt_ = now;
  theirDone_ = true;
  theirFinalHash_ = done.Hash;
  theyHaveMine_ = theyHaveMine_ || done.HaveYours;
}

bool Session::CanAdvance() const {
  if (matchTicks_ != 0 && tick_ >= matchTicks_) return false;
  // With a Window of 24 and their keys known up to tick 99, ticks up to 123 may run on guesses.
  if (tick_ >= remoteNext_ + options_.Window) return false;
  // Keys the other has not acknowledged stay in the ring until it does.
  const std::uint32_t oldest = std::min(final_, peerAck_);
  // Advance gives keys up to `delay_` ticks ahead, at most 4. If the oldest tick needed is 100,
  // the last one allowed to run is 222; its keys reach tick 226 at most, which uses slot 98 and
  // leaves slot 100 alone.
  return tick_ + 4 + 1 < oldest + Ring;
}

// One tick on this side's keys and the other's, or the guess for his where they are not known.
void Session::RunTick(std::uint32_t t) {
  static const TickKeys none{};
  const TickKeys& mine = local_[t % Ring];
  const TickKeys& theirs = t < remoteNext_ ? remote_[t % Ring] : none;
  // The host's keys go left on both machines. Swapped on one of them, the two matches would
  // differ.
  if (role_ == Role::Host) {
    match_.Tick(t, mine, theirs);
  } else {
    match_.Tick(t, theirs, mine);
  }
}

// Must run before new ticks are confirmed: those run on a wrong guess have to be rerun first,
// since a confirmed tick is final.
void Session::Synchronize() {
  if (firstWrong_ < tick_) {
    const std::uint32_t from = firstWrong_;
    const std::uint32_t depth = tick_ - from;
    ++stats_.Rollbacks;
    stats_.MaxDepth = std::max<std::uint64_t>(stats_.MaxDepth, depth);
    ++stats_.Depths[std::min<std::size_t>(depth, stats_.Depths.size() - 1)];
    // With 20 ticks run and the first wrong one 17, the depth is 3: the state before 17 is
    // restored and 17, 18 and 19 run again.
    match_.Restore(states_[from % Ring], from);
    for (std::uint32_t t = from; t < tick_; ++t) {
      // The states saved after the wrong tick came from the wrong guess and are replaced. The one
      // before it is still right.
      if (t != from) match_.Save(states_[t % Ring]);
      RunTick(t);
    }
  }
  firstWrong_ = UINT32_MAX;
  ConfirmTicks();
}

void Session::ConfirmTicks() {
  // A tick is final only when it has been run and the other side's keys for it are known.
  const std::uint32_t upTo = std::min(tick_, remoteNext_);
  while (final_ < upTo) {
    match_.Confirm(final_);
    ++final_;
    if (final_ % CheckEvery == 0 || final_ == matchTicks_) {
      MatchState state;
      // The state after `final_` ticks is the one saved before the tick of that number, if that
      // tick has run. Otherwise the match stands at exactly that point and is saved now.
      if (final_ < tick_) {
        state = states_[final_ % Ring];
      } else {
        match_.Save(state);
      }
      const std::uint64_t hash = StateHash(state);
      if (final_ == matchTicks_) finalHash_ = hash;
      if (final_ % CheckEvery == 0) Checkpoint(final_, hash);
    }
  }
}

void Session::Checkpoint(std::uint32_t ticks, std::uint64_t hash) {
  mine_[(ticks / CheckEvery) % mine_.size()] = {ticks, hash, true};
  latest_ = {ticks, hash, true};
  // A new checkpoint takes over the sending, even if the previous one has sends left.
  hashSends_ = HashSends;
  CompareHashes();
}

void Session::CompareHashes() {
  for (std::size_t i = 0; i < mine_.size(); ++i) {
    const Checked& a = mine_[i];
    const Checked& b = theirs_[i];
    // A slot is reused every 400 ticks, so the tick counts must match too: slot 1 may hold 50 on
    // one side and 450 on the other.
    if (!a.Set || !b.Set || a.Ticks != b.Ticks) continue;
    if (a.Hash != b.Hash && phase_ != Phase::Over) {
      // Tell the other side at once, several times over, then end.
      Packet p;
      p.Kind = PacketKind::Input;
      p.Input.Token = token_;
      p.Input.Tick = tick_;
      p.Input.Ack = remoteNext_;
      // No keys go along, but these fields must still pass the range test in ReceiveInput, or the
      // mismatch would not be read.
      p.Input.FirstTick = peerAck_;
      p.Input.Mismatch = true;
      p.Input.HashTick = a.Ticks;
      p.Input.Hash = a.Hash;
      for (int n = 0; n < 5; ++n) Send(p);
      End(Outcome::Desync,
          "the two sides' matches differ after " + std::to_string(a.Ticks) + " ticks: the match has ended on both");
      return;
    }
  }
}

void Session::AdaptDelay() {
  if (options_.FixedDelay >= 0 || recentCount_ == 0) return;
  // Until 32 samples have come, only the first `n` slots are filled and sorted.
  const std::size_t n = std::min(recentCount_, recentTrips_.size());
  std::array<int, 32> sorted = recentTrips_;
  std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n));
  // A median, so that a single late packet does not change the delay.
  const int median = sorted[n / 2];
  // A tick of delay for each 50 ms of round trip (to the nearest), moving a tick at a time.
  const int want = std::clamp((median + 25) / 50, 0, 4);
  if (want > delay_) ++delay_;
  if (want < delay_) --delay_;
}

// Runs exactly one new tick; CanAdvance must hold on entry, as it keeps the ring slots written
// here free.
void Session::Advance() {
  Synchronize();
  if (tick_ % 50 == 0) AdaptDelay();
  // This side's keys go to the tick `delay_` ahead; ticks between get none. With a delay that
  // has just shrunk the keys wait for the first tick not given yet.
  const std::uint32_t target = tick_ + static_cast<std::uint32_t>(delay_) + 1;
  std::size_t taken = 0;
  // At tick 10 with 12 as the next tick to fill, a delay of 2 gives the keys to tick 12. A delay
  // grown to 3 leaves 12 empty and uses 13. One shrunk to 1 gives none this time.
  while (localNext_ < target) {
    TickKeys& keys = local_[localNext_ % Ring];
    keys = TickKeys{};
    if (localNext_ + 1 == target) {
      while (taken < waitingCount_ && keys.Count < MaxEventsPerTick) keys.Events[keys.Count++] = waiting_[taken++];
    }
    ++localNext_;
  }
  // Events beyond what one tick holds move to the front and keep their order for the next tick.
  std::copy(waiting_.begin() + static_cast<std::ptrdiff_t>(taken),
            waiting_.begin() + static_cast<std::ptrdiff_t>(waitingCount_), waiting_.begin());
  waitingCount_ -= taken;

  // Saved before the tick runs, because Synchronize needs the state from before a wrong tick.
  match_.Save(states_[tick_ % Ring]);
  RunTick(tick_);
  ++tick_;
  // The other side's keys for this tick may already be here, so it can be confirmed at once.
  ConfirmTicks();
}

void Session::SendInput(std::int64_t now) {
  Packet p;
  p.Kind = PacketKind::Input;
  InputPacket& in = p.Input;
  in.Token = token_;
  in.Stamp = StampNow(now);
  if (peerStampAt_ >= 0) {
    in.Echo = peerStamp_;
    // The time the stamp was held here, which the other side subtracts from its round trip. The
    // cap keeps it within 16 bits.
    in.EchoDelay = static_cast<std::uint16_t>(std::min<std::int64_t>((now - peerStampAt_) / 1000, 60000));
  }
  in.Tick = tick_;
  in.Ack = remoteNext_;
  in.FirstTick = peerAck_;
  // Every packet starts again at the first unacknowledged tick, so a lost one needs no special
  // resend. With an Ack of 40 and keys given up to 44, ticks 40 to 44 go out, if the packet holds
  // that many.
  const std::uint32_t last = std::min(localNext_, peerAck_ + static_cast<std::uint32_t>(MaxTicksPerPacket));
  for (std::uint32_t t = peerAck_; t < last; ++t) in.Ticks.push_back(local_[t % Ring]);
  if (hashSends_ > 0 && latest_.Set) {
    --hashSends_;
    in.HasHash = true;
    in.HashTick = latest_.Ticks;
    in.Hash = latest_.Hash;
  }
  Send(p);
}

void Session::SendDone() {
  Packet p;
  p.Kind = PacketKind::Done;
  // The last field tells the other side that its own Done arrived, which lets it finish without
  // waiting out the linger.
  p.Done = {token_, matchTicks_, finalHash_, theirDone_};
  Send(p);
}

void Session::Poll(std::int64_t nowMicros) {
  if (phase_ == Phase::Over) return;
  const std::int64_t now = Local(nowMicros);
  if (phase_ == Phase::Waiting || phase_ == Phase::Starting) {
    if (role_ == Role::Guest) {
      if (firstAsked_ < 0) firstAsked_ = now;
      if (phase_ == Phase::Waiting && (lastAsked_ < 0 || now - lastAsked_ >= 2 * ResendMicros)) {
        Packet hello;
        hello.Kind = PacketKind::Hello;
        hello.Hello = {ProtocolVersion, options_.Version, nonce_};
        Send(hello);
        lastAsked_ = now;
      }
      // Counted from the first Poll and not reset by the first piece, so it limits the whole
      // handshake.
      if (now - firstAsked_ > options_.JoinMicros) End(Outcome::TimedOut, "no host answered");
    } else if (phase_ == Phase::Starting) {
      if (now - lastResent_ >= ResendMicros) SendPieces(now);
      if (now - lastHeard_ > options_.DropMicros) End(Outcome::TimedOut, "the other player stopped answering");
    }
    return;
  }
  if (now - lastHeard_ > options_.DropMicros) {
    End(Outcome::TimedOut,
        "the other player has not been heard from for " + std::to_string(options_.DropMicros / 1'000'000) + " seconds");
    return;
  }
  if (now >= nextTick_) {
    // Comes before CanAdvance because confirming ticks frees ring space. It also applies late keys
    // after the last tick, when Advance no longer runs.
    Synchronize();
    // Having reached the end of the match is not a stall.
    stalled_ = !CanAdvance() && !(matchTicks_ != 0 && tick_ >= matchTicks_);
    if (CanAdvance()) {
      Advance();
      // A tick stretched or shrunk by at most 2 % by how far ahead this side is, never a jump.
      const double stretch = 1.0 + std::clamp(0.01 * advantage_, -0.02, 0.02);
      nextTick_ += static_cast<std::int64_t>(static_cast<double>(options_.TickMicros) * stretch);
      // After a pause of the whole program the ticks start afresh rather than all at once.
      if (nextTick_ < now - 4 * options_.TickMicros) nextTick_ = now;
    } else {
      if (stalled_) ++stats_.Stalls;
      nextTick_ = now + options_.TickMicros;
    }
  }
  if (now >= nextSend_) {
    SendInput(now);
    // A little slower than the ticks: never more than 100 packets a second, with ticks shrunk too.
    const std::int64_t sendEvery = options_.TickMicros + options_.TickMicros / 50;
    // After a late Poll the next send is still at least half a tick away, so missed sends do not
    // go out in a burst.
    nextSend_ = std::max(nextSend_ + sendEvery, now + options_.TickMicros / 2);
    // Input goes on being sent in Ending, since the other side may still need keys to confirm its
    // last ticks. `endingAt_` keeps the time of the first entry.
    if (matchTicks_ != 0 && final_ >= matchTicks_) {
      if (phase_ != Phase::Ending) endingAt_ = now;
      phase_ = Phase::Ending;
      SendDone();
    }
  }
  if (phase_ == Phase::Ending && theirDone_) {
    if (theirFinalHash_ != finalHash_) {
      End(Outcome::Desync,
          "the two sides' matches differ at their end, after " + std::to_string(matchTicks_) + " ticks");
    } else if (theyHaveMine_ || now - std::max(theirDoneAt_, endingAt_) > LingerMicros) {
      // Ours may have been lost: it went out with every send of the linger, and it goes once more.
      SendDone();
      End(Outcome::Finished, "the match was played to its end");
    }
  }
}

std::int64_t Session::NextWake() const {
  std::int64_t local = nextTick_;
  if (phase_ == Phase::Playing || phase_ == Phase::Ending) local = std::min(nextTick_, nextSend_);
  // A host waiting for its guest has nothing to do until a greeting comes.
  if (role_ == Role::Host && phase_ == Phase::Waiting) return INT64_MAX / 2;
  if (phase_ == Phase::Waiting || phase_ == Phase::Starting) {
    // Each role sets only one of these two times and the other stays at -1, so the later one is
    // the role's own.
    local = (lastAsked_ > lastResent_ ? lastAsked_ : lastResent_) + ResendMicros;
  }
  return options_.ClockScale == 1.0 ? local
                                    : static_cast<std::int64_t>(static_cast<double>(local) / options_.ClockScale);
}

}  // namespace net

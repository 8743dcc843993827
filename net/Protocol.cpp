// SPDX-License-Identifier: GPL-2.0-or-later
#include "net/Protocol.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace net {

namespace {

// Turns packets, match starts and states into bytes and back. Writer appends fields to a buffer
// and Reader takes them from the front, so each encoder and its decoder must name the same fields
// in the same order and widths. WriteState serves both the match start and StateHash, which ties
// the hash to the wire layout. Decoders read first and judge afterwards: Reader remembers a read
// past the end, and the closing Whole() check turns it into a refusal.
constexpr std::uint8_t Magic0 = 'T';
constexpr std::uint8_t Magic1 = 'x';

class Writer {
 public:
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U16(std::uint16_t v) { Little(v, 2); }
  void U32(std::uint32_t v) { Little(v, 4); }
  void U64(std::uint64_t v) { Little(v, 8); }
  void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
  void F64(double v) { U64(std::bit_cast<std::uint64_t>(v)); }
  void Text(const std::string& s) {
    // The length goes in one byte, and a longer text is cut to the limit that Reader::Text
    // accepts.
    const std::size_t n = std::min(s.size(), MaxVersionBytes);
    U8(static_cast<std::uint8_t>(n));
    bytes_.insert(bytes_.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
  }
  void Bytes(const std::vector<std::uint8_t>& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  std::vector<std::uint8_t>& Result() { return bytes_; }

 private:
  void Little(std::uint64_t v, int n) {
    // The lowest byte goes first whatever the machine's own order: 0x1234 becomes 34 12.
    for (int i = 0; i < n; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t> bytes_;
};

// Reads fields in turn; once a read runs past the end every later one gives 0 and Ok() is false.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t U8() { return static_cast<std::uint8_t>(Little(1)); }
  std::uint16_t U16() { return static_cast<std::uint16_t>(Little(2)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Little(4)); }
  std::uint64_t U64() { return Little(8); }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  float F32() { return std::bit_cast<float>(U32()); }
  double F64() { return std::bit_cast<double>(U64()); }
  bool Text(std::string& into) {
    const std::size_t n = U8();
    // An excessive length returns false without clearing ok_, so the caller must heed the result
    // and not rely on Ok() alone. After an earlier failed read the length is 0, and Take(0) still
    // fails.
    if (n > MaxVersionBytes || !Take(n)) return false;
    into.assign(reinterpret_cast<const char*>(data_ + at_ - n), n);
    return true;
  }
  bool Bytes(std::size_t n, std::vector<std::uint8_t>& into) {
    if (!Take(n)) return false;
    into.assign(data_ + at_ - n, data_ + at_);
    return true;
  }
  // Every byte read, none past the end, none left over.
  bool Whole() const { return ok_ && at_ == size_; }
  bool Ok() const { return ok_; }

 private:
  bool Take(std::size_t n) {
    // at_ never passes size_, so the subtraction cannot wrap; at_ + n > size_ could for a huge n.
    // A failure leaves at_ where it was and makes every later Take fail too.
    if (!ok_ || size_ - at_ < n) {
      ok_ = false;
      return false;
    }
    at_ += n;
    return true;
  }
  std::uint64_t Little(std::size_t n) {
    if (!Take(n)) return 0;
    std::uint64_t v = 0;
    // Take has already moved at_ past the field, so its bytes start at at_ - n.
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{data_[at_ - n + i]} << (8 * i);
    return v;
  }
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// An actor takes 28 bytes: ten 16-bit fields and two floats. ReadActor must keep this order, VX
// and VY in the middle included.
void WriteActor(Writer& w, const game::ActorSnapshot& a) {
  for (std::int16_t v : {a.Frame, a.AnimDirection, a.ActiveSet, a.X, a.Y}) w.I16(v);
  w.F32(a.VX);
  w.F32(a.VY);
  for (std::int16_t v : {a.Landed, a.Radius, a.Touching, a.Bounces, a.Lives}) w.I16(v);
}

void ReadActor(Reader& r, game::ActorSnapshot& a) {
  for (std::int16_t* v : {&a.Frame, &a.AnimDirection, &a.ActiveSet, &a.X, &a.Y}) *v = r.I16();
  a.VX = r.F32();
  a.VY = r.F32();
  for (std::int16_t* v : {&a.Landed, &a.Radius, &a.Touching, &a.Bounces, &a.Lives}) *v = r.I16();
}

// A state takes 112 bytes: three actors (84), the rally clock (8), four 16-bit fields (8) and
// three 32-bit ones (12). A new field belongs in ReadState as well, at the same place, or all the
// fields after it are misread.
void WriteState(Writer& w, const MatchState& s) {
  const game::MatchSnapshot& m = s.Match;
  WriteActor(w, m.RightPlayer);
  WriteActor(w, m.LeftPlayer);
  WriteActor(w, m.Bomb);
  w.F64(m.RallyTime);
  for (std::int16_t v : {m.GameMode, m.InMatch, m.ExplosionFrames, m.ExplosionTick}) w.I16(v);
  w.I32(m.AiIdleTicks);
  w.I32(s.TimerInterval);
  w.U32(s.RandomNext);
}

void ReadState(Reader& r, MatchState& s) {
  game::MatchSnapshot& m = s.Match;
  ReadActor(r, m.RightPlayer);
  ReadActor(r, m.LeftPlayer);
  ReadActor(r, m.Bomb);
  m.RallyTime = r.F64();
  for (std::int16_t* v : {&m.GameMode, &m.InMatch, &m.ExplosionFrames, &m.ExplosionTick}) *v = r.I16();
  m.AiIdleTicks = r.I32();
  s.TimerInterval = r.I32();
  s.RandomNext = r.U32();
}

// A state whose values the game could hold: the two sprite sets, a rally clock that is a number.
bool Plausible(const MatchState& s) {
  for (const game::ActorSnapshot* a : {&s.Match.RightPlayer, &s.Match.LeftPlayer, &s.Match.Bomb}) {
    if (a->ActiveSet != 0 && a->ActiveSet != 1) return false;
  }
  // Only a NaN differs from itself, so the comparison refuses just that; an infinite clock passes.
  return s.Match.RallyTime == s.Match.RallyTime && s.TimerInterval >= 0;
}

bool ValidKeys(const TickKeys& keys) {
  if (keys.Count > MaxEventsPerTick) return false;
  for (std::size_t i = 0; i < keys.Count; ++i) {
    if (!ValidKeyEvent(keys.Events[i])) return false;
  }
  return true;
}

}  // namespace

bool TickKeys::operator==(const TickKeys& other) const {
  // Only the first Count events matter; what lies in the array behind them is ignored. Equal
  // counts are checked first, so both ranges have the same length.
  return Count == other.Count && std::equal(Events.begin(), Events.begin() + Count, other.Events.begin());
}

std::vector<std::uint8_t> EncodeMatchStart(const MatchStart& start) {
  Writer w;
  WriteState(w, start.State);
  w.U32(start.Ticks);
  w.U8(start.WinnerWaits ? 1 : 0);
  // Values beyond MaxRandoms are dropped. At the limit the start is 121 + 4 x 14000 = 56121 bytes,
  // which makes 55 pieces, within MaxStartPieces.
  const std::size_t n = std::min(start.Randoms.size(), MaxRandoms);
  w.U32(static_cast<std::uint32_t>(n));
  for (std::size_t i = 0; i < n; ++i) w.F32(start.Randoms[i]);
  // Result() gives a reference, so without the move the whole buffer would be copied.
  return std::move(w.Result());
}

std::optional<MatchStart> DecodeMatchStart(const std::uint8_t* data, std::size_t size) {
  Reader r(data, size);
  MatchStart start;
  ReadState(r, start.State);
  start.Ticks = r.U32();
  const std::uint8_t waits = r.U8();
  start.WinnerWaits = waits == 1;
  const std::uint32_t n = r.U32();
  // The count is checked before the reserve, so a wrong one cannot ask for a huge allocation.
  if (!r.Ok() || n > MaxRandoms || waits > 1) return std::nullopt;
  start.Randoms.reserve(n);
  for (std::uint32_t i = 0; i < n && r.Ok(); ++i) {
    const float v = r.F32();
    // Written as a negation so that a NaN is refused too. A read past the end gives 0, which
    // passes here; the loop then stops on Ok() and Whole() refuses the start.
    if (!(v >= 0.0f && v < 1.0f)) return std::nullopt;
    start.Randoms.push_back(v);
  }
  if (!r.Whole() || !Plausible(start.State)) return std::nullopt;
  return start;
}

// Floats are hashed by their bits, so 0.0 and -0.0 give different hashes although they compare
// equal. The multiplication wraps modulo 2 to the 64th, as unsigned arithmetic does.
std::uint64_t StateHash(const MatchState& state) {
  Writer w;
  WriteState(w, state);
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (std::uint8_t b : w.Result()) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

std::uint64_t Packet::Token() const {
  switch (Kind) {
    case PacketKind::StartPiece: return StartPiece.Token;
    case PacketKind::StartHave: return StartHave.Token;
    case PacketKind::Input: return Input.Token;
    case PacketKind::Done: return Done.Token;
    case PacketKind::Bye: return Bye.Token;
    case PacketKind::Hello:
    case PacketKind::Refuse: break;
  }
  // The handshake's first two kinds have no token and give 0.
  return 0;
}

// Limits are not checked here: the caller must keep pieces, ticks and events within the header's
// constants. Counts are narrowed to their field, so 256 ticks would go out as 0.
std::vector<std::uint8_t> EncodePacket(const Packet& p) {
  Writer w;
  w.U8(Magic0);
  w.U8(Magic1);
  w.U8(static_cast<std::uint8_t>(p.Kind));
  switch (p.Kind) {
    case PacketKind::Hello:
      w.U16(p.Hello.Protocol);
      w.Text(p.Hello.Version);
      w.U64(p.Hello.Nonce);
      break;
    case PacketKind::Refuse:
      w.U64(p.Refuse.Nonce);
      w.U16(p.Refuse.Protocol);
      w.Text(p.Refuse.Version);
      break;
    case PacketKind::StartPiece:
      w.U64(p.StartPiece.Token);
      w.U64(p.StartPiece.Nonce);
      w.U16(p.StartPiece.Index);
      w.U16(p.StartPiece.Count);
      w.U32(p.StartPiece.TotalBytes);
      w.U16(static_cast<std::uint16_t>(p.StartPiece.Bytes.size()));
      w.Bytes(p.StartPiece.Bytes);
      break;
    case PacketKind::StartHave:
      w.U64(p.StartHave.Token);
      w.U64(p.StartHave.Pieces);
      break;
    case PacketKind::Input: {
      const InputPacket& in = p.Input;
      w.U64(in.Token);
      w.U16(in.Stamp);
      w.U16(in.Echo);
      w.U16(in.EchoDelay);
      w.U32(in.Tick);
      w.U32(in.Ack);
      w.U32(in.FirstTick);
      w.U8(static_cast<std::uint8_t>(in.Ticks.size()));
      std::size_t events = 0;
      for (const TickKeys& keys : in.Ticks) events += keys.Count;
      w.U8(static_cast<std::uint8_t>(events));
      // Only ticks with events cost bytes, each event as its offset from FirstTick and its code.
      // With FirstTick 100 and three ticks, a left press at tick 102 is sent as the pair 2, 1.
      for (std::size_t t = 0; t < in.Ticks.size(); ++t) {
        for (std::size_t e = 0; e < in.Ticks[t].Count; ++e) {
          w.U8(static_cast<std::uint8_t>(t));
          w.U8(in.Ticks[t].Events[e]);
        }
      }
      w.U8(static_cast<std::uint8_t>((in.HasHash ? 1 : 0) | (in.Mismatch ? 2 : 0)));
      // The hash fields are present when either flag is set, and DecodePacket decides by the same
      // flags whether to read them.
      if (in.HasHash || in.Mismatch) {
        w.U32(in.HashTick);
        w.U64(in.Hash);
      }
      break;
    }
    case PacketKind::Done:
      w.U64(p.Done.Token);
      w.U32(p.Done.Ticks);
      w.U64(p.Done.Hash);
      w.U8(p.Done.HaveYours ? 1 : 0);
      break;
    case PacketKind::Bye: w.U64(p.Bye.Token); break;
  }
  return std::move(w.Result());
}

// One case for each kind of packet, in the order EncodePacket writes them, so that the two read
// side by side: longer than 80 lines for that.
// NOLINTNEXTLINE(readability-function-size): see above
std::optional<Packet> DecodePacket(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < 3 || size > MaxPacketBytes) return std::nullopt;
  Reader r(data, size);
  if (r.U8() != Magic0 || r.U8() != Magic1) return std::nullopt;
  Packet p;
  // Kept as a plain byte until the switch has accepted it, so that an unknown kind never becomes a
  // PacketKind.
  const std::uint8_t kind = r.U8();
  switch (kind) {
    case static_cast<std::uint8_t>(PacketKind::Hello):
      p.Hello.Protocol = r.U16();
      if (!r.Text(p.Hello.Version)) return std::nullopt;
      p.Hello.Nonce = r.U64();
      break;
    case static_cast<std::uint8_t>(PacketKind::Refuse):
      p.Refuse.Nonce = r.U64();
      p.Refuse.Protocol = r.U16();
      if (!r.Text(p.Refuse.Version)) return std::nullopt;
      break;
    case static_cast<std::uint8_t>(PacketKind::StartPiece): {
      StartPiecePacket& s = p.StartPiece;
      s.Token = r.U64();
      s.Nonce = r.U64();
      s.Index = r.U16();
      s.Count = r.U16();
      s.TotalBytes = r.U32();
      const std::size_t n = r.U16();
      // Count must be known to be at least 1 before the lines below subtract 1 from it.
      if (s.Count == 0 || s.Count > MaxStartPieces || s.Index >= s.Count) return std::nullopt;
      // The total must need exactly Count pieces: with 3 pieces it lies in 2049..3072. A total of
      // 2500 gives two pieces of 1024 bytes and a last one of 452.
      if (s.TotalBytes > s.Count * StartPieceBytes || s.TotalBytes <= (s.Count - 1u) * StartPieceBytes)
        return std::nullopt;
      // Every piece but the last is whole; the last holds the rest.
      const std::size_t want =
          s.Index + 1u < s.Count ? StartPieceBytes : s.TotalBytes - (s.Count - 1u) * StartPieceBytes;
      if (n != want || !r.Bytes(n, s.Bytes)) return std::nullopt;
      break;
    }
    case static_cast<std::uint8_t>(PacketKind::StartHave):
      p.StartHave.Token = r.U64();
      p.StartHave.Pieces = r.U64();
      break;
    case static_cast<std::uint8_t>(PacketKind::Input): {
      InputPacket& in = p.Input;
      in.Token = r.U64();
      in.Stamp = r.U16();
      in.Echo = r.U16();
      in.EchoDelay = r.U16();
      in.Tick = r.U32();
      in.Ack = r.U32();
      in.FirstTick = r.U32();
      const std::size_t ticks = r.U8();
      const std::size_t events = r.U8();
      if (!r.Ok() || ticks > MaxTicksPerPacket || events > MaxEventsPerPacket) return std::nullopt;
      // Added in 64 bits, since a 32-bit sum could wrap and pass. Afterwards FirstTick plus any
      // offset in the packet fits in 32 bits.
      if (std::uint64_t{in.FirstTick} + ticks > UINT32_MAX) return std::nullopt;
      // Each tick starts with no events, and those that no pair below names stay that way.
      in.Ticks.resize(ticks);
      std::size_t last = 0;
      for (std::size_t e = 0; e < events; ++e) {
        const std::size_t offset = r.U8();
        const std::uint8_t code = r.U8();
        // In tick order, within the ticks sent, each a key event, at most MaxEventsPerTick a tick.
        if (!r.Ok() || offset >= ticks || offset < last || !ValidKeyEvent(code)) return std::nullopt;
        TickKeys& keys = in.Ticks[offset];
        if (keys.Count == MaxEventsPerTick) return std::nullopt;
        keys.Events[keys.Count++] = code;
        last = offset;
      }
      const std::uint8_t flags = r.U8();
      if (flags > 3) return std::nullopt;
      in.HasHash = (flags & 1) != 0;
      in.Mismatch = (flags & 2) != 0;
      if (flags != 0) {
        in.HashTick = r.U32();
        in.Hash = r.U64();
      }
      for (const TickKeys& keys : in.Ticks) {
        if (!ValidKeys(keys)) return std::nullopt;
      }
      break;
    }
    case static_cast<std::uint8_t>(PacketKind::Done): {
      p.Done.Token = r.U64();
      p.Done.Ticks = r.U32();
      p.Done.Hash = r.U64();
      const std::uint8_t have = r.U8();
      // Only 0 and 1 are accepted, the two values EncodePacket writes.
      if (have > 1) return std::nullopt;
      p.Done.HaveYours = have == 1;
      break;
    }
    case static_cast<std::uint8_t>(PacketKind::Bye): p.Bye.Token = r.U64(); break;
    default: return std::nullopt;
  }
  // The cases above mostly leave their reads unchecked; a packet cut short or with bytes left over
  // is refused here.
  if (!r.Whole()) return std::nullopt;
  p.Kind = static_cast<PacketKind>(kind);
  return p;
}

}  // namespace net

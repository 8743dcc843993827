// SPDX-License-Identifier: GPL-2.0-or-later
// The packets of online play, as bytes on the wire and as values. Every packet that arrives is
// read by DecodePacket alone: a packet that is too long, too short, of an unknown kind, with a
// field out of its range or with bytes left over is no packet at all.
//
// Every packet starts with the two bytes 'T' 'x' and its kind. After the handshake's first two
// kinds, each carries the match's session token, which the receiver compares with its own.
// Numbers are little-endian; a float travels as its 32 bits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/MatchSnapshot.h"

namespace net {

// Raised by one with every change of the packets or of what a match depends on.
inline constexpr std::uint16_t ProtocolVersion = 2;

inline constexpr std::size_t MaxPacketBytes = 1200;
inline constexpr std::size_t MaxVersionBytes = 32;
// The match's start (its state and random values) travels in pieces of at most this size.
inline constexpr std::size_t StartPieceBytes = 1024;
inline constexpr std::size_t MaxStartPieces = 64;
// Ticks and key events one input packet may carry.
inline constexpr std::size_t MaxTicksPerPacket = 64;
inline constexpr std::size_t MaxEventsPerTick = 8;
inline constexpr std::size_t MaxEventsPerPacket = 128;

// A key event of one player: an action (game::ActionJump, ActionLeft, ActionRight) pressed or
// released (game::KeyPressed, KeyReleased), in one byte: action + 4 x phase.
inline constexpr std::uint8_t KeyEventCode(int action, int phase) {
  return static_cast<std::uint8_t>(action + 4 * phase);
}
inline constexpr int KeyEventAction(std::uint8_t code) { return code & 3; }
inline constexpr int KeyEventPhase(std::uint8_t code) { return code >> 2; }
// Beside the players' keys, on the same stream: a side's pause key, which pauses the match on
// both sides, or resumes it when paused (by either); and a side's OK of the winner dialog.
inline constexpr std::uint8_t PauseEvent = KeyEventCode(3, 1);
inline constexpr std::uint8_t ReadyEvent = KeyEventCode(3, 0);
inline constexpr bool ValidKeyEvent(std::uint8_t code) { return KeyEventAction(code) <= 3 && KeyEventPhase(code) <= 1; }

// One player's key events at one tick, in the order they came.
struct TickKeys {
  std::uint8_t Count = 0;
  std::array<std::uint8_t, MaxEventsPerTick> Events{};
  bool operator==(const TickKeys& other) const;
};

// Everything a tick depends on beyond the keys: the game's variables, the game timer's interval
// (which the rally clock reads) and where in the match's random values the next draw is.
struct MatchState {
  game::MatchSnapshot Match;
  std::int32_t TimerInterval = 10;
  std::uint32_t RandomNext = 0;
  bool operator==(const MatchState&) const = default;
};

// What the host sends before the first tick: the state to start from, the random values the
// match draws in order, and the length of the match in ticks (0: until a player leaves).
struct MatchStart {
  MatchState State;
  std::vector<float> Randoms;
  std::uint32_t Ticks = 0;
  bool WinnerWaits = false;  // after a match's winner no tick runs until both sides' OK (ReadyEvent)
};
inline constexpr std::size_t MaxRandoms = 14000;  // the start's bytes stay within MaxStartPieces pieces

// The start as bytes, and back; nothing when the bytes are not one exactly.
std::vector<std::uint8_t> EncodeMatchStart(const MatchStart& start);
std::optional<MatchStart> DecodeMatchStart(const std::uint8_t* data, std::size_t size);

// A 64-bit hash of a state's bytes as EncodeMatchStart writes them, the same on every machine.
std::uint64_t StateHash(const MatchState& state);

enum class PacketKind : std::uint8_t {
  Hello = 1,       // guest to host: I want to play; my protocol and game version
  Refuse = 2,      // host to guest: your versions are not mine; here are mine
  StartPiece = 3,  // host to guest: the session token and a piece of the match's start
  StartHave = 4,   // guest to host: the pieces I have (all of them: I am ready)
  Input = 5,       // both ways, once a tick: keys, acknowledgement, clocks, hashes
  Done = 6,        // both ways: I have played the match to its end, with this state
  Bye = 7,         // both ways: I leave the match
};

struct HelloPacket {
  std::uint16_t Protocol = 0;
  std::string Version;
  std::uint64_t Nonce = 0;  // the guest's, echoed by the host's answers
};

struct RefusePacket {
  std::uint64_t Nonce = 0;
  std::uint16_t Protocol = 0;
  std::string Version;
};

struct StartPiecePacket {
  std::uint64_t Nonce = 0;
  std::uint64_t Token = 0;
  std::uint16_t Index = 0;
  std::uint16_t Count = 0;
  std::uint32_t TotalBytes = 0;
  std::vector<std::uint8_t> Bytes;
};

struct StartHavePacket {
  std::uint64_t Token = 0;
  std::uint64_t Pieces = 0;  // bit i: piece i arrived
};

struct InputPacket {
  std::uint64_t Token = 0;
  std::uint16_t Stamp = 0;      // the sender's clock, in milliseconds (wrapping)
  std::uint16_t Echo = 0;       // the last Stamp the sender had from the receiver
  std::uint16_t EchoDelay = 0;  // milliseconds between that Stamp's arrival and this packet
  std::uint32_t Tick = 0;       // the sender's ticks played
  std::uint32_t Ack = 0;        // the sender has all the receiver's keys before this tick
  std::uint32_t FirstTick = 0;  // the sender's keys for ticks FirstTick .. FirstTick + Ticks.size() - 1
  std::vector<TickKeys> Ticks;  // at most MaxTicksPerPacket
  bool HasHash = false;         // the hash of the sender's confirmed state after HashTick ticks
  bool Mismatch = false;        // the sender found the hashes differ (at HashTick)
  std::uint32_t HashTick = 0;
  std::uint64_t Hash = 0;
};

struct DonePacket {
  std::uint64_t Token = 0;
  std::uint32_t Ticks = 0;
  std::uint64_t Hash = 0;
  bool HaveYours = false;  // the sender has the receiver's Done
};

struct ByePacket {
  std::uint64_t Token = 0;
};

struct Packet {
  PacketKind Kind = PacketKind::Bye;
  HelloPacket Hello;
  RefusePacket Refuse;
  StartPiecePacket StartPiece;
  StartHavePacket StartHave;
  InputPacket Input;
  DonePacket Done;
  ByePacket Bye;
  // The token of the kinds that carry one.
  std::uint64_t Token() const;
};

std::vector<std::uint8_t> EncodePacket(const Packet& packet);
// The one reader of arriving bytes.
std::optional<Packet> DecodePacket(const std::uint8_t* data, std::size_t size);

}  // namespace net

// SPDX-License-Identifier: GPL-2.0-or-later
// Standard MIDI files built byte by byte for the music tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace miditest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Be(std::uint32_t value, int count) {
  Bytes out;
  for (int i = count - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return out;
}

inline Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

inline Bytes Chunk(const char* id, const Bytes& body) {
  return Join({Bytes(id, id + 4), Be(static_cast<std::uint32_t>(body.size()), 4), body});
}

// Format 1 with `tracks` tracks; the time division 96 ticks a quarter unless given.
inline Bytes Header(std::uint32_t tracks, std::uint32_t division = 96) {
  return Chunk("MThd", Join({Be(1, 2), Be(tracks, 2), Be(division, 2)}));
}

inline Bytes Track(const Bytes& events) { return Chunk("MTrk", events); }

inline const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};
// Note on, then a beat (96 = 0x60) later note off by running status (velocity 0).
inline const Bytes kNote = {0x00, 0x90, 60, 64, 0x60, 60, 0};

}  // namespace miditest

// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/datagen/Midi.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace datagen {

namespace {

// Builds a MIDI file in memory. A MidiTrack collects events at absolute ticks, in whatever order
// the calls come; Chunk sorts them and only then turns the ticks into deltas, and MidiFile puts
// the header before the chunks. PutBe writes fixed-width numbers most significant byte first, as
// the format requires. Check turns a broken limit into an exception.
void PutBe(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

void PutVarLength(Bytes& out, std::uint32_t value) {
  // Five groups of 7 bits are enough for 32 bits. They are collected lowest first and written in
  // reverse, with the high bit set on all but the last: 480 becomes 0x83 0x60, and 0 is a single
  // zero byte.
  std::uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (n > 1) out.push_back(static_cast<std::uint8_t>(groups[--n] | 0x80));
  out.push_back(groups[0]);
}

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error("MIDI: " + what);
}

Bytes Meta(std::uint8_t type, const Bytes& payload) {
  Bytes out{0xFF, type};
  PutVarLength(out, static_cast<std::uint32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

}  // namespace

MidiTrack::MidiTrack(std::string name) : name_(std::move(name)) {
  // Reads name_, since the parameter has been moved from by now. Being the first event added, the
  // name also sorts ahead of other settings at tick 0.
  Add(0, 1, Meta(0x03, Bytes(name_.begin(), name_.end())));
}

void MidiTrack::Add(std::uint32_t tick, int order, Bytes data) {
  events_.push_back({tick, order, static_cast<std::uint32_t>(events_.size()), std::move(data)});
}

void MidiTrack::Tempo(std::uint32_t tick, double beatsPerMinute) {
  // The tempo is stored as microseconds per quarter note in 3 bytes. At 3.6 that is about
  // 16,666,667, just under the limit of 16,777,215; 120 gives 500,000.
  Check(beatsPerMinute > 3.6 && beatsPerMinute < 600, "tempo out of range");
  const auto microseconds = static_cast<std::uint32_t>(std::lround(60000000.0 / beatsPerMinute));
  Bytes payload;
  PutBe(payload, microseconds, 3);
  Add(tick, 1, Meta(0x51, payload));
}

void MidiTrack::TimeSignature(std::uint32_t tick, int numerator, int denominatorPowerOfTwo) {
  Add(tick, 1,
      Meta(0x58, {static_cast<std::uint8_t>(numerator), static_cast<std::uint8_t>(denominatorPowerOfTwo), 24, 8}));
}

void MidiTrack::Program(std::uint32_t tick, int channel, int program) {
  Check(channel >= 0 && channel < 16 && program >= 0 && program < 128, "program change out of range");
  Add(tick, 1, {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(program)});
}

void MidiTrack::Control(std::uint32_t tick, int channel, int controller, int value) {
  Check(channel >= 0 && channel < 16 && controller >= 0 && controller < 120 && value >= 0 && value < 128,
        "control change out of range");
  Add(tick, 1,
      {static_cast<std::uint8_t>(0xB0 | channel), static_cast<std::uint8_t>(controller),
       static_cast<std::uint8_t>(value)});
}

void MidiTrack::Note(std::uint32_t start, std::uint32_t length, int channel, int key, int velocity) {
  Check(channel >= 0 && channel < 16, "channel out of range in track " + name_);
  Check(key >= 0 && key < 128, "key " + std::to_string(key) + " out of range in track " + name_);
  // Velocity 0 is refused because a note-on with velocity 0 means note-off in MIDI.
  Check(velocity >= 1 && velocity < 128, "velocity out of range in track " + name_);
  // With length 0 the release would sort before its own note-on at the same tick, and the note
  // would hang.
  Check(length > 0, "empty note in track " + name_);
  Add(start, 2,
      {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(velocity)});
  // Order 0 puts the release before a note-on at the same tick, so a key repeated without a gap is
  // struck again rather than cut off.
  Add(start + length, 0, {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 64});
  lastNoteEnd_ = std::max(lastNoteEnd_, start + length);
}

Bytes MidiTrack::Chunk(std::uint32_t endTick) const {
  Check(lastNoteEnd_ <= endTick, "track " + name_ + " has a note sounding past the end of the tune");
  // Pointers avoid copying the event data; they stay valid because events_ does not change in this
  // const method.
  std::vector<const Event*> order;
  for (const Event& e : events_) {
    Check(e.Tick <= endTick, "track " + name_ + " has an event past the end of the tune");
    order.push_back(&e);
  }
  std::stable_sort(order.begin(), order.end(), [](const Event* a, const Event* b) {
    if (a->Tick != b->Tick) return a->Tick < b->Tick;
    if (a->Order != b->Order) return a->Order < b->Order;
    return a->Sequence < b->Sequence;
  });
  Bytes body;
  std::uint32_t now = 0;
  for (const Event* e : order) {
    // The subtraction is unsigned and relies on the sorted order. Ticks 0, 480, 480 give the
    // deltas 0, 480, 0.
    PutVarLength(body, e->Tick - now);
    now = e->Tick;
    body.insert(body.end(), e->Data.begin(), e->Data.end());
  }
  PutVarLength(body, endTick - now);
  body.insert(body.end(), {0xFF, 0x2F, 0x00});

  Bytes chunk{'M', 'T', 'r', 'k'};
  // The length covers the events and the end-of-track event, but not the 8 bytes of chunk name and
  // length.
  PutBe(chunk, static_cast<std::uint32_t>(body.size()), 4);
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

Bytes MidiFile(int ticksPerQuarter, const std::vector<MidiTrack>& tracks, std::uint32_t endTick) {
  // The top bit of this 16-bit field would select time-code timing instead of ticks per quarter
  // note.
  Check(ticksPerQuarter > 0 && ticksPerQuarter < 0x8000, "ticks per quarter note out of range");
  Check(!tracks.empty() && tracks.size() < 0x10000, "a tune needs between 1 and 65535 tracks");
  Bytes out{'M', 'T', 'h', 'd'};
  // The header's length: three 2-byte fields follow, for format, track count and timing.
  PutBe(out, 6, 4);
  PutBe(out, 1, 2);
  PutBe(out, static_cast<std::uint32_t>(tracks.size()), 2);
  PutBe(out, static_cast<std::uint32_t>(ticksPerQuarter), 2);
  for (const MidiTrack& track : tracks) {
    const Bytes chunk = track.Chunk(endTick);
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

}  // namespace datagen

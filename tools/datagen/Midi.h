// SPDX-License-Identifier: GPL-2.0-or-later
// A small writer of standard MIDI files (format 1): tracks of timed events, written with
// variable-length delta times, each track closed by an end-of-track event.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

using Bytes = std::vector<std::uint8_t>;

class MidiTrack {
 public:
  explicit MidiTrack(std::string name);

  void Tempo(std::uint32_t tick, double beatsPerMinute);
  void TimeSignature(std::uint32_t tick, int numerator, int denominatorPowerOfTwo);
  void Program(std::uint32_t tick, int channel, int program);  // General MIDI program, 0-based
  void Control(std::uint32_t tick, int channel, int controller, int value);
  void Note(std::uint32_t start, std::uint32_t length, int channel, int key, int velocity);

  // The MTrk chunk, its end-of-track event at `endTick`. A note still sounding there is an error:
  // the tune must loop without hanging notes.
  Bytes Chunk(std::uint32_t endTick) const;

  const std::string& Name() const { return name_; }

 private:
  struct Event {
    std::uint32_t Tick;
    int Order;  // at one tick: releases first, then settings, then new notes
    std::uint32_t Sequence;
    Bytes Data;
  };
  void Add(std::uint32_t tick, int order, Bytes data);

  std::string name_;
  std::vector<Event> events_;
  std::uint32_t lastNoteEnd_ = 0;
};

// A format 1 file: `ticksPerQuarter` in the header, one chunk per track, all ending at `endTick`.
Bytes MidiFile(int ticksPerQuarter, const std::vector<MidiTrack>& tracks, std::uint32_t endTick);

}  // namespace datagen

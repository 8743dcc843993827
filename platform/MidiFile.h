// SPDX-License-Identifier: GPL-2.0-or-later
// Standard MIDI files: the check a tune passes before it may play, and its events in time order,
// both from one walk through the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct DataFile;

// One channel message of a tune (note on and off, key and channel pressure, controllers, program
// changes, pitch bends), at its time from the start of the tune.
struct TuneEvent {
  double Seconds = 0;
  std::uint8_t Status = 0;  // 0x80 to 0xEF: the kind in the top four bits, the channel below
  std::uint8_t Data1 = 0;
  std::uint8_t Data2 = 0;  // 0 for the kinds with one data byte
};

struct Tune {
  std::vector<TuneEvent> Events;                 // by time; at one time in the order of the tracks, then the file
  double Length = 0;                             // seconds to the end of the longest track: there it starts over
  std::uint16_t ChannelsPlayedUnprogrammed = 0;  // bit n: channel n plays a note before any program change
};

// The largest tune read: the game's own are a few kilobytes, and a megabyte holds about half a
// million events, hours of music.
constexpr std::size_t kMaxTuneBytes = 1 << 20;

// More channel messages than this within kCrowdSeconds of one another is no music a synthesizer
// can play in time (a full chord on all sixteen channels with its controllers is a few hundred).
constexpr std::size_t kMaxCrowdedEvents = 2000;
constexpr double kCrowdSeconds = 0.010;

// Reads `bytes` into `tune`. Returns what keeps the file from being a tune to loop: not a
// standard MIDI file, cut short, damaged, of no length at all (it would start over without end), or
// too crowded to play; an empty string when it is fine. Time division in ticks per quarter note
// (with the file's tempo changes) and in SMPTE frames are both read.
std::string ReadTune(const std::vector<std::uint8_t>& bytes, Tune& tune);

// The same check without keeping the tune.
std::string MidiFileProblem(const std::vector<std::uint8_t>& bytes);

// The tune of a data file read whole (ReadDataFile with kMaxTuneBytes), for a music player; a file
// that is no tune to loop fails as a damaged data file, named with what keeps it from being one.
std::shared_ptr<Tune> TuneOf(const DataFile& file);

}  // namespace platform

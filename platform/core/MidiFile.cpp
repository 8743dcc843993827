// SPDX-License-Identifier: GPL-2.0-or-later
// Reading a standard MIDI file into a tune: the header, each track's events with their delta
// times, the tempo map, and the events of all tracks merged by time.

#include "platform/MidiFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

std::uint32_t BigEndian(const std::vector<std::uint8_t>& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

struct TickedEvent {
  std::uint64_t Tick;
  TuneEvent Event;  // its Seconds filled in once the tempo map is known
};

struct TempoChange {
  std::uint64_t Tick;
  std::uint32_t MicrosecondsPerQuarter;
};

// What one walk through the tracks gathers.
struct Tracks {
  std::vector<TickedEvent> Events;  // track after track, each in its own order
  std::vector<TempoChange> Tempos;
  std::vector<std::uint64_t> EndTicks;
};

// A track's events from `at` to `end`. False when an event is cut short or makes no sense.
bool WalkTrack(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t end, Tracks& out) {
  auto number = [&](std::uint32_t& value) {  // a variable-length quantity: at most four bytes
    value = 0;
    for (int i = 0; i < 4; ++i) {
      if (at >= end) return false;
      const std::uint8_t b = bytes[at++];
      value = value << 7 | (b & 0x7F);
      if ((b & 0x80) == 0) return true;
    }
    return false;
  };
  std::uint64_t tick = 0;
  std::uint8_t status = 0;  // for running status
  while (at < end) {
    std::uint32_t delta = 0;
    if (!number(delta) || at >= end) return false;
    tick += delta;
    const std::uint8_t first = bytes[at];
    std::uint32_t length = 0;
    if (first == 0xFF) {  // meta event: type, length, data
      if (++at >= end) return false;
      const std::uint8_t type = bytes[at++];
      if (!number(length) || length > end - at) return false;
      if (type == 0x51) {  // set tempo: microseconds per quarter note in three bytes
        if (length != 3) return false;
        out.Tempos.push_back({tick, BigEndian(bytes, at, 3)});
      }
      at += length;
      if (type == 0x2F) break;                    // end of track
    } else if (first == 0xF0 || first == 0xF7) {  // system exclusive: length, data (not played)
      ++at;
      if (!number(length) || length > end - at) return false;
      at += length;
    } else {
      if (first & 0x80) {
        if (first >= 0xF0) return false;  // no other system message belongs in a file
        status = first;
        ++at;
      } else if (status == 0) {
        return false;  // data with no status before it
      }
      const std::uint8_t kind = status & 0xF0;
      const std::size_t data = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
      if (data > end - at) return false;
      TuneEvent event;
      event.Status = status;
      event.Data1 = bytes[at] & 0x7F;
      if (data == 2) event.Data2 = bytes[at + 1] & 0x7F;
      out.Events.push_back({tick, event});
      at += data;
    }
  }
  out.EndTicks.push_back(tick);
  return true;
}

// Seconds from the start at any tick: one straight piece per tempo.
class TempoMap {
 public:
  // `secondsPerTick` holds for ticks per quarter at 120 beats a minute, or for SMPTE frames always.
  TempoMap(std::vector<TempoChange> tempos, double secondsPerTick, int ticksPerQuarter) {
    pieces_.push_back({0, 0, secondsPerTick});
    if (ticksPerQuarter == 0) return;  // SMPTE time: tempo changes do not apply
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.Tick < b.Tick; });
    for (const TempoChange& change : tempos) {
      const double perTick = change.MicrosecondsPerQuarter / 1e6 / ticksPerQuarter;
      Piece& last = pieces_.back();
      if (change.Tick == last.Tick) {
        last.SecondsPerTick = perTick;
      } else {
        pieces_.push_back({change.Tick, SecondsAt(change.Tick), perTick});
      }
    }
  }

  double SecondsAt(std::uint64_t tick) const {
    auto after = std::upper_bound(pieces_.begin(), pieces_.end(), tick,
                                  [](std::uint64_t t, const Piece& p) { return t < p.Tick; });
    const Piece& piece = *(after - 1);
    return piece.Seconds + static_cast<double>(tick - piece.Tick) * piece.SecondsPerTick;
  }

 private:
  struct Piece {
    std::uint64_t Tick;
    double Seconds;
    double SecondsPerTick;
  };
  std::vector<Piece> pieces_;
};

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

std::string ReadTune(const std::vector<std::uint8_t>& bytes, Tune& tune) {
  tune = Tune{};
  if (bytes.empty()) return "empty file";
  if (bytes.size() < 14 || std::memcmp(bytes.data(), "MThd", 4) != 0) return "not a standard MIDI file";
  const std::uint32_t headerLength = BigEndian(bytes, 4, 4);
  if (headerLength < 6 || headerLength > bytes.size() - 8) return "not a standard MIDI file";
  const std::uint32_t tracks = BigEndian(bytes, 10, 2);
  if (tracks == 0) return "the file holds no track";
  const std::uint32_t division = BigEndian(bytes, 12, 2);
  if (division == 0) return "not a standard MIDI file";  // no time division

  int ticksPerQuarter = 0;
  double secondsPerTick = 0;
  if (division & 0x8000) {  // SMPTE: frames a second (negated) and ticks a frame
    const int framesCode = 256 - static_cast<int>(division >> 8);
    const int ticksPerFrame = static_cast<int>(division & 0xFF);
    double framesPerSecond = 0;
    if (framesCode == 24 || framesCode == 25 || framesCode == 30) framesPerSecond = framesCode;
    if (framesCode == 29) framesPerSecond = 30000.0 / 1001.0;  // drop-frame
    if (framesPerSecond == 0)
      return "SMPTE time division of an unknown frame rate (" + std::to_string(framesCode) + ")";
    if (ticksPerFrame == 0) return "SMPTE time division of no ticks a frame";
    secondsPerTick = 1.0 / (framesPerSecond * ticksPerFrame);
  } else {
    ticksPerQuarter = static_cast<int>(division);
    secondsPerTick = 0.5 / ticksPerQuarter;  // 120 beats a minute until the tune sets a tempo
  }

  Tracks walked;
  std::size_t at = 8 + headerLength;
  std::uint32_t found = 0;
  while (found < tracks && bytes.size() - at >= 8) {
    const std::uint32_t length = BigEndian(bytes, at + 4, 4);
    if (length > bytes.size() - at - 8) return "truncated MIDI file";
    if (std::memcmp(bytes.data() + at, "MTrk", 4) == 0) {
      if (!WalkTrack(bytes, at + 8, at + 8 + length, walked)) return "damaged MIDI track " + std::to_string(found + 1);
      ++found;
    }
    at += 8 + length;  // chunks of other kinds are skipped
  }
  if (found < tracks) return "truncated MIDI file";

  const TempoMap time(std::move(walked.Tempos), secondsPerTick, ticksPerQuarter);
  for (std::uint64_t end : walked.EndTicks) tune.Length = std::max(tune.Length, time.SecondsAt(end));
  // Shorter than a millisecond, the tune would start over on every block the synthesizer renders.
  if (tune.Length < 0.001) return "the tune has no length";

  std::stable_sort(walked.Events.begin(), walked.Events.end(),
                   [](const TickedEvent& a, const TickedEvent& b) { return a.Tick < b.Tick; });
  tune.Events.reserve(walked.Events.size());
  std::uint16_t programmed = 0;
  for (TickedEvent& e : walked.Events) {
    e.Event.Seconds = time.SecondsAt(e.Tick);
    tune.Events.push_back(e.Event);
    const std::uint16_t channel = static_cast<std::uint16_t>(1u << (e.Event.Status & 0x0F));
    const std::uint8_t kind = e.Event.Status & 0xF0;
    if (kind == 0xC0) programmed |= channel;
    if (kind == 0x90 && e.Event.Data2 > 0 && !(programmed & channel)) tune.ChannelsPlayedUnprogrammed |= channel;
  }

  for (std::size_t first = 0, last = 0; last < tune.Events.size(); ++last) {
    while (tune.Events[last].Seconds - tune.Events[first].Seconds > kCrowdSeconds) ++first;
    if (last - first + 1 > kMaxCrowdedEvents) {
      return "more than " + std::to_string(kMaxCrowdedEvents) + " events within " + Fixed(kCrowdSeconds * 1000, 0) +
             " ms at " + Fixed(tune.Events[first].Seconds, 3) + " s: too many to play";
    }
  }
  return {};
}

std::string MidiFileProblem(const std::vector<std::uint8_t>& bytes) {
  Tune tune;
  return ReadTune(bytes, tune);
}

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
// The two tunes: well-formed standard MIDI files that a General MIDI player loops seamlessly.
// The parser here reads every chunk and event, so a wrong length or a stray byte shows up.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "tests/data/DataFiles.h"

namespace datatest {
namespace {

// Parses two MIDI tunes byte by byte into a Tune, then asserts on what was collected. Parse walks
// the header and the track chunks in file order, stops at the first fault and leaves its reason in
// Error, so the tests that use the other fields assert on Error first. End tick and unreleased
// notes are kept per track, while tempos, time signature and channels are gathered across the
// tracks. Seconds turns ticks into playing time from the tempo map.
struct TrackSummary {
  std::uint32_t EndTick = 0;
  int HangingNotes = 0;
};

struct Tune {
  std::string Error;  // empty when the file parsed
  int Format = -1;
  int Division = 0;
  std::vector<TrackSummary> Tracks;
  std::map<std::uint32_t, std::uint32_t> Tempos;  // tick -> microseconds per quarter
  int BeatsPerBar = 4;
  int BeatUnit = 4;
  std::set<int> NoteChannels;
  std::set<int> UnprogrammedChannels;  // melodic channels that played before any program change
};

// Reads n bytes, at most 4, most significant first: 01 E0 gives 480. The caller must have checked
// that they lie inside b.
std::uint32_t Be(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | b[at + i];
  return v;
}

Tune Parse(const std::vector<std::uint8_t>& b) {
  Tune t;
  const auto fail = [&t](const std::string& why) {
    t.Error = why;
    return t;
  };
  // The size test comes first so that the fixed 14 header bytes can be read without further
  // checks.
  if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd") return fail("no MThd header");
  if (Be(b, 4, 4) != 6) return fail("MThd length is not 6");
  t.Format = static_cast<int>(Be(b, 8, 2));
  const std::uint32_t trackCount = Be(b, 10, 2);
  t.Division = static_cast<int>(Be(b, 12, 2));
  if (t.Format > 1) return fail("format " + std::to_string(t.Format));
  if (t.Format == 0 && trackCount != 1) return fail("format 0 with several tracks");
  // Bit 15 marks SMPTE frame timing, which has no ticks per quarter; zero would also break the
  // division in Seconds.
  if (t.Division == 0 || (t.Division & 0x8000)) return fail("division is not ticks per quarter note");

  // Lives outside the track loop, so a program change in an earlier track counts for notes of the
  // same channel in a later one.
  std::set<int> programmed;
  std::size_t at = 14;
  for (std::uint32_t n = 0; n < trackCount; ++n) {
    if (at + 8 > b.size() || std::string(b.begin() + at, b.begin() + at + 4) != "MTrk") {
      return fail("track " + std::to_string(n) + ": no MTrk chunk");
    }
    const std::size_t length = Be(b, at + 4, 4);
    const std::size_t start = at + 8;
    const std::size_t end = start + length;
    if (end > b.size()) return fail("track " + std::to_string(n) + ": its length runs past the file");
    // The length test keeps end - 3 from reaching back before the track's data.
    if (length < 3 || b[end - 3] != 0xFF || b[end - 2] != 0x2F || b[end - 1] != 0x00) {
      return fail("track " + std::to_string(n) + ": does not end with FF 2F 00");
    }
    TrackSummary track;
    std::map<int, int> sounding;  // channel * 128 + key -> count
    std::uint32_t tick = 0;
    std::uint8_t status = 0;
    std::size_t p = start;
    bool ended = false;
    while (p < end) {
      if (ended) return fail("track " + std::to_string(n) + ": events after the end of track");
      std::uint32_t delta = 0;
      // Seven bits a byte, the high bit meaning that more follow: 83 60 is 3 * 128 + 96 = 480. A
      // fifth byte is refused.
      for (int i = 0;; ++i) {
        if (p >= end || i == 4) return fail("track " + std::to_string(n) + ": bad delta time");
        delta = (delta << 7) | (b[p] & 0x7F);
        if (!(b[p++] & 0x80)) break;
      }
      tick += delta;
      if (p >= end) return fail("track " + std::to_string(n) + ": event cut off");
      // With the high bit clear, the byte is already data and the previous status stays in force
      // (running status).
      if (b[p] & 0x80) status = b[p++];
      if (status == 0) return fail("track " + std::to_string(n) + ": running status with no status");
      if (status == 0xFF) {
        if (p + 2 > end) return fail("meta event cut off");
        const std::uint8_t type = b[p++];
        std::uint32_t len = 0;
        while (b[p] & 0x80) len = (len << 7) | (b[p++] & 0x7F);
        len = (len << 7) | b[p++];
        if (p + len > end) return fail("meta event runs past its track");
        // Keyed by tick, so a later tempo at the same tick replaces the earlier one; 07 A1 20 is
        // 500000 microseconds.
        if (type == 0x51 && len == 3) t.Tempos[tick] = Be(b, p, 3);
        // The denominator is stored as a power of two: 06 03 means 6/8. The last signature read
        // wins.
        if (type == 0x58 && len == 4) {
          t.BeatsPerBar = b[p];
          t.BeatUnit = 1 << b[p + 1];
        }
        if (type == 0x2F) ended = true;
        p += len;
        // A meta event cancels running status, so the next event must bring its own status byte.
        status = 0;
      } else if (status == 0xF0 || status == 0xF7) {
        std::uint32_t len = 0;
        while (b[p] & 0x80) len = (len << 7) | (b[p++] & 0x7F);
        len = (len << 7) | b[p++];
        p += len;
        status = 0;
      } else {
        const int kind = status & 0xF0;
        const int channel = status & 0x0F;
        // Program change and channel pressure carry one data byte.
        const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        if (p + dataBytes > end) return fail("channel event cut off");
        const int key = b[p];
        const int velocity = dataBytes == 2 ? b[p + 1] : 0;
        if (key > 127 || velocity > 127) return fail("data byte above 127");
        p += dataBytes;
        if (kind == 0xC0) programmed.insert(channel);
        // A note-on with velocity 0 is a release and falls through to the branch below.
        if (kind == 0x90 && velocity > 0) {
          ++sounding[channel * 128 + key];
          t.NoteChannels.insert(channel);
          // Channel 9, counted from 0, is General MIDI percussion and needs no program.
          if (channel != 9 && !programmed.count(channel)) t.UnprogrammedChannels.insert(channel);
        } else if (kind == 0x80 || kind == 0x90) {
          // A release with nothing sounding is ignored, so the count cannot go negative and hide a
          // hanging note.
          if (sounding[channel * 128 + key] > 0) --sounding[channel * 128 + key];
        }
      }
    }
    if (!ended) return fail("track " + std::to_string(n) + ": no end of track");
    for (const auto& [note, count] : sounding) track.HangingNotes += count;
    track.EndTick = tick;
    t.Tracks.push_back(track);
    at = end;
  }
  if (at != b.size()) return fail("bytes after the last track");
  return t;
}

// Adds up the stretches between tempo changes, ignoring those at or after endTick. With division
// 480 and no tempo set, 960 ticks last 1 second.
double Seconds(const Tune& t, std::uint32_t endTick) {
  double seconds = 0;
  std::uint32_t tick = 0;
  std::uint32_t tempo = 500000;  // 120 beats a minute until a tempo is set
  for (const auto& [at, microseconds] : t.Tempos) {
    if (at >= endTick) break;
    seconds += (at - tick) * tempo / 1e6 / t.Division;
    tick = at;
    tempo = microseconds;
  }
  return seconds + (endTick - tick) * static_cast<double>(tempo) / 1e6 / t.Division;
}

class TuneTest : public ::testing::TestWithParam<const char*> {};

TEST_P(TuneTest, IsAWellFormedTuneThatLoopsCleanly) {
  const std::vector<std::uint8_t> bytes = ReadBytes(DataPath(GetParam()));
  const Tune tune = Parse(bytes);
  ASSERT_EQ(tune.Error, "");
  // A format 1 header announcing zero tracks parses without error, and front() below needs an
  // element.
  ASSERT_FALSE(tune.Tracks.empty());

  const std::uint32_t end = tune.Tracks.front().EndTick;
  for (std::size_t i = 0; i < tune.Tracks.size(); ++i) {
    EXPECT_EQ(tune.Tracks[i].EndTick, end) << "track " << i << " ends elsewhere";
    EXPECT_EQ(tune.Tracks[i].HangingNotes, 0) << "track " << i << " leaves notes sounding";
  }
  // Ending on a bar line keeps the beat when the player starts the tune again.
  const std::uint32_t bar = static_cast<std::uint32_t>(tune.Division * tune.BeatsPerBar * 4 / tune.BeatUnit);
  EXPECT_EQ(end % bar, 0u) << "the tune does not end on a bar line";
  EXPECT_GE(Seconds(tune, end), 30.0);
  EXPECT_TRUE(tune.UnprogrammedChannels.empty()) << "a channel plays before its instrument is chosen";
}

// The suffix is cut to "Menu" or "Game" because GoogleTest does not allow a dot in test names.
INSTANTIATE_TEST_SUITE_P(Data, TuneTest, ::testing::Values("Menu.mid", "Game.mid"),
                         [](const auto& info) { return std::string(info.param).substr(0, 4); });

TEST(Tunes, MatchTuneIsLivelierWithDrums) {
  const Tune menu = Parse(ReadBytes(DataPath("Menu.mid")));
  const Tune match = Parse(ReadBytes(DataPath("Game.mid")));
  ASSERT_EQ(menu.Error, "");
  ASSERT_EQ(match.Error, "");
  ASSERT_FALSE(menu.Tempos.empty());
  ASSERT_FALSE(match.Tempos.empty());
  // Fewer microseconds per quarter means faster; only the earliest tempo of each tune is compared.
  EXPECT_LT(match.Tempos.begin()->second, menu.Tempos.begin()->second) << "the match tune should be the faster";
  EXPECT_TRUE(match.NoteChannels.count(9)) << "no drums on channel 10";
}

// A damaged file must be told apart from a good one.
TEST(Tunes, ParserRejectsDamagedFiles) {
  const std::vector<std::uint8_t> good = ReadBytes(DataPath("Menu.mid"));
  ASSERT_EQ(Parse(good).Error, "");
  // One byte short, the last track's length runs past the file.
  std::vector<std::uint8_t> cut(good.begin(), good.end() - 1);
  EXPECT_NE(Parse(cut).Error, "");
  std::vector<std::uint8_t> longer = good;
  // The extra byte lies beyond the last track's declared length.
  longer.push_back(0);
  EXPECT_NE(Parse(longer).Error, "");
  std::vector<std::uint8_t> header = good;
  // Byte 7 is the low byte of the MThd length, which must be 6.
  header[7] = 7;
  EXPECT_NE(Parse(header).Error, "");
}

}  // namespace
}  // namespace datatest

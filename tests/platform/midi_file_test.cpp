// SPDX-License-Identifier: GPL-2.0-or-later
// The check a tune passes before it may play, and the tune it gives: the events of all tracks
// in time order, at their times in seconds, whatever the file's time division.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/MidiFile.h"
#include "tests/platform/MidiBytes.h"

namespace {

using namespace miditest;

struct MidiCase {
  const char* Name;
  Bytes File;
  std::string Problem;  // empty: fine
};

void PrintTo(const MidiCase& c, std::ostream* os) { *os << c.Name << " (" << c.File.size() << " bytes)"; }

class MidiFileCheck : public ::testing::TestWithParam<MidiCase> {};

TEST_P(MidiFileCheck, NamesWhatIsWrong) { EXPECT_EQ(platform::MidiFileProblem(GetParam().File), GetParam().Problem); }

const Bytes kTune = Join({Header(1), Track(Join({kNote, kEnd}))});

// 2001 notes struck at one instant: no synthesizer plays that in time.
Bytes Crowd(int notes) {
  Bytes events;
  for (int i = 0; i < notes; ++i) events.insert(events.end(), {0x00, 0x90, static_cast<std::uint8_t>(i % 128), 64});
  events.insert(events.end(), {0x60, 0x80, 60, 0});
  return Join({Header(1), Track(Join({events, kEnd}))});
}

INSTANTIATE_TEST_SUITE_P(
    Files, MidiFileCheck,
    ::testing::Values(
        MidiCase{"OneNote", kTune, ""},
        // A conductor track of no length beside a track that plays, a program change (one data
        // byte), a long delta time, a text meta event and a system-exclusive message.
        MidiCase{"TwoTracks",
                 Join({Header(2), Track(Join({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}, kEnd})),
                       Track(Join({{0x00, 0xC0, 5, 0x00, 0xF0, 0x02, 0x7E, 0xF7, 0x00, 0xFF, 0x01, 0x02, 'h', 'i'},
                                   {0x81, 0x80, 0x00, 0x90, 60, 64, 0x00, 0x80, 60, 0},
                                   kEnd}))}),
                 ""},
        MidiCase{"UnknownChunkSkipped", Join({Header(1), Chunk("XFIH", {1, 2, 3}), Track(Join({kNote, kEnd}))}), ""},
        MidiCase{"SmpteTime", Join({Header(1, 0xE728), Track(Join({kNote, kEnd}))}), ""},  // 25 frames, 40 ticks
        MidiCase{"Empty", {}, "empty file"}, MidiCase{"NotMidi", Bytes(40, 'x'), "not a standard MIDI file"},
        MidiCase{"HeaderOnlyPart", Bytes(kTune.begin(), kTune.begin() + 10), "not a standard MIDI file"},
        MidiCase{"NoTimeDivision", Join({Header(1, 0), Track(Join({kNote, kEnd}))}), "not a standard MIDI file"},
        MidiCase{"SmpteUnknownFrameRate", Join({Header(1, 0xE028), Track(Join({kNote, kEnd}))}),
                 "SMPTE time division of an unknown frame rate (32)"},
        MidiCase{"SmpteNoTicks", Join({Header(1, 0xE700), Track(Join({kNote, kEnd}))}),
                 "SMPTE time division of no ticks a frame"},
        MidiCase{"NoTrack", Header(0), "the file holds no track"},
        MidiCase{"TrackCutShort", Bytes(kTune.begin(), kTune.end() - 3), "truncated MIDI file"},
        MidiCase{"TrackMissing", Join({Header(2), Track(Join({kNote, kEnd}))}), "truncated MIDI file"},
        MidiCase{"EventCutShort", Join({Header(1), Track({0x00, 0x90, 60})}), "damaged MIDI track 1"},
        MidiCase{"DataWithoutStatus", Join({Header(1), Track(Join({{0x00, 60, 64}, kEnd}))}), "damaged MIDI track 1"},
        MidiCase{"MetaLongerThanTrack", Join({Header(1), Track({0x00, 0xFF, 0x01, 0x10, 'a'})}),
                 "damaged MIDI track 1"},
        MidiCase{"TempoOfTwoBytes", Join({Header(1), Track(Join({{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}, kNote, kEnd}))}),
                 "damaged MIDI track 1"},
        MidiCase{"DeltaNeverEnds", Join({Header(1), Track({0x80, 0x80, 0x80, 0x80, 0x00})}), "damaged MIDI track 1"},
        // A tune that takes no time would start over without end.
        MidiCase{"NoLength", Join({Header(1), Track(Join({{0x00, 0x90, 60, 64, 0x00, 0x80, 60, 0}, kEnd}))}),
                 "the tune has no length"},
        // A beat of one microsecond: ten beats take no time either.
        MidiCase{"TempoOfNoTime",
                 Join({Header(1),
                       Track(Join({{0x00, 0xFF, 0x51, 0x03, 0, 0, 1, 0x00, 0x90, 60, 64, 0x8A, 0x00, 60, 0}, kEnd}))}),
                 "the tune has no length"},
        MidiCase{"CrowdAtTheLimit", Crowd(1999), ""},
        MidiCase{"Crowd", Crowd(2001), "more than 2000 events within 10 ms at 0.000 s: too many to play"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The times of a tune: tempo changes from any track apply to all; events of one time keep the
// order of their tracks; SMPTE time ignores tempo changes.
TEST(MidiFileTune, EventsInSecondsInTrackOrder) {
  // 96 ticks a quarter; at tick 96 the tempo doubles to 250 000 us a quarter (240 beats a minute).
  const Bytes conductor = Track(Join({{0x60, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}, kEnd}));
  const Bytes notes = Track(
      Join({{0x00, 0xC1, 7, 0x00, 0x90, 60, 64, 0x60, 0x91, 62, 64, 0x60, 0x80, 60, 0}, {0x00, 0x81, 62, 0}, kEnd}));
  platform::Tune tune;
  ASSERT_EQ(platform::ReadTune(Join({Header(2), conductor, notes}), tune), "");
  ASSERT_EQ(tune.Events.size(), 5u);
  const double expected[] = {0, 0, 0.5, 0.75, 0.75};
  const std::uint8_t statuses[] = {0xC1, 0x90, 0x91, 0x80, 0x81};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(tune.Events[i].Seconds, expected[i]) << i;
    EXPECT_EQ(tune.Events[i].Status, statuses[i]) << i;
  }
  EXPECT_DOUBLE_EQ(tune.Length, 0.75);
  // Channel 0 played before any program change; channel 1 had its program first.
  EXPECT_EQ(tune.ChannelsPlayedUnprogrammed, 0x0001);

  // 25 frames of 40 ticks: a tick is a millisecond, and the tempo change counts for nothing.
  ASSERT_EQ(platform::ReadTune(Join({Header(2, 0xE728), conductor, notes}), tune), "");
  EXPECT_DOUBLE_EQ(tune.Events[2].Seconds, 0.096);
  EXPECT_DOUBLE_EQ(tune.Length, 0.192);
}

}  // namespace

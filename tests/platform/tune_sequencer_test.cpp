// SPDX-License-Identifier: GPL-2.0-or-later
// The sequencer of the Windows music player, against a sink that keeps what it is sent: the tune's
// messages at their times, its loop, the volume on the channel volume, music off and on again.
#include "platform/TuneSequencer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using platform::Tune;
using platform::TuneEvent;
using platform::TuneSequencer;

constexpr std::uint32_t Msg(std::uint8_t status, std::uint8_t a, std::uint8_t b = 0) {
  return status | static_cast<std::uint32_t>(a) << 8 | static_cast<std::uint32_t>(b) << 16;
}

// Channel 0: instrument 5 and volume 80 at the start, a note from 0.5 s to 1 s; two seconds long.
std::shared_ptr<const Tune> OneNote() {
  auto tune = std::make_shared<Tune>();
  tune->Events = {{0.0, 0xC0, 5, 0}, {0.0, 0xB0, 7, 80}, {0.5, 0x90, 60, 100}, {1.0, 0x80, 60, 0}};
  tune->Length = 2.0;
  return tune;
}

struct Recorder {
  std::vector<std::uint32_t> Sent;
  TuneSequencer Sequencer{[this](std::uint32_t m) { Sent.push_back(m); }};

  // What was sent since the last call: the tune's own messages and the channel volumes of
  // channel 0, not the resets of the other channels.
  std::vector<std::uint32_t> Take() {
    std::vector<std::uint32_t> kept;
    for (std::uint32_t m : Sent) {
      const std::uint8_t status = m & 0xFF, controller = m >> 8 & 0xFF;
      if ((status & 0x0F) != 0) continue;
      if (status == 0xB0 && controller != 7 && controller != 123) continue;
      kept.push_back(m);
    }
    Sent.clear();
    return kept;
  }
};

TEST(TuneSequencer, PlaysAtTheTimesAndStartsOverAtTheEnd) {
  Recorder r;
  r.Sequencer.SetVolume(50);
  r.Take();
  r.Sequencer.Start(OneNote(), 10.0);
  EXPECT_EQ(r.Take(), (std::vector<std::uint32_t>{Msg(0xB0, 123), Msg(0xB0, 7, 50)}));
  EXPECT_DOUBLE_EQ(r.Sequencer.Advance(10.0), 10.5);
  EXPECT_EQ(r.Take(), (std::vector<std::uint32_t>{Msg(0xC0, 5), Msg(0xB0, 7, 40)}));  // 80 at half volume
  EXPECT_DOUBLE_EQ(r.Sequencer.Advance(10.4), 10.5);
  EXPECT_TRUE(r.Take().empty());
  EXPECT_FALSE(r.Sequencer.Sounded());
  EXPECT_DOUBLE_EQ(r.Sequencer.Advance(10.6), 11.0);
  EXPECT_EQ(r.Take(), (std::vector<std::uint32_t>{Msg(0x90, 60, 100)}));
  EXPECT_TRUE(r.Sequencer.Sounded());
  // Past the end: the note's end, then the channels reset and the start again.
  EXPECT_DOUBLE_EQ(r.Sequencer.Advance(12.1), 12.5);
  EXPECT_EQ(r.Take(), (std::vector<std::uint32_t>{Msg(0x80, 60), Msg(0xB0, 123), Msg(0xB0, 7, 50), Msg(0xC0, 5),
                                                  Msg(0xB0, 7, 40)}));
  // A caller that slept through many rounds hears the current one, not all it missed.
  EXPECT_DOUBLE_EQ(r.Sequencer.Advance(100.0 + 12.2), 112.5);
  int notes = 0;
  for (std::uint32_t m : r.Take()) notes += (m & 0xF0) == 0x90;
  EXPECT_EQ(notes, 1);
}

TEST(TuneSequencer, VolumeAppliesAtOnceToWhatTheTuneSet) {
  Recorder r;
  r.Sequencer.Start(OneNote(), 0.0);
  r.Sequencer.Advance(0.0);
  r.Take();
  r.Sequencer.SetVolume(25);
  EXPECT_EQ(r.Take(), (std::vector<std::uint32_t>{Msg(0xB0, 7, 20)}));  // the tune's 80, a quarter
  r.Sequencer.SetVolume(-3);
  EXPECT_EQ(r.Take(), (std::vector<std::uint32_t>{Msg(0xB0, 7, 0)}));
  r.Sequencer.SetVolume(400);
  EXPECT_EQ(r.Take(), (std::vector<std::uint32_t>{Msg(0xB0, 7, 80)}));
}

TEST(TuneSequencer, OffKeepsThePlaceAndOnPlaysOnFromIt) {
  Recorder r;
  r.Sequencer.Start(OneNote(), 0.0);
  r.Sequencer.Advance(0.6);  // the note sounds
  r.Take();
  r.Sequencer.SetOn(false, 0.7);
  EXPECT_EQ(r.Take(), (std::vector<std::uint32_t>{Msg(0xB0, 123)}));
  EXPECT_LT(r.Sequencer.Advance(5.0), 0);  // nothing plays, nothing is due
  EXPECT_TRUE(r.Take().empty());
  // On at 10 s: the instrument and volume again, not the note begun before the place; its end
  // 0.3 s on.
  r.Sequencer.SetOn(true, 10.0);
  EXPECT_EQ(r.Take(), (std::vector<std::uint32_t>{Msg(0xB0, 123), Msg(0xB0, 7, 100), Msg(0xC0, 5), Msg(0xB0, 7, 80)}));
  EXPECT_NEAR(r.Sequencer.Advance(10.0), 10.3, 1e-9);
  EXPECT_TRUE(r.Take().empty());
  r.Sequencer.Advance(10.31);
  EXPECT_EQ(r.Take(), (std::vector<std::uint32_t>{Msg(0x80, 60)}));
}

TEST(TuneSequencer, ATuneStartedWhileOffWaitsSilentForOnFromItsStart) {
  Recorder r;
  r.Sequencer.SetOn(false, 0.0);
  r.Sequencer.Start(OneNote(), 1.0);
  EXPECT_LT(r.Sequencer.Advance(3.0), 0);
  r.Take();
  r.Sequencer.SetOn(true, 4.0);
  r.Take();
  EXPECT_DOUBLE_EQ(r.Sequencer.Advance(4.0), 4.5);
  EXPECT_EQ(r.Take(), (std::vector<std::uint32_t>{Msg(0xC0, 5), Msg(0xB0, 7, 80)}));
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/TuneSequencer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Sends a tune's events to sink_ as packed MIDI messages when their time comes. Start sets the
// clock's zero point, and Advance then plays what is due and returns the time at which it wants to
// be called next, or -1 when there is nothing to play. The tune's own channel volumes are kept
// apart from the player's volume, so either can change without losing the other.
constexpr std::uint8_t kController = 0xB0;
constexpr std::uint8_t kChannelVolume = 7;
constexpr std::uint8_t kAllSoundOff = 120;
constexpr std::uint8_t kResetControllers = 121;
constexpr std::uint8_t kAllNotesOff = 123;
constexpr int kDefaultChannelVolume = 100;  // General MIDI's, until the tune sets its own

}  // namespace

void TuneSequencer::Send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  // Status goes in the lowest byte: 0xB0, 7, 50 becomes 0x003207B0.
  sink_(static_cast<std::uint32_t>(status) | static_cast<std::uint32_t>(data1) << 8 |
        static_cast<std::uint32_t>(data2) << 16);
}

void TuneSequencer::SendScaledVolume(int channel) {
  // Adding 50 rounds to nearest: 127 at volume 50 gives 6400 / 100 = 64, not 63.
  const int scaled = (tuneVolume_[static_cast<std::size_t>(channel)] * volume_ + 50) / 100;
  Send(static_cast<std::uint8_t>(kController | channel), kChannelVolume, static_cast<std::uint8_t>(scaled));
}

void TuneSequencer::Silence() {
  for (int channel = 0; channel < 16; ++channel) {
    Send(static_cast<std::uint8_t>(kController | channel), kAllSoundOff, 0);
    Send(static_cast<std::uint8_t>(kController | channel), kAllNotesOff, 0);
  }
}

void TuneSequencer::ResetChannels() {
  Silence();
  tuneVolume_.fill(kDefaultChannelVolume);
  for (int channel = 0; channel < 16; ++channel) {
    Send(static_cast<std::uint8_t>(kController | channel), kResetControllers, 0);
    SendScaledVolume(channel);
  }
}

void TuneSequencer::Play(const TuneEvent& event, bool notes) {
  const int kind = event.Status & 0xF0, channel = event.Status & 0x0F;
  if (kind == kController && event.Data1 == kChannelVolume) {
    tuneVolume_[static_cast<std::size_t>(channel)] = event.Data2;
    SendScaledVolume(channel);
    return;
  }
  if (!notes && (kind == 0x80 || kind == 0x90 || kind == 0xA0)) return;
  const bool oneByte = kind == 0xC0 || kind == 0xD0;
  Send(event.Status, event.Data1, oneByte ? 0 : event.Data2);
  // A note-on with velocity 0 is a note-off in MIDI, so it does not count as sound.
  if (kind == 0x90 && event.Data2 > 0) sounded_ = true;
}

void TuneSequencer::Start(std::shared_ptr<const Tune> tune, double now) {
  tune_ = std::move(tune);
  next_ = 0;
  place_ = 0;
  start_ = now;
  ResetChannels();
  silenced_ = !on_;
}

void TuneSequencer::SetVolume(int volume) {
  volume_ = std::clamp(volume, 0, 100);
  for (int channel = 0; channel < 16; ++channel) SendScaledVolume(channel);
}

void TuneSequencer::SetOn(bool on, double now) {
  if (on == on_) return;
  on_ = on;
  if (!tune_) {
    silenced_ = !on;
    return;
  }
  if (!on) {
    if (!silenced_) place_ = now - start_;
    Silence();
    silenced_ = true;
    return;
  }
  // On again: everything but the notes up to the place, then on from it.
  ResetChannels();
  // Programs, controllers and volumes are replayed from the first event, as ResetChannels cleared
  // them. An event exactly at place_ is left for Advance, which plays it with its note.
  next_ = 0;
  while (next_ < tune_->Events.size() && tune_->Events[next_].Seconds < place_) Play(tune_->Events[next_++], false);
  // Stopped 30 seconds in and resumed at 100, the tune gets start_ 70, so Advance goes on from 30.
  start_ = now - place_;
  silenced_ = false;
}

double TuneSequencer::Advance(double now) {
  if (!tune_ || silenced_) return -1;
  for (;;) {
    const double at = now - start_;
    while (next_ < tune_->Events.size() && tune_->Events[next_].Seconds <= at) Play(tune_->Events[next_++], true);
    if (next_ < tune_->Events.size()) return start_ + tune_->Events[next_].Seconds;
    // The silence after the last event is part of the round. Once past it, with a length of 60 and
    // at 200, start_ moves on by 180 and the loop goes on from 20.
    if (at < tune_->Length) return start_ + tune_->Length;
    // The end: it starts over, as from the start (the length is never 0: ReadTune refuses that);
    // rounds the caller slept through are not played.
    start_ += std::max(1.0, std::floor(at / tune_->Length)) * tune_->Length;
    next_ = 0;
    ResetChannels();
  }
}

}  // namespace platform

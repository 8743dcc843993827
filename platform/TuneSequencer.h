// SPDX-License-Identifier: GPL-2.0-or-later
// A tune played as MIDI messages at their times, for a player that has a synthesizer of its own to
// send them to (Windows' MIDI mapper): it loops, scales each channel's volume controller (7) by the
// player's volume, and silences the channels for music off, keeping the place. The caller owns the
// clock: it says what time it is, and is told when the next message falls due.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/MidiFile.h"

namespace platform {

class TuneSequencer {
 public:
  // A short MIDI message: the status byte, then the data bytes, in the low bytes upward.
  using Sink = std::function<void(std::uint32_t message)>;
  explicit TuneSequencer(Sink sink) : sink_(std::move(sink)) { tuneVolume_.fill(100); }

  // Starts `tune` from its beginning at `now` (seconds of the caller's clock), the channels reset.
  void Start(std::shared_ptr<const Tune> tune, double now);
  // 0 to 100 (clamped); applies at once, to the notes sounding too.
  void SetVolume(int volume);
  // Off silences every channel and keeps the place; on again sends the programs, controllers and
  // bends of the tune up to that place and plays on from it.
  void SetOn(bool on, double now);
  // Sends every message due by `now` (and starts the tune over at its end). Returns when the next
  // falls due, or a negative number when nothing plays (no tune, or music off).
  double Advance(double now);
  // Stops every note; the tune stays where it is.
  void Silence();

  // Whether a note has been sent since the start.
  bool Sounded() const { return sounded_; }

 private:
  void Send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
  void SendScaledVolume(int channel);
  void ResetChannels();
  void Play(const TuneEvent& event, bool notes);

  Sink sink_;
  std::shared_ptr<const Tune> tune_;
  std::size_t next_ = 0;  // the tune's next event
  double start_ = 0;      // the caller's time of the tune's time 0
  double place_ = 0;      // where music off stopped it, seconds into the tune
  bool on_ = true;
  bool silenced_ = false;  // off, with the place kept
  int volume_ = 100;
  std::array<int, 16> tuneVolume_{};  // each channel's volume as the tune last set it
  bool sounded_ = false;
};

}  // namespace platform

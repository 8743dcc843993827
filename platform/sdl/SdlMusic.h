// SPDX-License-Identifier: GPL-2.0-or-later
// The music player: the game's MIDI tunes through FluidSynth, recorded once into the user's cache
// folder and streamed from there, played on an SDL audio device. On Windows the tunes go to the
// system's synthesizer instead (MidiOutMusic.cpp).
#pragma once

#include <memory>
#include <string>

#include "platform/Services.h"

namespace platform {

class SdlMusic : public MusicPlayer {
 public:
  SdlMusic();
  ~SdlMusic() override;

  // True when an audio device opens and a General MIDI soundfont is there. Without either the game
  // runs silent and the player is never touched again. The recordings are found (or the
  // synthesizer and the soundfont loaded) meanwhile on a thread of their own, so the answer does
  // not wait for them.
  bool CanPlayMusic() override;
  // Reads and checks the file (its name matched without regard to letter case). A missing,
  // unreadable or broken tune is a DataFile failure naming the path.
  void SetMusicFile(const std::string& path) override;
  void PlayMusic() override;  // loops until another tune replaces it
  void SetMusicVolume(int volume) override;
  void SetMusicOn(bool on) override;

  // For tests: true once the audio device has played a tune's sound (from its recording or the
  // synthesizer), false while it has only been silent.
  bool HasSounded() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

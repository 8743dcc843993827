// The music player: the game's MIDI tunes through FluidSynth, played on an SDL audio device.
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
  // runs silent and the player is never touched again. The synthesizer and the soundfont load
  // meanwhile on a thread of their own, so the answer does not wait for them.
  bool CanPlayMusic() override;
  // Reads and checks the file (its name matched without regard to letter case). A missing,
  // unreadable or broken tune is a DataFile failure naming the path.
  void SetMusicFile(const std::string& path) override;
  void PlayMusic() override;  // loops until another tune replaces it
  void SetMusicVolume(int volume) override;
  void SetMusicOn(bool on) override;

  // For tests: true once the audio device has rendered a tune's sound (the synthesizer loaded and a
  // tune started), false while it has only been silent.
  bool HasSounded() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

// The music player on SDL2_mixer: MIDI through FluidSynth with a General MIDI soundfont.
#pragma once

#include <memory>
#include <string>

#include "platform/Services.h"

namespace platform {

class SdlMusic : public MusicPlayer {
 public:
  SdlMusic();
  ~SdlMusic() override;

  // True only when audio opens and a MIDI tune can be played. Without an audio device or a
  // soundfont the game runs silent and the player is never touched again.
  bool CanPlayMusic() override;
  void SetMusicFile(const std::string& path) override;
  void PlayMusic() override;  // loops until another tune replaces it

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

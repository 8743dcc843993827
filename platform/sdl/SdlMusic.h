// The music player on SDL2_mixer: MIDI through FluidSynth with a General MIDI soundfont.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace platform {

// What keeps `bytes` from being a tune to loop: not a standard MIDI file, cut short, damaged, or
// of no length at all (which the mixer would restart without end). Empty when it is fine.
std::string MidiFileProblem(const std::vector<std::uint8_t>& bytes);

class SdlMusic : public MusicPlayer {
 public:
  SdlMusic();
  ~SdlMusic() override;

  // True only when audio opens and a MIDI tune can be played. Without an audio device or a
  // soundfont the game runs silent and the player is never touched again.
  bool CanPlayMusic() override;
  // Loads the file (its name matched without regard to letter case). A missing, unreadable or
  // broken tune is a DataFile failure naming the path.
  void SetMusicFile(const std::string& path) override;
  void PlayMusic() override;  // loops until another tune replaces it
  void SetMusicVolume(int volume) override;
  void SetMusicOn(bool on) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform

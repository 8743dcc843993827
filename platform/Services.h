// SPDX-License-Identifier: GPL-2.0-or-later
// What a backend provides beyond the forms themselves: modal dialogs, random numbers, the music
// player and ending the program. The SDL2 backend gives the real ones; the headless backend
// gives scripted ones for tests and the runner.
#pragma once

#include <string>

#include "platform/Form.h"

namespace platform {

// The music player. The game drives it through its first three members; the player's settings
// (volume, music on or off) may be changed at any time, on the menu or during a match.
class MusicPlayer {
 public:
  virtual ~MusicPlayer() = default;
  // True when audio opens and MIDI can be played. Asked once, at start-up.
  virtual bool CanPlayMusic() = 0;
  // The file named becomes the current file, in place of the one before.
  virtual void SetMusicFile(const std::string& path) = 0;
  // Starts the current file; it loops until another replaces it.
  virtual void PlayMusic() = 0;

  // How loud the music plays, 0 (silent) to 100 (as loud as it goes, the loudness before any
  // call); a value outside is taken as the nearer end. Applies at once, also to the tune playing.
  virtual void SetMusicVolume(int volume) = 0;
  // Music off makes the player silent at once; the game goes on naming and starting tunes as
  // before, and each becomes the current one. Music on again plays the current tune from where it
  // was silenced, or from its start when another was started meanwhile. On before any call.
  virtual void SetMusicOn(bool on) = 0;
};

class Services {
 public:
  virtual ~Services() = default;

  // Shows the dialog centred over its owner and returns when the dialog has closed itself (its
  // button called Close()). The owner gets no mouse or key events meanwhile, and no Timer event
  // is delivered.
  virtual void ShowModal(Form& dialog, Form& owner) = 0;

  // The next value of the one pseudo-random sequence, a 32-bit float in [0, 1). Never seeded by
  // the game.
  virtual float RandomUnit() = 0;

  virtual MusicPlayer& Music() = 0;

  // Every window closes at once and no further event runs once the current handler returns.
  virtual void EndProgram() = 0;
};

}  // namespace platform

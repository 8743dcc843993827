// SPDX-License-Identifier: GPL-2.0-or-later
// The headless backend: no window, no audio. Modal dialogs, random numbers, music and the end of
// the program are handed to whoever drives the game (a test or the scripted runner).
#pragma once

#include <functional>
#include <string>

#include "platform/Random.h"
#include "platform/Services.h"

namespace platform {

class HeadlessMusic : public MusicPlayer {
 public:
  bool Available = true;                                // what CanPlayMusic answers
  std::function<void(const std::string& path)> OnPlay;  // called by PlayMusic with the current file

  bool CanPlayMusic() override { return Available; }
  void SetMusicFile(const std::string& path) override { file_ = path; }
  void PlayMusic() override;
  // Recorded only: a headless run plays nothing, and the runner's transcript does not show them.
  void SetMusicVolume(int volume) override;
  void SetMusicOn(bool on) override { on_ = on; }

  const std::string& MusicFile() const { return file_; }
  int MusicVolume() const { return volume_; }  // 0 to 100, as the player holds it
  bool MusicOn() const { return on_; }

 private:
  std::string file_;
  int volume_ = 100;
  bool on_ = true;
};

class HeadlessServices : public Services {
 public:
  // Called by ShowModal with the dialog; it must close the dialog (press its button). Without it
  // the dialog's default button is pressed at once.
  std::function<void(Form& dialog)> OnShowModal;
  // Where RandomUnit() draws from; without it, the standard unseeded generator.
  std::function<float()> RandomSource;
  std::function<void()> OnEndProgram;

  void ShowModal(Form& dialog, Form& owner) override;
  float RandomUnit() override;
  MusicPlayer& Music() override { return music_; }
  HeadlessMusic& HeadlessMusicPlayer() { return music_; }
  void EndProgram() override;
  bool Ended() const { return ended_; }

 private:
  HeadlessMusic music_;
  UnitRandom random_;
  bool ended_ = false;
};

}  // namespace platform

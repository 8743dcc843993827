// SPDX-License-Identifier: GPL-2.0-or-later
// The real backend on SDL2: the main window and its dialogs, the paced timer, keys by position,
// modal loops, the message box of the error report, and the music player.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Random.h"
#include "platform/Services.h"

namespace platform {

class SdlApplication : public Services {
 public:
  // Opens SDL's video. No display: a Display failure with a clear reason. Installs the sink of the
  // error report, which shows its window while the application lives.
  SdlApplication();
  ~SdlApplication() override;

  // Runs the main form: its Load event first, then the window shows centred on the screen and
  // events are delivered until EndProgram or the close box. Returns the exit status (0).
  int Run(Form& mainForm);

  // The keys of the main window's keyboard pass through `translate` before its key handlers see
  // them (the players' keys as the settings bind them); 0 drops the key. Dialogs take keys as
  // they come.
  void SetKeyTranslation(std::function<std::int16_t(std::int16_t)> translate);

  // How the main window shows its 640 x 480 picture: each pixel Scale times each way, crisp
  // (nearest neighbour), in a window that many times the size, with its dialogs scaled alike; or
  // in full screen at the largest whole scale that fits, centred on black. Scales are in the
  // screen's own pixels. Set before Run; F11 and Alt+Enter switch full screen on and off.
  struct WindowOptions {
    int Scale = 1;
    bool FullScreen = false;
  };
  void SetWindowOptions(const WindowOptions& options);
  bool FullScreen() const;
  // Called when the player switches full screen, with the new state (to keep it in the settings).
  void SetFullScreenObserver(std::function<void(bool fullScreen)> observer);

  // Called when the connection to the display is lost (the X server killed), after which the
  // program ends with status 1: what must not be lost is kept there, without the display.
  // Signals that ask the program to end (platform/EndSignals.h) end Run as the close box does.
  void SetDisplayLostObserver(std::function<void()> observer);

  void ShowModal(Form& dialog, Form& owner) override;
  // The error report's window, modal over whatever window of the game is still open (none once
  // Run has returned), shown even when the program is ending. A Display failure if it cannot open.
  void ShowReport(Form& report);
  float RandomUnit() override { return random_.Next(); }
  MusicPlayer& Music() override;
  void EndProgram() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  UnitRandom random_;
};

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
// What the parts of the SDL application share: the windows shown (SdlWindow.cpp opens, lays out,
// presents them and switches full screen) and the loops that run them (SdlLoop.cpp).
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Form.h"
#include "platform/TickPacer.h"
#include "platform/sdl/SdlApplication.h"
#include "platform/sdl/SdlGamepads.h"
#include "platform/sdl/SdlMusic.h"
#include "platform/sdl/SdlWindowSurface.h"

namespace platform {

// A form shown in an SDL window.
struct ShownWindow {
  Form* Owner = nullptr;  // the form this window shows
  SDL_Window* Window = nullptr;
  Uint32 Id = 0;
  bool Presented = false;            // the window surface holds the form's composed picture
  int Scale = 1, Left = 0, Top = 0;  // where the picture lies on the window, at what scale
  bool FullScreen = false;
  SDL_Rect Windowed{};      // where the window was before it went full screen by itself
  WindowSurface Surface;    // how the picture goes onto the window's surface
  std::vector<Rect> Areas;  // what changed in the last present (kept for its storage)

  ShownWindow() = default;
  ShownWindow(const ShownWindow&) = delete;
  ShownWindow& operator=(const ShownWindow&) = delete;
  ~ShownWindow() {
    if (Owner != nullptr) Owner->ReturnPixels();  // the surface goes with the window
    Surface.Release();
    if (Window != nullptr) SDL_DestroyWindow(Window);
  }
};

struct SdlApplication::Impl {
  std::unique_ptr<SdlMusic> Music;
  std::unique_ptr<SdlGamepads> Pads;
  Uint64 CounterBase = 0;
  Uint64 CounterFrequency = 1;

  Form* MainForm = nullptr;
  std::vector<ShownWindow*> Windows;  // the main window first, the open dialogs above it in order
  TickPacer Pacer;
  bool TimerRunning = false;
  std::int32_t PacedInterval = 0;
  bool InTimer = false;
  bool Ending = false;
  std::int64_t LastPump = 0;                               // when SDL last read the window system for events
  std::function<std::int16_t(std::int16_t)> TranslateKey;  // for the main window's keys
  struct NoteClock {                                       // one of the main form's note timers, as last seen
    std::uint64_t Starts = 0;
    std::int64_t Deadline = 0;
  };
  std::array<NoteClock, 2> NoteClocks;  // in the order of Form::NoteTimers

  // Microseconds of the performance counter since start-up.
  std::int64_t Now() const {
    const Uint64 ticks = SDL_GetPerformanceCounter() - CounterBase;
    return static_cast<std::int64_t>((ticks / CounterFrequency) * 1000000 +
                                     (ticks % CounterFrequency) * 1000000 / CounterFrequency);
  }

  std::unique_ptr<ShownWindow> OpenWindow(Form& form, int x, int y, Uint32 flags, int scale);
  SdlApplication::WindowOptions Options;
  std::function<void(bool)> FullScreenObserver;
  void Lay(ShownWindow& window);
  bool SetFullScreen(ShownWindow& window, bool on);
  void SwitchFullScreen();
  ShownWindow* Find(Uint32 id) const;
  ShownWindow* Find(const Form& form) const;
  ShownWindow& Active() const { return *Windows.back(); }

  void Present(ShownWindow& window, bool whole);
  void PresentChanged();
  void RunDialog(Form& dialog);
  void SetIcon(ShownWindow& window);
  // A main window too large for the screen's usable area: the largest scale that fits, first
  // without the window's frame (before it opens), then with it (once it shows and the frame is
  // known), with one line saying so. Options.Scale becomes that scale; the settings are not told.
  void FitScale(const Form& form);
  void FitFramedWindow(ShownWindow& main);
  int WantedScale = 1;

  void MainLoop();  // until the program ends
  void FireTimer();
  void TrackNotes();
  int NoteWaitMs();
  bool FireNote();
  bool WaitEvent(SDL_Event& event, int timeoutMs);
  void HandlePending();
  void Housekeep();
  void Handle(const SDL_Event& event);
  void HandleWindowEvent(ShownWindow& window, const SDL_WindowEvent& event);
  void HandleKey(ShownWindow& window, const SDL_KeyboardEvent& event);
};

}  // namespace platform

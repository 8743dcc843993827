// SPDX-License-Identifier: GPL-2.0-or-later
// The game on SDL2: its video opened, or the reason there is no display; the error report's window
// installed; the settings of the windows. SdlWindow.cpp shows the windows, SdlLoop.cpp runs them.

#include "platform/sdl/SdlApplication.h"

#define SDL_MAIN_HANDLED  // the programs have main() of their own
#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifndef _WIN32
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "platform/EndSignals.h"
#include "platform/Failure.h"
#include "platform/Text.h"
#include "platform/sdl/SdlApplicationImpl.h"
#include "platform/sdl/SdlErrorReport.h"

namespace platform {

namespace {

#ifndef _WIN32
XErrorHandler previousXErrorHandler = nullptr;

// SDL wakes its own wait for events by sending an event to the newest window over a second X
// connection. When that window is destroyed before the server has read the event (a dialog
// closed by the very key that woke the wait, the main window as the program ends), the server
// answers BadWindow, and Xlib's default handler would end the program with status 1. Nothing is
// lost: the wait has woken all the same. Every other error goes to the handler that was there.
int FilterXError(Display* display, XErrorEvent* error) {
  if (error->request_code == X_SendEvent && error->error_code == BadWindow) return 0;
  return previousXErrorHandler != nullptr ? previousXErrorHandler(display, error) : 0;
}
#endif

// Called when the X connection is lost (the server killed or gone): the program ends there, as
// Xlib's own handler ends it, but what must not be lost is kept first.
std::function<void()> displayLostObserver;
#ifndef _WIN32
int LoseXServer(Display* display) {
  SetMessageBoxSink(nullptr);  // no window can show any more
  if (auto observer = std::exchange(displayLostObserver, nullptr)) {
    try {
      observer();
    } catch (...) {
      ReportFailure(FailureFrom(std::current_exception(), "keeping the match as the display went"));
    }
  }
  const char* name = display != nullptr ? DisplayString(display) : nullptr;
  Warn("the X server \"" + std::string(name != nullptr ? name : "") + "\"", "the connection was lost; the game ends");
  std::exit(1);
}
#endif

[[noreturn]] void NoDisplay(const std::string& why) {
  Fail(FailureKind::Display, "display",
#ifdef _WIN32
       "no display available: " + why + "; run it on the desktop");
#else
       "no display available: " + why + "; set DISPLAY or run under a desktop session");
#endif
}

// Whether the SDL_VIDEODRIVER variable (a name or a comma-separated list) names `driver`.
bool DriverRequested(const char* driver) {
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (requested == nullptr) return false;
  std::string list = requested;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string name = list.substr(start, end - start);
    if (!name.empty() && SDL_strcasecmp(name.c_str(), driver) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Drivers that open no window anyone can see.
bool IsInvisibleDriver(const char* driver) {
  return SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0 ||
         SDL_strcasecmp(driver, "evdev") == 0;
}

}  // namespace

SdlApplication::SdlApplication() : impl_(std::make_unique<Impl>()) {
#ifdef __GLIBC__
  // The largest blocks the game holds are the pictures of a screen and their decoding, which come
  // and go with the screens. glibc would raise its threshold for taking a block straight from the
  // system to the largest such block given back, and the one for handing the heap's free top back
  // to twice that: after the first background is let go, the next ones would be decoded in the
  // heap and half a megabyte of it stay in memory, freed but never returned. Its starting value,
  // fixed, keeps every large block a mapping of its own, returned as soon as it is let go.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  // The window surface must not go through a software-rendered OpenGL texture: painting that way
  // costs several times as much for every frame.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "Tamblix");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");  // the click that activates the window counts
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Before SDL_Init: SDL chains its own X error handler to this one and puts this one back when
  // it closes its connections, which is where a late BadWindow is read.
#ifdef _WIN32
  SDL_SetMainReady();
#else
  if (previousXErrorHandler == nullptr) previousXErrorHandler = XSetErrorHandler(FilterXError);
#endif

  // The game reads keys by their position and never text, so the input method need not read the
  // locale's table of compose sequences (thousands of lines) at start-up; a table the user names
  // is still read.
#ifndef _WIN32
  setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
  // The fonts are set up meanwhile: the display takes longer to open than they do.
  std::jthread fonts(PrepareText);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    const std::string why = SdlError();
    SDL_Quit();
    NoDisplay(why);
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) {
    SDL_Quit();
    NoDisplay("no video driver started");
  }
  // With no display SDL can settle on a driver that shows nothing; that is only wanted when asked
  // for by name (tests).
  const bool invisible = IsInvisibleDriver(driver);
  if (invisible && !DriverRequested(driver)) {
    SDL_Quit();
    const char* display = std::getenv("DISPLAY");
    NoDisplay(display != nullptr && *display != '\0' ? "the X display \"" + std::string(display) + "\" cannot be opened"
                                                     : std::string("DISPLAY is not set"));
  }
  SDL_StopTextInput();  // the game reads keys; text only in a dialog with a text field (ShowModal)
  // After SDL_Init, which sets up its own for SIGINT and SIGTERM and its X handlers.
  CatchEndSignals();
#ifndef _WIN32
  XSetIOErrorHandler(LoseXServer);
#endif

  impl_->CounterBase = SDL_GetPerformanceCounter();
  impl_->CounterFrequency = std::max<Uint64>(SDL_GetPerformanceFrequency(), 1);
  impl_->Music = std::make_unique<SdlMusic>();
  impl_->Pads = std::make_unique<SdlGamepads>();

  if (!invisible) {
    SetMessageBoxSink([this](const std::string& title, const std::string& text) {
      ShowErrorReport(title, text, {[this](Form& report) { ShowReport(report); }, ShowSdlMessageBox});
    });
  }
}

SdlApplication::~SdlApplication() {
  SetMessageBoxSink(nullptr);  // from here on a failure is reported on stderr only
  impl_->Music.reset();        // the audio goes before the video
  impl_->Pads.reset();
  SDL_Quit();
}

MusicPlayer& SdlApplication::Music() { return *impl_->Music; }

void SdlApplication::SetWindowOptions(const WindowOptions& options) {
  impl_->Options = options;
  impl_->Options.Scale = std::max(1, options.Scale);
}

bool SdlApplication::FullScreen() const { return impl_->Options.FullScreen; }

void SdlApplication::SetFullScreenObserver(std::function<void(bool)> observer) {
  impl_->FullScreenObserver = std::move(observer);
}

void SdlApplication::EndProgram() { impl_->Ending = true; }

void SdlApplication::SetDisplayLostObserver(std::function<void()> observer) {
  displayLostObserver = std::move(observer);
}

void SdlApplication::SetKeyTranslation(std::function<std::int16_t(std::int16_t)> translate) {
  impl_->TranslateKey = std::move(translate);
}

}  // namespace platform

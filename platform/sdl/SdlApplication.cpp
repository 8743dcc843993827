// The game's window on SDL2.
//
// Each form is shown in an SDL window painted through the window surface: the form keeps its
// composed picture of 0x00RRGGBB pixels up to date area by area, and only the areas that changed
// are sent to the screen; the whole picture goes again when the window is uncovered. At scale 1
// on a 24-bit screen the picture is composed in the memory it is shown from, which keeps it from
// one present to the next, so the window holds one picture and nothing is copied: a picture shared
// with a local X server (SdlWindowSurface), else SDL's surface; scaled, or in another pixel format,
// the form composes in memory of its own and the areas are copied into SDL's surface.
//
// One thread runs everything. The main loop sleeps to just before the next Timer1 deadline, takes
// the input that came meanwhile, and sleeps the rest; the deadlines are fixed (TickPacer), so the
// ticks do not drift. While the form says its ticks would do nothing (Timer::Idle), the loop sleeps
// until an event comes. A modal dialog runs a loop of its own that takes input only for the dialog,
// repaints the other windows when they are uncovered, and delivers no Timer events.

#include "platform/sdl/SdlApplication.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/Failure.h"
#include "platform/Text.h"
#include "platform/TickPacer.h"
#include "platform/sdl/SdlErrorReport.h"
#include "platform/sdl/SdlGamepads.h"
#include "platform/sdl/SdlKeys.h"
#include "platform/sdl/SdlMusic.h"
#include "platform/sdl/SdlWindowSurface.h"
#include "platform/sdl/XInputBound.h"

namespace platform {

namespace {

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

[[noreturn]] void NoDisplay(const std::string& why) {
  Fail(FailureKind::Display, "display",
       "no display available: " + why + "; set DISPLAY or run under a desktop session");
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

// The window an input or window event belongs to; 0 for events of no window.
Uint32 EventWindowId(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_TEXTEDITING: return event.edit.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    default: return 0;
  }
}

// The button that holds the keyboard focus in a dialog: its default button, or else the first
// visible button it has.
Button* FocusButton(Form& form) {
  if (const Button* button = form.DefaultButton()) return const_cast<Button*>(button);
  for (const auto& widget : form.Widgets())
    if (auto* button = dynamic_cast<Button*>(widget.get()); button != nullptr && button->Visible) return button;
  return nullptr;
}

// Where a window of the size goes: centred on the screen (or at x, y), but never with its top-left
// corner off the screen, so that on a screen smaller than the window its title and its top-left
// part stay in reach.
void PlaceOnScreen(int& x, int& y, int width, int height) {
  SDL_Rect screen{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &screen) != 0 && SDL_GetDisplayBounds(0, &screen) != 0) return;
  if (x == SDL_WINDOWPOS_CENTERED) x = screen.x + (screen.w - width) / 2;
  if (y == SDL_WINDOWPOS_CENTERED) y = screen.y + (screen.h - height) / 2;
  x = std::max(x, screen.x);
  y = std::max(y, screen.y);
}

}  // namespace

// A form shown in an SDL window.
struct ShownWindow {
  Form* Owner = nullptr;  // the form this window shows
  SDL_Window* Window = nullptr;
  Uint32 Id = 0;
  bool Presented = false;            // the window surface holds the form's composed picture
  int Scale = 1, Left = 0, Top = 0;  // where the picture lies on the window, at what scale
  bool FullScreen = false;
  SDL_Rect Windowed{};          // where the window was before it went full screen by itself
  WindowSurface Surface;        // how the picture goes onto the window's surface
  std::vector<Rect> Areas;      // what changed in the last present (kept for its storage)
  Widget* MouseDown = nullptr;  // where the left button went down
  Button* SpaceDown = nullptr;  // the button that Space holds down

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

  void FireTimer();
  bool WaitEvent(SDL_Event& event, int timeoutMs);
  void HandlePending();
  void Housekeep();
  void Handle(const SDL_Event& event);
  void HandleWindowEvent(ShownWindow& window, const SDL_WindowEvent& event);
  void HandleKey(ShownWindow& window, const SDL_KeyboardEvent& event);
  void HandleMouse(ShownWindow& window, const SDL_Event& event);
  void DismissDialog(ShownWindow& window);
};

std::unique_ptr<ShownWindow> SdlApplication::Impl::OpenWindow(Form& form, int x, int y, Uint32 flags, int scale) {
  const int width = form.ClientWidth * scale, height = form.ClientHeight * scale;
  PlaceOnScreen(x, y, width, height);
  const auto create = [&] {
    SDL_Window* window = SDL_CreateWindow(form.Caption.c_str(), x, y, width, height, flags | SDL_WINDOW_HIDDEN);
    if (window == nullptr)
      Fail(FailureKind::Display, "window", "cannot open the window \"" + form.Caption + "\": " + SdlError());
    return window;
  };
  auto shown = std::make_unique<ShownWindow>();
  shown->Owner = &form;
  shown->Window = create();
  std::string why = shown->Surface.Prepare(shown->Window);
  if (!why.empty() && SDL_GetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID) == nullptr) {
    // A screen whose own visual SDL cannot paint through (30 bits) mostly offers one it can; this
    // window and those after it use that one, and the server shows it in the screen's colours.
    if (const unsigned long visual = PaintableVisual(shown->Window); visual != 0) {
      SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(visual).c_str());
      SDL_DestroyWindow(shown->Window);
      shown->Window = create();
      why = shown->Surface.Prepare(shown->Window);
    }
  }
  if (!why.empty()) Fail(FailureKind::Display, "window", "cannot draw in the window \"" + form.Caption + "\": " + why);
  BoundXInputQueue(shown->Window);
  shown->Id = SDL_GetWindowID(shown->Window);
  return shown;
}

ShownWindow* SdlApplication::Impl::Find(Uint32 id) const {
  for (ShownWindow* window : Windows)
    if (window->Id == id) return window;
  return nullptr;
}

ShownWindow* SdlApplication::Impl::Find(const Form& form) const {
  for (ShownWindow* window : Windows)
    if (window->Owner == &form) return window;
  return nullptr;
}

// The scale and place of the picture on the window: the main window's in full screen the largest
// whole scale that fits the screen, centred; else the scale asked for, from the top-left corner.
// A dialog takes the main window's scale.
void SdlApplication::Impl::Lay(ShownWindow& window) {
  const bool main = &window == Windows.front();
  window.Scale = main ? Options.Scale : Windows.front()->Scale;
  window.Left = window.Top = 0;
  if (!main || !window.FullScreen) return;
  int width = 0, height = 0;
  SDL_GetWindowSizeInPixels(window.Window, &width, &height);
  const Form& form = *window.Owner;
  window.Scale = std::max(1, std::min(width / form.ClientWidth, height / form.ClientHeight));
  window.Left = std::max(0, (width - form.ClientWidth * window.Scale) / 2);
  window.Top = std::max(0, (height - form.ClientHeight * window.Scale) / 2);
}

void SdlApplication::Impl::Present(ShownWindow& window, bool whole) {
  // The form brings its picture up to date where it changed; only those areas go to the screen,
  // unless the window has to be painted whole (first shown, uncovered, resized).
  whole = whole || !window.Presented;
  if (whole) Lay(window);
  // Where the window's surface or shared picture can hold the picture as it is, the form
  // composes it there, and it keeps it from one present to the next; else it is copied in.
  Form& form = *window.Owner;
  const WindowSurface::Lent lent =
      window.Surface.Lend(window.Window, form.ClientWidth, form.ClientHeight, window.Scale, window.Left, window.Top);
  if (lent.Pixels != nullptr) {
    form.LendPixels(lent.Pixels, lent.Kept);
    whole = whole || !lent.Kept;  // a surface made anew shows nothing yet
  } else {
    form.ReturnPixels();  // what was lent before may be gone already
  }
  std::vector<Rect>& areas = window.Areas;
  const Canvas& picture = form.ComposeChanges(areas);
  if (whole) areas.assign(1, Rect{0, 0, picture.Width, picture.Height});
  // Tried again on the next change or uncovering when the window has no surface just now.
  window.Presented = lent.Paintable;
  if (areas.empty() || !lent.Paintable) return;  // the same picture again, or nowhere to show it

  const bool around = whole && (window.Left > 0 || window.Top > 0);  // black around the picture
  window.Surface.Show(window.Window, picture, areas, window.Scale, window.Left, window.Top, around);
}

// Full screen through the window manager; with none to ask (a bare X server), the window itself
// goes borderless over the whole screen and back.
bool SdlApplication::Impl::SetFullScreen(ShownWindow& window, bool on) {
  if (window.FullScreen == on) return true;
  SDL_Window* w = window.Window;
  if (WindowManagerRuns(w)) {
    if (SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
  } else if (on) {
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &screen) != 0) return false;
    SDL_GetWindowPosition(w, &window.Windowed.x, &window.Windowed.y);
    SDL_GetWindowSize(w, &window.Windowed.w, &window.Windowed.h);
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowSize(w, screen.w, screen.h);
    SDL_SetWindowPosition(w, screen.x, screen.y);
  } else {
    SDL_SetWindowSize(w, window.Windowed.w, window.Windowed.h);
    SDL_SetWindowPosition(w, window.Windowed.x, window.Windowed.y);
    SDL_SetWindowBordered(w, SDL_TRUE);
  }
  window.FullScreen = on;
  return true;
}

void SdlApplication::Impl::SwitchFullScreen() {
  ShownWindow& main = *Windows.front();
  const bool on = !main.FullScreen;
  if (!SetFullScreen(main, on)) return;
  Options.FullScreen = on;
  Present(main, true);
  if (FullScreenObserver) FullScreenObserver(on);
}

void SdlApplication::Impl::PresentChanged() {
  for (ShownWindow* window : Windows) Present(*window, false);
}

void SdlApplication::Impl::FireTimer() {
  Timer& timer = MainForm->Timer1;
  if (InTimer || !timer.OnTimer) return;  // a tick never starts while another runs
  struct Guard {
    bool& Flag;
    explicit Guard(bool& flag) : Flag(flag) { Flag = true; }
    ~Guard() { Flag = false; }
  } guard(InTimer);
  timer.OnTimer();
}

// SDL_WaitEventTimeout, the pads read first and the wait no longer than they allow.
bool SdlApplication::Impl::WaitEvent(SDL_Event& event, int timeoutMs) {
  Pads->Update();
  return SDL_WaitEventTimeout(&event, std::min(timeoutMs, Pads->ReadInterval())) != 0;
}

// Every event that has come so far, one at a time, each by the loop that is running when its turn
// comes (a click that opens a dialog leaves the events after it to the dialog). Events that come
// while these are handled wait for the next call, so a flood of input cannot hold the loop here.
void SdlApplication::Impl::HandlePending() {
  // SDL reads the window system only when input may be waiting there: asking an empty X
  // connection at every tick is a good part of what a tick costs. Plugged pads are read each time.
  if (Pads->AnyPlugged()) Pads->Update();
  if (Windows.empty() || Windows.front()->Surface.InputMayWait()) {
    SDL_PumpEvents();
    LastPump = Now();
  }
  SDL_Event event;
  while (!Ending && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) Handle(event);
}

// After a tick and its present, in the time to the next deadline, where it delays no tick: SDL's
// work besides input, at least every kPumpAtLeastEvery (a SIGINT becomes a quit event there), and
// the look for a pad plugged in, at the pads' own pace. What it finds waits in SDL's queue for
// HandlePending.
void SdlApplication::Impl::Housekeep() {
  constexpr std::int64_t kPumpAtLeastEvery = 50000;  // microseconds
  if (!Pads->AnyPlugged()) Pads->Update();
  if (const std::int64_t now = Now(); now - LastPump >= kPumpAtLeastEvery) {
    SDL_PumpEvents();
    LastPump = now;
  }
}

void SdlApplication::Impl::Handle(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    Ending = true;
    return;
  }
  if (std::vector<PadEvent> pads; Pads->Translate(event, pads)) {
    // A pad belongs to no window: it goes to the active one, as a dialog takes the keyboard.
    for (const PadEvent& pad : pads) {
      if (Ending) return;
      Active().Owner->PadInput(pad);
    }
    return;
  }
  ShownWindow& active = Active();
  const Uint32 id = EventWindowId(event);
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (ShownWindow* window = Find(id)) HandleWindowEvent(*window, event.window);
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Keys of the window that takes input only: a dialog that has just closed can leave its
      // key-up behind, and an open dialog owns the keyboard. Id 0: keys with no focus window.
      if (id == active.Id || (id == 0 && Windows.size() == 1)) HandleKey(active, event.key);
      return;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (id == active.Id) {
        // From the window's pixels to the picture's: the pixel of the picture under the pointer.
        SDL_Event mapped = event;
        const auto map = [&active](Sint32& x, Sint32& y) {
          const auto down = [](int v, int by) { return v >= 0 ? v / by : -((-v + by - 1) / by); };
          x = down(x - active.Left, active.Scale);
          y = down(y - active.Top, active.Scale);
        };
        if (event.type == SDL_MOUSEMOTION) map(mapped.motion.x, mapped.motion.y);
        else map(mapped.button.x, mapped.button.y);
        HandleMouse(active, mapped);
      }
      return;
    default: return;  // text input, wheel and the rest: the game uses none
  }
}

void SdlApplication::Impl::HandleWindowEvent(ShownWindow& window, const SDL_WindowEvent& event) {
  ShownWindow& active = Active();
  switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      Present(window, true);  // from the held picture
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_TAKE_FOCUS:
      // With a window manager the main window can be brought above an open dialog; the dialog
      // goes back on top and keeps the keyboard.
      if (&window != &active) {
        SDL_RaiseWindow(active.Window);
        SDL_SetWindowInputFocus(active.Window);
      } else if (event.event == SDL_WINDOWEVENT_TAKE_FOCUS) {
        SDL_SetWindowInputFocus(window.Window);
      }
      break;
    case SDL_WINDOWEVENT_CLOSE:
      if (&window != &active) break;           // a window under an open dialog takes no command
      if (Windows.size() == 1) Ending = true;  // the close box of the main window ends the program
      else DismissDialog(window);
      break;
    default: break;
  }
}

// A dialog asked to close by its window manager (Alt+F4, say) is answered as Escape would be: its
// cancel button is pressed, so it closes the way its own code closes it.
void SdlApplication::Impl::DismissDialog(ShownWindow& window) {
  if (const Button* cancel = window.Owner->CancelButton()) cancel->Click();
  else window.Owner->Close();
}

void SdlApplication::Impl::HandleKey(ShownWindow& window, const SDL_KeyboardEvent& event) {
  Form& form = *window.Owner;
  // F11 and Alt+Enter switch full screen, on the main window while no dialog is up.
  const bool enter = event.keysym.scancode == SDL_SCANCODE_RETURN || event.keysym.scancode == SDL_SCANCODE_KP_ENTER;
  if (event.keysym.scancode == SDL_SCANCODE_F11 || (enter && (event.keysym.mod & KMOD_ALT) != 0)) {
    if (event.type == SDL_KEYDOWN && event.repeat == 0 && Windows.size() == 1) SwitchFullScreen();
    return;
  }
  std::int16_t code = VirtualKeyFromScancode(event.keysym.scancode);
  if (code != 0 && &form == MainForm && TranslateKey) code = TranslateKey(code);
  if (code == 0) return;
  const int shift = ShiftStateFromKeymod(event.keysym.mod);
  const bool down = event.type == SDL_KEYDOWN;

  // Enter presses the default button, Escape the cancel button, Space the focused button (down
  // while held, a click on release), as a click would.
  if (down && code == 13) {
    if (const Button* button = form.DefaultButton()) return button->Click();
  } else if (down && code == 27) {
    if (const Button* button = form.CancelButton()) return button->Click();
  } else if (code == 32) {
    if (Button* button = FocusButton(form)) {
      if (down && event.repeat == 0) {
        button->Pressed = true;
        window.SpaceDown = button;
      } else if (!down && window.SpaceDown == button) {
        window.SpaceDown = nullptr;
        button->Pressed = false;
        button->Click();
      }
      return;
    }
  }
  if (down) {
    if (form.OnKeyDown) form.OnKeyDown(code, shift);
  } else {
    if (form.OnKeyUp) form.OnKeyUp(code, shift);
  }
}

void SdlApplication::Impl::HandleMouse(ShownWindow& window, const SDL_Event& event) {
  Form& form = *window.Owner;
  if (event.type == SDL_MOUSEMOTION) {
    const int x = event.motion.x, y = event.motion.y;
    if (auto* held = dynamic_cast<Button*>(window.MouseDown)) {
      // A held button shows sunken only while the pointer is over it.
      held->Pressed = held->Visible && held->Contains(x, y);
      return;
    }
    if (auto* image = dynamic_cast<ImageWidget*>(form.MouseTarget(x, y)); image != nullptr && image->OnMouseMove)
      image->OnMouseMove(image->Index);
    return;
  }

  if (event.button.button != SDL_BUTTON_LEFT) return;
  const int x = event.button.x, y = event.button.y;
  Widget* target = form.MouseTarget(x, y);
  if (event.type == SDL_MOUSEBUTTONDOWN) {
    window.MouseDown = target;
    if (auto* button = dynamic_cast<Button*>(target)) button->Pressed = true;
    return;
  }

  // Button up: a click when it comes up on the widget it went down on.
  Widget* pressed = window.MouseDown;
  window.MouseDown = nullptr;
  if (pressed == nullptr) return;
  if (auto* button = dynamic_cast<Button*>(pressed)) {
    button->Pressed = false;
    if (target == pressed) button->Click();
  } else if (auto* image = dynamic_cast<ImageWidget*>(pressed)) {
    if (target == pressed && image->OnClick) image->OnClick(image->Index);
  }
}

SdlApplication::SdlApplication() : impl_(std::make_unique<Impl>()) {
  // The window surface must not go through a software-rendered OpenGL texture: painting that way
  // costs several times as much for every frame.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, "Tamblix");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");  // the click that activates the window counts
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Before SDL_Init: SDL chains its own X error handler to this one and puts this one back when
  // it closes its connections, which is where a late BadWindow is read.
  if (previousXErrorHandler == nullptr) previousXErrorHandler = XSetErrorHandler(FilterXError);

  // The game reads keys by their position and never text, so the input method need not read the
  // locale's table of compose sequences (thousands of lines) at start-up; a table the user names
  // is still read.
  setenv("XCOMPOSEFILE", "/dev/null", 0);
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
  SDL_StopTextInput();  // the game reads keys, never text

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

void SdlApplication::SetKeyTranslation(std::function<std::int16_t(std::int16_t)> translate) {
  impl_->TranslateKey = std::move(translate);
}

int SdlApplication::Run(Form& mainForm) {
  Impl& app = *impl_;
  {
    // The captions of the first picture are rendered while the form loads its data; what the
    // load changes of them is rendered when the picture is composed.
    std::vector<std::pair<FontSpec, std::string>> captions;
    for (const auto& widget : mainForm.Widgets())
      if (const auto* label = dynamic_cast<const Label*>(widget.get()); label != nullptr && label->Visible)
        captions.emplace_back(label->Font, label->Caption());
    std::jthread render([captions = std::move(captions)] {
      try {
        for (const auto& [font, caption] : captions) RenderText(font, caption);
      } catch (...) {  // the failure is raised again, in the loop, when the caption is painted
      }
    });
    if (mainForm.OnLoad) mainForm.OnLoad();
  }
  if (app.Ending) return 0;

  std::unique_ptr<ShownWindow> main =
      app.OpenWindow(mainForm, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 0, app.Options.Scale);  // fixed size
  if (const PictureRef& iconRef = mainForm.Icon;
      iconRef && iconRef->Width > 0 && iconRef->Height > 0 &&
      iconRef->Pixels.size() >= static_cast<std::size_t>(iconRef->Width) * iconRef->Height) {
    const Picture& icon = *iconRef;  // the top byte of each of its pixels is the opacity
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<Pixel*>(icon.Pixels.data()), icon.Width, icon.Height, 32, icon.Width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface != nullptr) {
      SDL_SetWindowIcon(main->Window, surface);
      SDL_FreeSurface(surface);
    }
  }

  app.MainForm = &mainForm;
  app.Windows.assign(1, main.get());
  struct Reset {
    Impl& App;
    ~Reset() {
      App.Windows.clear();
      App.MainForm = nullptr;
      App.TimerRunning = false;
    }
  } reset{app};

  if (app.Options.FullScreen && !app.SetFullScreen(*main, true)) app.Options.FullScreen = false;
  SDL_ShowWindow(main->Window);
  SDL_RaiseWindow(main->Window);
  SDL_SetWindowInputFocus(main->Window);
  app.Present(*main, true);

  Timer& timer = mainForm.Timer1;
  const auto ticking = [&timer] {
    return timer.Enabled && timer.Interval > 0 && timer.OnTimer && !(timer.Idle && timer.Idle());
  };
  while (!app.Ending) {
    if (!ticking()) {
      // While the form's ticks would do nothing, none is delivered: the loop sleeps until an
      // event comes, and the ticks start afresh once they can do something.
      app.TimerRunning = false;
      SDL_Event event;
      if (!app.WaitEvent(event, 1 << 30)) continue;  // woken early only to read the pads
      app.Handle(event);
      app.HandlePending();
      if (!app.Ending) app.PresentChanged();
      continue;
    }
    // Deadlines start when the timer starts or its interval changes, as setting the interval of
    // a running timer restarts its count.
    if (!app.TimerRunning || timer.Interval != app.PacedInterval) {
      app.Pacer.Start(app.Now(), timer.Interval);
      app.PacedInterval = timer.Interval;
      app.TimerRunning = true;
    }
    // The loop sleeps to just before the deadline; the input that came meanwhile is then handled,
    // all of it, and the tick and its one present come at the deadline. Input changes the match
    // only between ticks, so taking it then changes nothing a player can see, and the time it
    // takes does not move the tick. The short second sleep also ends nearer its deadline than one
    // sleep of the whole interval would: with it the ticks keep a p99 of 10.01-10.06 ms here,
    // without it 10.04-10.37 (bench/window/TimerBench.cpp). Waking once a tick instead, with input
    // ending the sleep, saved no processor time on a quiet machine (about a tenth on a busy one).
    // What SDL does besides input comes after the present (Housekeep).
    constexpr std::int64_t InputLead = 1000;  // microseconds
    if (const std::int64_t wait = app.Pacer.WaitFor(app.Now()); wait > InputLead)
      std::this_thread::sleep_for(std::chrono::microseconds(wait - InputLead));
    app.HandlePending();
    if (app.Ending) break;
    if (const std::int64_t rest = app.Pacer.WaitFor(app.Now()); rest > 0)
      std::this_thread::sleep_for(std::chrono::microseconds(rest));
    if (ticking() && timer.Interval == app.PacedInterval && app.Pacer.Due(app.Now(), timer.Interval)) app.FireTimer();
    if (!app.Ending) app.PresentChanged();
    if (!app.Ending) app.Housekeep();
  }
  return 0;
}

void SdlApplication::ShowReport(Form& report) {
  Impl& app = *impl_;
  // The report shows even when the program was already ending, and takes none of the input that
  // was meant for the game's windows.
  app.Ending = false;
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  ShowModal(report, app.Windows.empty() ? report : *app.Windows.back()->Owner);
}

void SdlApplication::ShowModal(Form& dialog, Form& owner) {
  Impl& app = *impl_;
  if (app.Ending) return;  // the program is ending: no window opens any more
  ShownWindow* ownerWindow = app.Find(owner);
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (ownerWindow != nullptr) {
    // Show what the owner has drawn so far (the last frame of a match under the winner dialog),
    // and forget a press whose release the dialog will take.
    app.PresentChanged();
    if (auto* button = dynamic_cast<Button*>(ownerWindow->MouseDown)) button->Pressed = false;
    ownerWindow->MouseDown = nullptr;
    int ownerX = 0, ownerY = 0, ownerWidth = 0, ownerHeight = 0;
    SDL_GetWindowPosition(ownerWindow->Window, &ownerX, &ownerY);
    SDL_GetWindowSize(ownerWindow->Window, &ownerWidth, &ownerHeight);
    x = ownerX + (ownerWidth - dialog.ClientWidth * ownerWindow->Scale) / 2;
    y = ownerY + (ownerHeight - dialog.ClientHeight * ownerWindow->Scale) / 2;
  }

  Uint32 flags = 0;
  if (dialog.Borderless) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
  SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
  std::unique_ptr<ShownWindow> shown;
  try {
    shown = app.OpenWindow(dialog, x, y, flags, ownerWindow != nullptr ? ownerWindow->Scale : app.Options.Scale);
  } catch (...) {
    SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
    throw;
  }
  SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
  if (ownerWindow != nullptr) SDL_SetWindowModalFor(shown->Window, ownerWindow->Window);

  dialog.Reopen();
  app.Windows.push_back(shown.get());
  // However the loop ends (closed, the program ending, a failure in a handler), the dialog's
  // window goes, the keyboard returns to the owner and the ticks start afresh, with no burst for
  // the time the dialog was up.
  struct Closing {
    Impl& App;
    std::unique_ptr<ShownWindow>& Shown;
    ShownWindow* Owner;
    ~Closing() {
      App.Windows.erase(std::remove(App.Windows.begin(), App.Windows.end(), Shown.get()), App.Windows.end());
      Shown.reset();
      if (Owner != nullptr) {
        SDL_RaiseWindow(Owner->Window);
        SDL_SetWindowInputFocus(Owner->Window);
      }
      if (App.MainForm != nullptr) App.Pacer.Resync(App.Now(), App.MainForm->Timer1.Interval);
    }
  } closing{app, shown, ownerWindow};

  SDL_ShowWindow(shown->Window);
  SDL_RaiseWindow(shown->Window);
  SDL_SetWindowInputFocus(shown->Window);
  app.Present(*shown, true);

  while (!dialog.Closed() && !app.Ending) {
    SDL_Event event;
    if (!app.WaitEvent(event, 1000)) continue;
    app.Handle(event);
    if (!dialog.Closed() && !app.Ending) app.PresentChanged();
  }
}

}  // namespace platform

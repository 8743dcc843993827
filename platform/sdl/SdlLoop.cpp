// SPDX-License-Identifier: GPL-2.0-or-later
// The loops of the game on SDL2: the main loop that runs the ticks, and a dialog's modal loop.
//
// One thread runs everything. The main loop sleeps to just before the next Timer1 deadline, takes
// the input that came meanwhile, and sleeps the rest; the deadlines are fixed (TickPacer), so the
// ticks do not drift. While the form says its ticks would do nothing (Timer::Idle), the loop sleeps
// until an event comes. A modal dialog runs a loop of its own that takes input only for the dialog,
// repaints the other windows when they are uncovered, and delivers no Timer events.

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/EndSignals.h"
#include "platform/Text.h"
#include "platform/VirtualKeys.h"
#include "platform/sdl/SdlApplicationImpl.h"
#include "platform/sdl/SdlKeys.h"

namespace platform {

namespace {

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

}  // namespace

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

// The main form's note timers run on the clock: each one's deadline is set when the loop first
// sees it started, at once after the handler that started it.
void SdlApplication::Impl::TrackNotes() {
  const std::array<OneShotTimer*, 2> timers = MainForm->NoteTimers();
  for (std::size_t i = 0; i < timers.size(); ++i) {
    NoteClock& clock = NoteClocks[i];
    if (timers[i]->Starts() == clock.Starts) continue;
    clock.Starts = timers[i]->Starts();
    clock.Deadline = Now() + std::int64_t{timers[i]->Interval()} * 1000;
  }
}

// Milliseconds until the first note's time comes (rounded up), or a very long time while none runs.
int SdlApplication::Impl::NoteWaitMs() {
  constexpr std::int64_t kForEver = 1 << 30;
  TrackNotes();
  const std::array<OneShotTimer*, 2> timers = MainForm->NoteTimers();
  std::int64_t wait = kForEver;
  for (std::size_t i = 0; i < timers.size(); ++i) {
    if (timers[i]->Running()) wait = std::min(wait, (NoteClocks[i].Deadline - Now() + 999) / 1000);
  }
  return static_cast<int>(std::clamp<std::int64_t>(wait, 0, kForEver));
}

// Raises the event of each note whose time has come; true when any did.
bool SdlApplication::Impl::FireNote() {
  TrackNotes();
  const std::array<OneShotTimer*, 2> timers = MainForm->NoteTimers();
  bool fired = false;
  for (std::size_t i = 0; i < timers.size(); ++i) {
    if (!timers[i]->Running() || Now() < NoteClocks[i].Deadline) continue;
    timers[i]->Fire();
    fired = true;
  }
  return fired;
}

// SDL_WaitEventTimeout, the pads read first and the wait no longer than they allow.
bool SdlApplication::Impl::WaitEvent(SDL_Event& event, int timeoutMs) {
  Pads->Update();
  const bool got = SDL_WaitEventTimeout(&event, std::min(timeoutMs, Pads->ReadInterval())) != 0;
  if (EndSignalled()) {
    Ending = true;  // the program ends as by its close box; the event goes with it
    return false;
  }
  return got;
}

// Every event that has come so far, one at a time, each by the loop that is running when its turn
// comes (a click that opens a dialog leaves the events after it to the dialog). Events that come
// while these are handled wait for the next call, so a flood of input cannot hold the loop here.
void SdlApplication::Impl::HandlePending() {
  if (EndSignalled()) Ending = true;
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
        const auto map = [&active](Sint32 v, int offset) {
          v -= offset;
          return v >= 0 ? v / active.Scale : -((-v + active.Scale - 1) / active.Scale);
        };
        Form& form = *active.Owner;
        if (event.type == SDL_MOUSEMOTION) {
          form.MouseMoveInput(map(event.motion.x, active.Left), map(event.motion.y, active.Top));
        } else if (event.button.button == SDL_BUTTON_LEFT) {
          form.MouseButtonInput(map(event.button.x, active.Left), map(event.button.y, active.Top),
                                event.type == SDL_MOUSEBUTTONDOWN);
        }
      }
      return;
    case SDL_TEXTINPUT:  // on only while a dialog with a text field shows
      if (id == active.Id) active.Owner->TextInput(event.text.text);
      return;
    default: return;  // the wheel and the rest: the game uses none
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
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // To another program's window: a dialog of the game's own taking the keyboard, or the
      // window having it back by the time this is read, does not count.
      if (&window == &active && Windows.size() == 1 && window.Owner->OnDeactivate) {
        SDL_Window* focus = SDL_GetKeyboardFocus();
        if (focus == nullptr || Find(SDL_GetWindowID(focus)) == nullptr) window.Owner->OnDeactivate();
      }
      break;
    case SDL_WINDOWEVENT_CLOSE:
      if (&window != &active) break;           // a window under an open dialog takes no command
      if (Windows.size() == 1) Ending = true;  // the close box of the main window ends the program
      else window.Owner->Dismiss();            // as Escape would be
      break;
    default: break;
  }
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
  // The dialogs' keys (Enter, Escape, Space) as every backend takes them.
  form.KeyInput(code, ShiftStateFromKeymod(event.keysym.mod), event.type == SDL_KEYDOWN, event.repeat != 0);
}

namespace {

// The form's Load event, with the captions of the first picture rendered meanwhile; what the
// load changes of them is rendered when the picture is composed.
void LoadWithCaptions(Form& form) {
  std::vector<std::pair<FontSpec, std::string>> captions;
  for (const auto& widget : form.Widgets())
    if (const auto* label = dynamic_cast<const Label*>(widget.get()); label != nullptr && label->Visible)
      captions.emplace_back(label->Font, label->Caption());
  std::jthread render([captions = std::move(captions)] {
    try {
      for (const auto& [font, caption] : captions) RenderText(font, caption);
    } catch (...) {  // the failure is raised again, in the loop, when the caption is painted
    }
  });
  if (form.OnLoad) form.OnLoad();
}

}  // namespace

int SdlApplication::Run(Form& mainForm) {
  Impl& app = *impl_;
  LoadWithCaptions(mainForm);
  if (app.Ending) return 0;

  app.FitScale(mainForm);
  std::unique_ptr<ShownWindow> main =
      app.OpenWindow(mainForm, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 0, app.Options.Scale);  // fixed size
  app.SetIcon(*main);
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
  app.FitFramedWindow(*main);
  SDL_RaiseWindow(main->Window);
  SDL_SetWindowInputFocus(main->Window);
  app.Present(*main, true);
  app.MainLoop();
  return 0;
}

void SdlApplication::Impl::MainLoop() {
  Timer& timer = MainForm->Timer1;
  const auto ticking = [&timer] {
    return timer.Enabled && timer.Interval > 0 && timer.OnTimer && !(timer.Idle && timer.Idle());
  };
  while (!Ending) {
    if (!ticking()) {
      // While the form's ticks would do nothing, none is delivered: the loop sleeps until an
      // event comes, and the ticks start afresh once they can do something.
      TimerRunning = false;
      // A note showing ends by itself: the sleep ends when its time comes.
      SDL_Event event;
      if (!WaitEvent(event, NoteWaitMs())) {  // the note's time, or woken early only to read the pads
        if (FireNote() && !Ending) PresentChanged();
        continue;
      }
      Handle(event);
      HandlePending();
      if (!Ending) FireNote();
      if (!Ending) PresentChanged();
      continue;
    }
    // Deadlines start when the timer starts or its interval changes, as setting the interval of
    // a running timer restarts its count.
    if (!TimerRunning || timer.Interval != PacedInterval) {
      Pacer.Start(Now(), timer.Interval);
      PacedInterval = timer.Interval;
      TimerRunning = true;
    }
    // The loop sleeps to just before the deadline; the input that came meanwhile is then handled,
    // all of it, and the tick and its one present come at the deadline. Input changes the match
    // only between ticks, so taking it then changes nothing a player can see, and the time it
    // takes does not move the tick. The short second sleep also ends nearer its deadline than one
    // sleep of the whole interval would (the README gives the figures, from
    // bench/window/TimerBench.cpp). What SDL does besides input comes after the present (Housekeep).
    constexpr std::int64_t InputLead = 1000;  // microseconds
    if (const std::int64_t wait = Pacer.WaitFor(Now()); wait > InputLead)
      std::this_thread::sleep_for(std::chrono::microseconds(wait - InputLead));
    HandlePending();
    if (Ending) break;
    if (const std::int64_t rest = Pacer.WaitFor(Now()); rest > 0)
      std::this_thread::sleep_for(std::chrono::microseconds(rest));
    if (ticking() && timer.Interval == PacedInterval && Pacer.Due(Now(), timer.Interval)) FireTimer();
    if (!Ending) FireNote();
    if (!Ending) PresentChanged();
    if (!Ending) Housekeep();
  }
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
    ownerWindow->Owner->ForgetPresses();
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
  dialog.ForgetPresses();  // what was held as it closed last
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
  // Text is read only while a dialog with a text field shows (the game reads keys, never text).
  struct TextReading {
    bool On;
    explicit TextReading(bool on) : On(on) {
      if (On) SDL_StartTextInput();
    }
    ~TextReading() {
      if (On) SDL_StopTextInput();
    }
  } reading(dialog.TextField() != nullptr);

  app.RunDialog(dialog);
}

// The dialog's loop, until it closes or the program ends. A dialog's own Timer1 runs while it
// shows (online play goes on under its winner dialog).
void SdlApplication::Impl::RunDialog(Form& dialog) {
  Timer& timer = dialog.Timer1;
  const auto ticking = [&timer] { return timer.Enabled && timer.Interval > 0 && timer.OnTimer; };
  std::int64_t due = Now() + std::int64_t{timer.Interval} * 1000;
  while (!dialog.Closed() && !Ending) {
    SDL_Event event;
    const int wait = ticking() ? static_cast<int>(std::clamp<std::int64_t>((due - Now() + 999) / 1000, 0, 1000)) : 1000;
    if (WaitEvent(event, wait)) Handle(event);
    if (ticking() && !dialog.Closed() && !Ending && Now() >= due) {
      due = std::max(due + std::int64_t{timer.Interval} * 1000, Now());
      timer.OnTimer();
    }
    if (!dialog.Closed() && !Ending) PresentChanged();
  }
}

}  // namespace platform

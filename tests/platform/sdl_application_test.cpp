// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL2 backend's event loop on SDL's dummy video driver: what reaches the form's handlers,
// what is dropped, the modal loop, and how the loop ends. Events are pushed into SDL's queue from
// the form's own Timer events, so each test is a short script played by the real loop.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Failure.h"
#include "platform/Form.h"
#include "platform/sdl/SdlApplication.h"
#include "tests/FailureOf.h"
#include "tests/platform/LoopWatchdog.h"

namespace {

using platform::Button;
using platform::Form;
using platform::ImageWidget;
using platform::SdlApplication;

// The SDL window showing the caption, or null.
SDL_Window* WindowTitled(const char* title) {
  for (Uint32 id = 1; id < 100000; ++id)
    if (SDL_Window* window = SDL_GetWindowFromID(id);
        window != nullptr && std::strcmp(SDL_GetWindowTitle(window), title) == 0)
      return window;
  return nullptr;
}

void PushKey(Uint32 type, Uint32 window, SDL_Scancode scancode, SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = type;
  event.key.windowID = window;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = sym;
  SDL_PushEvent(&event);
}

void PushMotion(Uint32 window, int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.windowID = window;
  event.motion.x = x;
  event.motion.y = y;
  SDL_PushEvent(&event);
}

void PushButton(Uint32 type, Uint32 window, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event event{};
  event.type = type;
  event.button.windowID = window;
  event.button.button = button;
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.button.x = x;
  event.button.y = y;
  SDL_PushEvent(&event);
}

void PushWindowEvent(Uint32 window, SDL_WindowEventID what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = window;
  event.window.event = what;
  SDL_PushEvent(&event);
}

constexpr SDL_Scancode kSyncKey = SDL_SCANCODE_F24;
constexpr std::int16_t kSyncCode = 135;

class SdlApplicationLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    app_ = std::make_unique<SdlApplication>();
    watchdog_ = std::make_unique<LoopWatchdog>();
    form_.Timer1.Interval = 10;
    // Each step runs in a tick of its own, once every event queued by the step before has been
    // handled: the last event a step queues is a key that only marks the end of its events.
    form_.Timer1.OnTimer = [this] {
      ++ticks_;
      if (syncPending_) return;
      if (step_ < steps_.size()) {
        steps_[step_++]();
        syncPending_ = true;
        PushKey(SDL_KEYDOWN, MainId(), kSyncKey, 0);
      } else {
        app_->EndProgram();
      }
    };
    form_.OnKeyDown = [this](std::int16_t code, int shift) {
      if (code == kSyncCode) {
        syncPending_ = false;
        return;
      }
      Log("down " + std::to_string(code) + " " + std::to_string(shift));
    };
    form_.OnKeyUp = [this](std::int16_t code, int) { Log("up " + std::to_string(code)); };
    for (int i = 0; i < 2; ++i) {
      auto& spot = form_.Add<ImageWidget>("ControlImage(" + std::to_string(i) + ")");
      spot.Index = i;
      spot.Left = 100 + 100 * i;
      spot.Top = 100;
      spot.Width = spot.Height = 79;
      spot.OnMouseMove = [this](int index) { Log("move " + std::to_string(index)); };
      spot.OnClick = [this](int index) { Log("click " + std::to_string(index)); };
    }
  }
  void TearDown() override {
    EXPECT_FALSE(watchdog_->Fired()) << "the loop had to be ended from outside";
    watchdog_.reset();
    app_.reset();
  }

  Uint32 MainId() { return SDL_GetWindowID(WindowTitled("Tamblix")); }
  void Log(const std::string& line) { log_.push_back(line); }
  int Run() { return app_->Run(form_); }

  std::unique_ptr<SdlApplication> app_;
  std::unique_ptr<LoopWatchdog> watchdog_;
  Form form_{"GameForm", "Tamblix", 640, 480};
  std::vector<std::function<void()>> steps_;  // one per tick
  std::size_t step_ = 0;
  bool syncPending_ = false;
  int ticks_ = 0;
  std::vector<std::string> log_;
};

TEST_F(SdlApplicationLoop, WindowHasTheFormsCaptionAndClientSize) {
  steps_.push_back([this] {
    SDL_Window* window = WindowTitled("Tamblix");
    ASSERT_NE(window, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
  });
  EXPECT_EQ(Run(), 0);
}

// Keys by position, repeats included; keys of other windows and keys without a code never arrive.
TEST_F(SdlApplicationLoop, KeysReachTheFormByScancode) {
  steps_.push_back([this] {
    const Uint32 main = MainId();
    PushKey(SDL_KEYDOWN, main, SDL_SCANCODE_A, 0x0444);     // "ф" under a Russian layout
    PushKey(SDL_KEYDOWN, main, SDL_SCANCODE_A, 0x0444, 1);  // held: the repeat
    PushKey(SDL_KEYUP, main, SDL_SCANCODE_A, 0x0444);
    PushKey(SDL_KEYDOWN, main + 100, SDL_SCANCODE_W, 'w');  // a window that is gone
    PushKey(SDL_KEYUP, main + 100, SDL_SCANCODE_RETURN, SDLK_RETURN);
    PushKey(SDL_KEYDOWN, main, SDL_SCANCODE_MUTE, SDLK_MUTE);  // no code
    const auto pushWithMods = [main](SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod) {
      SDL_Event event{};
      event.type = SDL_KEYDOWN;
      event.key.windowID = main;
      event.key.keysym.scancode = scancode;
      event.key.keysym.sym = sym;
      event.key.keysym.mod = mod;
      SDL_PushEvent(&event);
    };
    pushWithMods(SDL_SCANCODE_LEFT, 0, KMOD_LSHIFT | KMOD_RCTRL);
    // "Ф", "В" and "Ц" with Caps Lock and Shift under a Russian layout: still A, D and W.
    for (const auto& [scancode, sym] :
         {std::pair{SDL_SCANCODE_A, 0x0424}, {SDL_SCANCODE_D, 0x0412}, {SDL_SCANCODE_W, 0x0426}})
      pushWithMods(scancode, sym, KMOD_CAPS | KMOD_LSHIFT);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"down 65 0", "down 65 0", "up 65", "down 37 3", "down 65 1", "down 68 1",
                                            "down 87 1"}));
}

// Hovering reports the hot spot under the pointer; a click is the left button going down and up
// on the same hot spot.
TEST_F(SdlApplicationLoop, MouseMovesAndClicksReachHotSpots) {
  steps_.push_back([this] {
    const Uint32 main = MainId();
    PushMotion(main, 120, 120);
    PushMotion(main, 50, 50);  // over nothing
    PushMotion(main, 220, 178);
    PushButton(SDL_MOUSEBUTTONDOWN, main, 110, 110);
    PushButton(SDL_MOUSEBUTTONUP, main, 170, 170);  // same hot spot: a click
    PushButton(SDL_MOUSEBUTTONDOWN, main, 110, 110);
    PushButton(SDL_MOUSEBUTTONUP, main, 210, 110);  // released on the other one: nothing
    PushButton(SDL_MOUSEBUTTONDOWN, main, 210, 110, SDL_BUTTON_RIGHT);
    PushButton(SDL_MOUSEBUTTONUP, main, 210, 110, SDL_BUTTON_RIGHT);
    PushMotion(main + 100, 120, 120);  // another window's pointer
  });
  steps_.push_back([this] { form_.Widgets()[1]->Visible = false; });
  steps_.push_back([this] {
    const Uint32 main = MainId();
    PushMotion(main, 220, 120);  // hidden: no longer a hot spot
    PushButton(SDL_MOUSEBUTTONDOWN, main, 220, 120);
    PushButton(SDL_MOUSEBUTTONUP, main, 220, 120);
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"move 0", "move 1", "click 0"}));
}

struct EndCase {
  const char* Name;
  std::function<void(SdlApplication&, Uint32 main)> End;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.Name; }

class SdlApplicationEnd : public SdlApplicationLoop, public ::testing::WithParamInterface<EndCase> {};

// The close box, a quit request and EndProgram end the loop with status 0; nothing queued after
// them is delivered.
TEST_P(SdlApplicationEnd, EndsTheLoopAtOnce) {
  steps_.push_back([this] {
    GetParam().End(*app_, MainId());
    PushKey(SDL_KEYDOWN, MainId(), SDL_SCANCODE_A, 'a');
  });
  steps_.push_back([this] { Log("tick after the end"); });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(log_.empty()) << log_.front();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SdlApplicationEnd,
    ::testing::Values(EndCase{"CloseBox",
                              [](SdlApplication&, Uint32 main) { PushWindowEvent(main, SDL_WINDOWEVENT_CLOSE); }},
                      EndCase{"Quit",
                              [](SdlApplication&, Uint32) {
                                SDL_Event quit{};
                                quit.type = SDL_QUIT;
                                SDL_PushEvent(&quit);
                              }},
                      EndCase{"EndProgram", [](SdlApplication& app, Uint32) { app.EndProgram(); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// A modal dialog opened from a Timer event, as the winner dialog is: while it is up the main
// window gets no key, no mouse and no Timer event; Enter, Escape and a click press its button.
class SdlApplicationModal : public SdlApplicationLoop {
 protected:
  void SetUp() override {
    SdlApplicationLoop::SetUp();
    ok_ = &dialog_.Add<Button>("WinButtonOK");
    ok_->Left = 240;
    ok_->Top = 147;
    ok_->Width = 244;
    ok_->Height = 37;
    ok_->Caption = "OK";
    ok_->Default = ok_->Cancel = true;
    ok_->OnClick = [this] {
      Log("ok at tick " + std::to_string(ticks_));
      dialog_.Close();
    };
    dialog_.Borderless = true;
    SDL_AddEventWatch(&SdlApplicationModal::Watch, this);
  }
  void TearDown() override {
    SDL_DelEventWatch(&SdlApplicationModal::Watch, this);
    SdlApplicationLoop::TearDown();
  }

  // When the dialog's window shows, the events that `whileShown_` gives are queued for it.
  static int Watch(void* self, SDL_Event* event) {
    auto& test = *static_cast<SdlApplicationModal*>(self);
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SHOWN) {
      SDL_Window* window = SDL_GetWindowFromID(event->window.windowID);
      if (window != nullptr && std::strcmp(SDL_GetWindowTitle(window), "Победитель") == 0 && test.whileShown_) {
        int x = 0, y = 0, mainX = 0, mainY = 0;
        SDL_GetWindowPosition(window, &x, &y);
        SDL_GetWindowPosition(WindowTitled("Tamblix"), &mainX, &mainY);
        test.offset_ = {x - mainX, y - mainY};
        test.dialogId_ = event->window.windowID;
        test.whileShown_(event->window.windowID);
      }
    }
    return 0;
  }

  void OpenFromTick() {
    steps_.push_back([this] {
      Log("open");
      app_->ShowModal(dialog_, form_);
      Log("closed");
    });
  }

  Form dialog_{"WinForm", "Победитель", 546, 213};
  Button* ok_ = nullptr;
  std::function<void(Uint32 dialog)> whileShown_;
  std::pair<int, int> offset_{-1, -1};
  Uint32 dialogId_ = 0;
};

TEST_F(SdlApplicationModal, InputGoesToTheDialogOnly) {
  OpenFromTick();
  whileShown_ = [this](Uint32 dialog) {
    const Uint32 main = MainId();
    PushKey(SDL_KEYDOWN, main, SDL_SCANCODE_LEFT, SDLK_LEFT);  // the main window's: dropped
    PushMotion(main, 120, 120);
    PushButton(SDL_MOUSEBUTTONDOWN, main, 120, 120);
    PushButton(SDL_MOUSEBUTTONUP, main, 120, 120);
    PushWindowEvent(main, SDL_WINDOWEVENT_CLOSE);  // the close box under a dialog does nothing
    PushKey(SDL_KEYDOWN, dialog, SDL_SCANCODE_A, 'a');
    PushKey(SDL_KEYDOWN, dialog, SDL_SCANCODE_RETURN, SDLK_RETURN);
  };
  steps_.push_back([this] {
    PushKey(SDL_KEYUP, dialogId_, SDL_SCANCODE_RETURN, SDLK_RETURN);  // left behind by the dialog
    PushKey(SDL_KEYDOWN, MainId(), SDL_SCANCODE_RIGHT, SDLK_RIGHT);
  });
  EXPECT_EQ(Run(), 0);
  // The dialog was pressed within the tick that opened it, and the tick went on after it.
  EXPECT_EQ(log_, (std::vector<std::string>{"open", "ok at tick 1", "closed", "down 39 0"}));
  EXPECT_EQ(offset_, std::make_pair((640 - 546) / 2, (480 - 213) / 2));  // centred over the main window
}

struct PressCase {
  const char* Name;
  std::function<void(Uint32 dialog)> Press;
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.Name; }

class SdlApplicationModalPress : public SdlApplicationModal, public ::testing::WithParamInterface<PressCase> {};

TEST_P(SdlApplicationModalPress, ClosesTheDialog) {
  OpenFromTick();
  whileShown_ = GetParam().Press;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"open", "ok at tick 1", "closed"}));
  EXPECT_FALSE(ok_->Pressed);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SdlApplicationModalPress,
    ::testing::Values(PressCase{"Enter", [](Uint32 d) { PushKey(SDL_KEYDOWN, d, SDL_SCANCODE_RETURN, SDLK_RETURN); }},
                      PressCase{"KeypadEnter",
                                [](Uint32 d) { PushKey(SDL_KEYDOWN, d, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER); }},
                      PressCase{"Escape", [](Uint32 d) { PushKey(SDL_KEYDOWN, d, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); }},
                      PressCase{"Space",
                                [](Uint32 d) {
                                  PushKey(SDL_KEYDOWN, d, SDL_SCANCODE_SPACE, SDLK_SPACE);
                                  PushKey(SDL_KEYUP, d, SDL_SCANCODE_SPACE, SDLK_SPACE);
                                }},
                      // Pressed on the button, dragged off and released: no click; then a real click.
                      PressCase{"Click",
                                [](Uint32 d) {
                                  PushButton(SDL_MOUSEBUTTONDOWN, d, 300, 160);
                                  PushMotion(d, 10, 10);
                                  PushButton(SDL_MOUSEBUTTONUP, d, 10, 10);
                                  PushButton(SDL_MOUSEBUTTONDOWN, d, 300, 160);
                                  PushButton(SDL_MOUSEBUTTONUP, d, 483, 183);
                                }},
                      // Asked to close by a window manager: answered as Escape.
                      PressCase{"CloseRequest", [](Uint32 d) { PushWindowEvent(d, SDL_WINDOWEVENT_CLOSE); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// A dialog's own timer runs while it shows, at its interval, and may close it; the main window's
// ticks wait meanwhile.
TEST_F(SdlApplicationModal, TheDialogsTimerRunsWhileItShows) {
  OpenFromTick();
  int fired = 0;
  dialog_.Timer1.Interval = 5;
  dialog_.Timer1.OnTimer = [this, &fired] {
    if (++fired == 3) {
      Log("dialog timer at tick " + std::to_string(ticks_));
      dialog_.Close();
    }
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"open", "dialog timer at tick 1", "closed"}));
}

// A quit request while a dialog is up ends the nested loop and then the main one.
TEST_F(SdlApplicationModal, QuitWhileUpEndsBothLoops) {
  OpenFromTick();
  whileShown_ = [](Uint32) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  };
  steps_.push_back([this] { Log("tick after quit"); });
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"open", "closed"}));
}

// The load event runs before the window opens; its failure leaves Run as it was raised.
TEST_F(SdlApplicationLoop, LoadFailurePropagates) {
  form_.OnLoad = [] { platform::Fail(platform::FailureKind::DataFile, "Data/menu.jpg", "file not found"); };
  const auto failure = tests::FailureOf([&] { Run(); });
  ASSERT_TRUE(failure) << "Run returned";
  EXPECT_EQ(failure->Subject(), "Data/menu.jpg");
  EXPECT_EQ(WindowTitled("Tamblix"), nullptr);
}

// With no display SDL may settle on a driver that shows nothing; unless asked for, that is no
// display at all.
TEST(SdlApplicationDisplay, NoDisplayIsADisplayFailure) {
  struct Saved {
    const char* Name;
    std::string Value;
    bool Set;
  } saved[] = {{"DISPLAY", "", false}, {"WAYLAND_DISPLAY", "", false}, {"SDL_VIDEODRIVER", "", false}};
  for (Saved& s : saved) {
    if (const char* v = std::getenv(s.Name)) {
      s.Value = v;
      s.Set = true;
    }
    unsetenv(s.Name);
  }
  const auto failure = tests::FailureOf([] { SdlApplication app; });
  for (const Saved& s : saved)
    if (s.Set) setenv(s.Name, s.Value.c_str(), 1);
  if (!failure) GTEST_SKIP() << "a display was found without DISPLAY";
  EXPECT_EQ(failure->Kind(), platform::FailureKind::Display);
  EXPECT_EQ(failure->Subject(), "display");
  const std::string& reason = failure->Reason();
  EXPECT_EQ(reason.rfind("no display available: ", 0), 0u) << reason;
  EXPECT_NE(reason.find("set DISPLAY or run under a desktop session"), std::string::npos) << reason;
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
// Pads on the SDL2 backend, without hardware: SDL's virtual game controllers plugged in and out
// while the real event loop runs on the dummy video driver. Each step runs in a Timer event of its
// own and reads the pads itself, so what it did is in SDL's queue before the next step.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/Form.h"
#include "platform/sdl/SdlApplication.h"
#include "tests/platform/LoopWatchdog.h"

namespace {

using platform::PadButton;

const char* const kButtonNames[] = {"Left", "Right", "Up", "Down", "South", "Start", "Back"};

class SdlGamepadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The dummy driver's window never has the keyboard focus, which SDL asks of pad events.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    app_ = std::make_unique<platform::SdlApplication>();
    watchdog_ = std::make_unique<LoopWatchdog>();
    form_.Timer1.Interval = 10;
    form_.Timer1.OnTimer = [this] {
      if (step_ < steps_.size()) {
        steps_[step_++]();
        SDL_GameControllerUpdate();
      } else {
        app_->EndProgram();
      }
    };
    form_.OnPadEvent = [this](const platform::PadEvent& event) {
      log_.push_back(std::to_string(event.Pad) + " " + kButtonNames[static_cast<int>(event.Button)] +
                     (event.Down ? " down" : " up"));
    };
  }
  void TearDown() override {
    EXPECT_FALSE(watchdog_->Fired()) << "the loop had to be ended from outside";
    watchdog_.reset();
    for (int index : attached_) SDL_JoystickDetachVirtual(index);
    app_.reset();
  }

  // Plugs in a pad with every button and axis of a game controller; its device index.
  int Plug() {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    EXPECT_GE(index, 0) << SDL_GetError();
    return index;
  }
  // The open joystick of a plugged pad (the backend opened it on its arrival).
  SDL_Joystick* Stick(int deviceIndex) {
    return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(deviceIndex));
  }
  void SetButton(int deviceIndex, SDL_GameControllerButton button, bool down) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(Stick(deviceIndex), button, down ? 1 : 0), 0) << SDL_GetError();
  }
  void SetAxis(int deviceIndex, SDL_GameControllerAxis axis, int value) {
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(Stick(deviceIndex), axis, static_cast<Sint16>(value)), 0) << SDL_GetError();
  }
  void Step(std::function<void()> step) { steps_.push_back(std::move(step)); }
  // The log since the last call, sorted: SDL reports the changes of one read in an order of its own.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(log_);
    std::sort(taken.begin(), taken.end());
    return taken;
  }

  std::unique_ptr<platform::SdlApplication> app_;
  std::unique_ptr<LoopWatchdog> watchdog_;
  platform::Form form_{"GameForm", "Tamblix", 640, 480};
  std::vector<std::function<void()>> steps_;
  std::size_t step_ = 0;
  std::vector<int> attached_;
  std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

// The d-pad and the stick press one direction between them: it goes down with the first and up
// with the last; the stick presses beyond half way and lets go in its dead zone.
TEST_F(SdlGamepadsTest, DpadAndStickGiveOneEdgePerDirection) {
  int pad = -1;
  Step([&] { pad = Plug(); });
  Step([&] {
    EXPECT_EQ(Take(), Log{});
    SetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  });
  Step([&] {
    EXPECT_EQ(Take(), Log{"0 Right down"});
    SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 20000);
  });
  Step([&] { SetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false); });
  Step([&] { SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 10000); });  // between the dead zone and half way
  Step([&] {
    EXPECT_EQ(Take(), Log{});
    SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 12000);  // not far enough to press again, once let go
    SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 3000);
  });
  Step([&] {
    EXPECT_EQ(Take(), Log{"0 Right up"});
    SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 12000);
  });
  Step([&] {
    EXPECT_EQ(Take(), Log{});
    SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    SetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 32767);  // the right stick is not read
  });
  Step([&] {
    EXPECT_EQ(Take(), (Log{"0 Down down", "0 Left down"}));
    SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
    for (auto button : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_BACK,
                        SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_DPAD_UP})
      SetButton(pad, button, true);
  });
  Step([&] {
    EXPECT_EQ(Take(), (Log{"0 Back down", "0 Down up", "0 Left up", "0 South down", "0 Start down", "0 Up down"}));
  });
  attached_.push_back(0);
  EXPECT_EQ(app_->Run(form_), 0);
}

// Pads take numbers in the order they are plugged in; an unplugged pad lets go of what it held
// and its number goes to the next pad plugged in.
TEST_F(SdlGamepadsTest, HotPlugNumbersThePadsAndReleasesWhatAPadHeld) {
  int first = -1, second = -1, third = -1;
  Step([&] { first = Plug(); });
  Step([&] { second = Plug(); });
  Step([&] {
    SetButton(first, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    SetButton(first, SDL_CONTROLLER_BUTTON_A, true);
    SetButton(second, SDL_CONTROLLER_BUTTON_A, true);
  });
  Step([&] {
    EXPECT_EQ(Take(), (Log{"0 Left down", "0 South down", "1 South down"}));
    SDL_JoystickDetachVirtual(first);
  });
  Step([&] {
    EXPECT_EQ(Take(), (Log{"0 Left up", "0 South up"}));
    second = 0;  // device indices close up
    SetButton(second, SDL_CONTROLLER_BUTTON_A, false);
  });
  Step([&] {
    EXPECT_EQ(Take(), Log{"1 South up"});
    third = Plug();
  });
  Step([&] { SetButton(third, SDL_CONTROLLER_BUTTON_START, true); });
  Step([&] { EXPECT_EQ(Take(), Log{"0 Start down"}); });
  attached_ = {1, 0};
  EXPECT_EQ(app_->Run(form_), 0);
}

// A dialog takes the pads while it is up: its south button presses the dialog's button.
TEST_F(SdlGamepadsTest, ADialogsButtonIsPressedByThePad) {
  int pad = -1;
  Step([&] { pad = Plug(); });
  Step([&] {
    platform::Form dialog("WinForm", "Dialog", 200, 100);
    auto& ok = dialog.Add<platform::Button>("OK");
    ok.Default = ok.Cancel = true;
    ok.Width = ok.Height = 20;
    int clicks = 0;
    ok.OnClick = [&] {
      ++clicks;
      dialog.Close();
    };
    SetButton(pad, SDL_CONTROLLER_BUTTON_A, true);  // read inside the dialog's own loop
    app_->ShowModal(dialog, form_);
    EXPECT_EQ(clicks, 1);
    SetButton(pad, SDL_CONTROLLER_BUTTON_A, false);
  });
  Step([&] { EXPECT_EQ(Take(), Log{"0 South up"}); });  // the release comes to the game window
  attached_.push_back(0);
  EXPECT_EQ(app_->Run(form_), 0);
}

}  // namespace

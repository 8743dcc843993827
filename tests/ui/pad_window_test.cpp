// SPDX-License-Identifier: GPL-2.0-or-later
// A pad playing the real game window: one of SDL's virtual game controllers, plugged into the SDL2
// backend on the dummy video driver, moves the menu's ring, chooses two players, steers the left
// player (the first pad's in a two-player match) and goes back to the menu with Back. Each step
// runs in a Timer event of its own (the match's own ticks are left out, so nothing else moves).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "game/MatchState.h"
#include "platform/sdl/SdlApplication.h"
#include "tests/platform/LoopWatchdog.h"
#include "ui/GameForm.h"

namespace {

TEST(PadWindow, APadPlaysTheMenuAndAMatch) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);  // the dummy driver's window has no focus
  platform::SdlApplication application;
  LoopWatchdog watchdog;
  game::ClearGameState();
  ui::GameForm game(application);
  platform::Timer& timer = game.Window().Timer1;
  timer.Idle = nullptr;  // every tick comes, on the menu too

  SDL_Joystick* pad = nullptr;
  const auto set = [&pad](SDL_GameControllerButton button, bool down) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, button, down ? 1 : 0), 0) << SDL_GetError();
  };
  const std::vector<std::function<void()>> steps{
      [&] {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
      },
      [&] {
        pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(0));  // opened by the backend
        ASSERT_NE(pad, nullptr);
        set(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
      },
      [&] {
        EXPECT_TRUE(game.TwoPlayerShape->Visible);
        set(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
        set(SDL_CONTROLLER_BUTTON_A, true);
      },
      [&] {
        EXPECT_EQ(game::InMatch, 1);
        EXPECT_EQ(game::GameMode, 1);
        set(SDL_CONTROLLER_BUTTON_A, false);
        set(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
      },
      [&] {
        EXPECT_EQ(game::LeftPlayer.VX, 15.0f);
        EXPECT_EQ(game::RightPlayer.VX, 0.0f);
        set(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
      },
      [&] {
        EXPECT_EQ(game::LeftPlayer.VX, 0.0f);
        set(SDL_CONTROLLER_BUTTON_BACK, true);
      },
      [&] {
        EXPECT_EQ(game::InMatch, 0);
        EXPECT_TRUE(game.MenuShown());
      },
  };
  std::size_t step = 0;
  timer.OnTimer = [&] {
    if (step < steps.size()) {
      steps[step++]();
      SDL_GameControllerUpdate();  // what the step did is in the queue before the next tick
    } else {
      application.EndProgram();
    }
  };
  EXPECT_EQ(application.Run(game.Window()), 0);
  EXPECT_EQ(step, steps.size());
  EXPECT_FALSE(watchdog.Fired()) << "the loop had to be ended from outside";
  SDL_JoystickDetachVirtual(0);
}

}  // namespace

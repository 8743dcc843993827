// SPDX-License-Identifier: GPL-2.0-or-later
// tamblix-pad-bench: what the pads cost the real window while it waits on the menu.
//
// Runs the real game window (GameForm on the SDL2 backend) on the menu: first with no pad plugged
// in, then with one of SDL's virtual game controllers plugged in, and prints the process's CPU time
// in each phase as a share of one core. The game reads the pads itself between its waits, so a
// plugged-in pad must not turn the menu's waits into a busy poll. Run from the project root (it
// reads Data/), with a display:
//
//   build/tamblix-pad-bench [seconds per phase, default 10]
//
// It measures; it asserts nothing.
#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "platform/Failure.h"
#include "platform/sdl/SdlApplication.h"
#include "ui/GameForm.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Phases {
  Uint32 Seconds = 10;
  double Cpu[3] = {};  // at the start of each phase and at the end
  int Stage = 0;
};

// Runs on SDL's timer thread: the phase changes, the pad is plugged in, and at last the window closes.
Uint32 NextPhase(Uint32 /*interval*/, void* data) {
  auto& phases = *static_cast<Phases*>(data);
  phases.Cpu[++phases.Stage] = CpuSeconds();
  if (phases.Stage == 1) {
    if (SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX,
                                  0) < 0)
      std::fprintf(stderr, "no virtual pad: %s\n", SDL_GetError());
    return phases.Seconds * 1000;
  }
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Phases phases;
  if (argc > 1) phases.Seconds = static_cast<Uint32>(std::max(1, std::atoi(argv[1])));
  try {
    platform::SdlApplication application;
    ui::GameForm gameForm(application);
    // The first phase starts once start-up has settled.
    SDL_AddTimer(
        1000,
        [](Uint32, void* data) -> Uint32 {
          auto& p = *static_cast<Phases*>(data);
          p.Cpu[0] = CpuSeconds();
          SDL_AddTimer(p.Seconds * 1000, NextPhase, data);
          return 0;
        },
        &phases);
    application.Run(gameForm.Window());
  } catch (const platform::Failure& failure) {
    return platform::ReportFailure(failure);
  }
  if (phases.Stage < 2) return 1;
  std::printf("menu, no pad:       %.2f %% of one core over %u s\n",
              100.0 * (phases.Cpu[1] - phases.Cpu[0]) / phases.Seconds, phases.Seconds);
  std::printf("menu, a pad plugged: %.2f %% of one core over %u s\n",
              100.0 * (phases.Cpu[2] - phases.Cpu[1]) / phases.Seconds, phases.Seconds);
  return 0;
}

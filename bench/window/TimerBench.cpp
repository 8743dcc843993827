// tamblix-timer-bench: how evenly Timer1 ticks in the real window.
//
// Runs the real game window (GameForm on the SDL2 backend) and records the performance counter at
// the start of every Timer event: first for a while on the menu, where a tick does nothing, then in
// a one-player match chosen as item 0 would be, where every tick plays a step, draws and presents
// the frame. Prints, for each phase, the mean interval, its spread, the worst intervals and the
// drift of the whole run against the 10 ms schedule. Run from the project root (it reads Data/),
// with a display:
//
//   build/tamblix-timer-bench [seconds per phase, default 10]
//
// It measures; it asserts nothing.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/Failure.h"
#include "platform/sdl/SdlApplication.h"
#include "ui/GameForm.h"

namespace {

struct Phase {
  const char* Name;
  std::vector<Uint64> Stamps;  // performance counter at the start of each tick
};

void Report(const Phase& phase, double frequency) {
  const std::size_t n = phase.Stamps.size();
  if (n < 3) {
    std::printf("%-6s too few ticks (%zu)\n", phase.Name, n);
    return;
  }
  std::vector<double> ms;
  ms.reserve(n - 1);
  for (std::size_t i = 1; i < n; ++i)
    ms.push_back(static_cast<double>(phase.Stamps[i] - phase.Stamps[i - 1]) * 1000.0 / frequency);
  double sum = 0, squares = 0;
  for (double v : ms) sum += v;
  const double mean = sum / static_cast<double>(ms.size());
  for (double v : ms) squares += (v - mean) * (v - mean);
  const double spread = std::sqrt(squares / static_cast<double>(ms.size()));
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double q) { return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))]; };
  const double elapsed = static_cast<double>(phase.Stamps.back() - phase.Stamps.front()) * 1000.0 / frequency;
  const double drift = elapsed - 10.0 * static_cast<double>(ms.size());
  const long late = std::count_if(ms.begin(), ms.end(), [](double v) { return v > 11.0; });
  std::printf("%-6s ticks %zu  mean %.4f ms  sd %.4f ms  min %.3f  p1 %.3f  median %.3f  p99 %.3f  max %.3f ms"
              "  over 11 ms: %ld  drift over %.1f s: %+.3f ms\n",
              phase.Name, n, mean, spread, sorted.front(), at(0.01), at(0.5), at(0.99), sorted.back(), late,
              elapsed / 1000.0, drift);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const std::size_t ticksPerPhase = static_cast<std::size_t>(seconds) * 100 + 1;
  try {
    platform::SdlApplication application;
    ui::GameForm gameForm(application);
    platform::Timer& timer = gameForm.Window().Timer1;
    const std::function<void()> tick = timer.OnTimer;

    Phase phases[2] = {{"menu", {}}, {"match", {}}};
    for (Phase& phase : phases) phase.Stamps.reserve(ticksPerPhase);
    std::size_t current = 0;
    timer.OnTimer = [&] {
      phases[current].Stamps.push_back(SDL_GetPerformanceCounter());
      tick();
      if (phases[current].Stamps.size() < ticksPerPhase) return;
      if (++current == 1) {
        gameForm.ControlImageClick(0);  // a one-player match, as item 0 starts it
      } else {
        current = 1;
        application.EndProgram();
      }
    };
    const int status = application.Run(gameForm.Window());
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    std::printf("Timer1 at %d ms, %d s per phase, video driver %s\n", timer.Interval, seconds,
                SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?");
    for (const Phase& phase : phases) Report(phase, frequency);
    return status;
  } catch (const platform::Failure& failure) {
    return platform::ReportFailure(failure);
  }
}

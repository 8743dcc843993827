// SPDX-License-Identifier: GPL-2.0-or-later
// tamblix-timer-bench: how evenly Timer1 ticks in the real window.
//
// Runs the real game window (GameForm on the SDL2 backend): first for a while on the menu, where a
// tick would do nothing and none is delivered (it counts them), then in a one-player match chosen
// by a click on item 0, where every tick plays a step, draws and presents the frame, and records
// the performance counter at the start of every Timer event. Prints the mean interval, its
// spread, the worst intervals and the drift of the match against the 10 ms schedule. Run from the project root (it
// reads Data/), with a display:
//
//   build/tamblix-timer-bench [seconds per phase, default 10]
//
// It measures; it asserts nothing.
#include <SDL.h>

#include <algorithm>
#include <atomic>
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
  const auto at = [&](double q) {
    return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))];
  };
  const double elapsed = static_cast<double>(phase.Stamps.back() - phase.Stamps.front()) * 1000.0 / frequency;
  const double drift = elapsed - 10.0 * static_cast<double>(ms.size());
  const long late = std::count_if(ms.begin(), ms.end(), [](double v) { return v > 11.0; });
  std::printf(
      "%-6s ticks %zu  mean %.4f ms  sd %.4f ms  min %.3f  p1 %.3f  median %.3f  p99 %.3f  max %.3f ms"
      "  over 11 ms: %ld  drift over %.1f s: %+.3f ms\n",
      phase.Name, n, mean, spread, sorted.front(), at(0.01), at(0.5), at(0.99), sorted.back(), late, elapsed / 1000.0,
      drift);
}

// The main window, found by its caption (the first window the game opens).
Uint32 MainWindowId() {
  for (Uint32 id = 1; id < 1000; ++id)
    if (SDL_Window* window = SDL_GetWindowFromID(id);
        window != nullptr && std::string(SDL_GetWindowTitle(window)) == "Tamblix")
      return id;
  return 0;
}

// A click on menu item 0 as the pointer gives it, from SDL's timer thread: the window's loop takes
// it like any other input.
Uint32 ClickItemZero(Uint32, void* clicked) {
  static_cast<std::atomic<Uint64>*>(clicked)->store(SDL_GetPerformanceCounter());  // when the menu phase ended
  const Uint32 window = MainWindowId();
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = window;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = 190;
    event.button.y = 60;
    SDL_PushEvent(&event);
  }
  return 0;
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

    // On the menu the ticks would do nothing and none should come: the menu phase counts them,
    // then a click on item 0 starts a one-player match, whose ticks are timed.
    Phase match{"match", {}};
    std::atomic<Uint64> clicked{0};
    std::size_t menuTicks = 0;
    match.Stamps.reserve(ticksPerPhase);
    timer.OnTimer = [&] {
      if (clicked.load() == 0) ++menuTicks;
      else match.Stamps.push_back(SDL_GetPerformanceCounter());
      tick();
      if (match.Stamps.size() >= ticksPerPhase) application.EndProgram();
    };
    const Uint64 start = SDL_GetPerformanceCounter();
    SDL_AddTimer(static_cast<Uint32>(seconds) * 1000, ClickItemZero, &clicked);
    const int status = application.Run(gameForm.Window());
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    std::printf("Timer1 at %d ms, %d s per phase, video driver %s\n", timer.Interval, seconds,
                SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?");
    const Uint64 end = clicked.load();
    std::printf("menu   ticks delivered over %.1f s: %zu (the loop sleeps while a tick would do nothing)\n",
                end == 0 ? 0.0 : static_cast<double>(end - start) / frequency, menuTicks);
    if (!match.Stamps.empty() && end != 0)
      std::printf("match  first tick %.3f ms after the click\n",
                  static_cast<double>(match.Stamps.front() - end) * 1000.0 / frequency);
    Report(match, frequency);
    return status;
  } catch (const platform::Failure& failure) {
    return platform::ReportFailure(failure);
  }
}

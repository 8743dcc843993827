// SPDX-License-Identifier: GPL-2.0-or-later
// For the tests of the SDL backend's loop: a loop that does not end by itself (a dialog that never
// closes) is ended from SDL's timer thread, so the test fails instead of hanging.
#pragma once

#include <SDL.h>

#include <atomic>

class LoopWatchdog {
 public:
  explicit LoopWatchdog(Uint32 milliseconds = 5000) : id_(SDL_AddTimer(milliseconds, Fire, this)) {}
  ~LoopWatchdog() { SDL_RemoveTimer(id_); }
  LoopWatchdog(const LoopWatchdog&) = delete;
  LoopWatchdog& operator=(const LoopWatchdog&) = delete;

  bool Fired() const { return fired_; }

 private:
  static Uint32 Fire(Uint32 /*interval*/, void* self) {
    static_cast<LoopWatchdog*>(self)->fired_ = true;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    return 0;
  }

  SDL_TimerID id_;
  std::atomic<bool> fired_{false};
};

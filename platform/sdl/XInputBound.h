// SPDX-License-Identifier: GPL-2.0-or-later
// A bound on the X events waiting in Xlib's queue. Under a flood of input from the X server (tens
// of thousands of events a second, more than SDL can take in) the queue would grow without end
// and the game would answer nothing, its close box included, until it had worked through it.
#pragma once

#include <SDL.h>

namespace platform {

// From the window's display on, pointer motion, key and button presses are dropped as they are
// read when the queue already holds thousands of events, or when they are older than a quarter
// of a second (the game is behind a flood); releases and every other event (the close box, an uncovering,
// focus) are kept. Called for each window as it opens; nothing on other video drivers. The game
// takes its pointer and keys as core X events (X's input extension is asked for none of its own:
// those could not be dropped as they are read), so touch screens act as a pointer only.
#ifdef _WIN32
inline void BoundXInputQueue(SDL_Window*) {}  // Windows' own queue is bounded
#else
void BoundXInputQueue(SDL_Window* window);
#endif

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
// The processor time the calling thread has spent, which the synthesizer's budget is kept by.
#pragma once

#include <time.h>

namespace platform {

inline double ThreadSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace platform

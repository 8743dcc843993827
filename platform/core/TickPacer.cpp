// SPDX-License-Identifier: GPL-2.0-or-later
// Fixed deadlines for the Timer events.
//
// Each deadline is the one before plus the interval, not "now" plus the interval, so a late
// wake-up does not push every later tick back: over many ticks the mean interval is exactly the
// interval asked for. When the clock has run past the next deadline as well (a handler that took
// longer than an interval, a modal dialog), the missed ticks are dropped and the deadlines start
// again from now.

#include "platform/TickPacer.h"

namespace platform {

namespace {

// A timer interval below one millisecond would fire on every look at the clock.
std::int64_t IntervalMicroseconds(std::int32_t intervalMs) {
  return static_cast<std::int64_t>(intervalMs < 1 ? 1 : intervalMs) * 1000;
}

}  // namespace

void TickPacer::Start(std::int64_t now, std::int32_t intervalMs) { next_ = now + IntervalMicroseconds(intervalMs); }

bool TickPacer::Due(std::int64_t now, std::int32_t intervalMs) {
  if (now < next_) return false;
  next_ += IntervalMicroseconds(intervalMs);
  if (next_ <= now) next_ = now + IntervalMicroseconds(intervalMs);
  return true;
}

std::int64_t TickPacer::WaitFor(std::int64_t now) const { return next_ > now ? next_ - now : 0; }

}  // namespace platform

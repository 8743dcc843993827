// SPDX-License-Identifier: GPL-2.0-or-later
// Paces the Timer events against a monotonic clock: fixed deadlines one interval apart, so the
// mean interval does not drift; after a stall (a dialog, a slow frame) the next deadline starts
// afresh from now instead of firing a burst of catch-up ticks.
#pragma once

#include <cstdint>

namespace platform {

class TickPacer {
 public:
  // `now` and the results are in microseconds of a monotonic clock.
  void Start(std::int64_t now, std::int32_t intervalMs);

  // True when a Timer event is due at `now`; the next deadline is then set.
  bool Due(std::int64_t now, std::int32_t intervalMs);

  // Microseconds until the next deadline (0 when it has passed).
  std::int64_t WaitFor(std::int64_t now) const;

  // Restarts the deadlines from `now` (after a modal dialog has been up).
  void Resync(std::int64_t now, std::int32_t intervalMs) { Start(now, intervalMs); }

  std::int64_t NextDeadline() const { return next_; }

 private:
  std::int64_t next_ = 0;
};

}  // namespace platform

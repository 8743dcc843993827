// SPDX-License-Identifier: GPL-2.0-or-later
// The pacing of Timer1 on a made-up clock: fixed deadlines, late wake-ups that do not add up,
// interval changes, and no burst of ticks after a stall.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <vector>

#include "platform/TickPacer.h"

namespace {

using platform::TickPacer;

constexpr std::int64_t kMs = 1000;  // the pacer counts microseconds

// Runs an event loop on a fake clock: it sleeps until the deadline the pacer gives, wakes up
// late by `lateness(tick)` microseconds, and records the clock at every tick.
std::vector<std::int64_t> RunTicks(int ticks, std::int32_t intervalMs, const std::function<std::int64_t(int)>& lateness,
                                   std::int64_t start = 5 * kMs) {
  TickPacer pacer;
  std::int64_t now = start;
  pacer.Start(now, intervalMs);
  std::vector<std::int64_t> times;
  while (static_cast<int>(times.size()) < ticks) {
    now += pacer.WaitFor(now) + lateness(static_cast<int>(times.size()));
    if (pacer.Due(now, intervalMs)) times.push_back(now);
  }
  return times;
}

struct LatenessCase {
  const char* Name;
  std::int64_t MaxLate;  // microseconds; below one interval
};

void PrintTo(const LatenessCase& c, std::ostream* os) { *os << c.Name << " (late by up to " << c.MaxLate << " us)"; }

class TickPacerLateness : public ::testing::TestWithParam<LatenessCase> {};

// Tick k comes at start + (k + 1) intervals plus only its own lateness: earlier late wake-ups
// never shift the later ticks, so over 10 s the mean is exactly 10 ms.
TEST_P(TickPacerLateness, TicksStayOnTheirDeadlines) {
  const LatenessCase& c = GetParam();
  std::mt19937 jitter(7);
  std::uniform_int_distribution<std::int64_t> late(0, c.MaxLate);
  std::vector<std::int64_t> lateBy;
  auto lateness = [&](int) {
    lateBy.push_back(late(jitter));
    return lateBy.back();
  };
  constexpr int kTicks = 1000;
  constexpr std::int64_t kStart = 5 * kMs;
  const std::vector<std::int64_t> times = RunTicks(kTicks, 10, lateness, kStart);

  ASSERT_EQ(times.size(), static_cast<std::size_t>(kTicks));
  ASSERT_EQ(lateBy.size(), static_cast<std::size_t>(kTicks));  // one wake-up per tick: no early ones
  for (int k = 0; k < kTicks; ++k) ASSERT_EQ(times[k], kStart + (k + 1) * 10 * kMs + lateBy[k]) << "tick " << k;

  // So the mean of the measured intervals differs from 10 ms only by the first and last lateness.
  const double mean = static_cast<double>(times.back() - times.front()) / (kTicks - 1);
  EXPECT_NEAR(mean, 10.0 * kMs, static_cast<double>(c.MaxLate) / (kTicks - 1) + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Jitter, TickPacerLateness,
                         ::testing::Values(LatenessCase{"OnTime", 0}, LatenessCase{"UpToOneMs", 1 * kMs},
                                           LatenessCase{"UpToNineMs", 9 * kMs},
                                           LatenessCase{"JustUnderInterval", 10 * kMs - 1}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(TickPacer, NotDueBeforeTheDeadlineAndWaitForCountsDown) {
  TickPacer pacer;
  pacer.Start(1000, 10);
  EXPECT_EQ(pacer.NextDeadline(), 11000);
  EXPECT_EQ(pacer.WaitFor(1000), 10000);
  EXPECT_FALSE(pacer.Due(10999, 10));
  EXPECT_EQ(pacer.WaitFor(10999), 1);
  EXPECT_EQ(pacer.NextDeadline(), 11000);  // a look that is not due moves nothing
  EXPECT_TRUE(pacer.Due(11000, 10));
  EXPECT_FALSE(pacer.Due(11000, 10));  // one tick per deadline
  EXPECT_EQ(pacer.NextDeadline(), 21000);
  EXPECT_EQ(pacer.WaitFor(25000), 0);  // a deadline that has passed means no wait
}

// The interval is read anew at every tick: the deadline after a tick is that tick's deadline plus
// the interval it was given.
TEST(TickPacer, IntervalChangeTakesEffectAtTheNextTick) {
  TickPacer pacer;
  pacer.Start(0, 10);
  std::int64_t now = 0;
  auto tickAt = [&](std::int32_t interval) {
    now = pacer.NextDeadline();
    EXPECT_TRUE(pacer.Due(now, interval));
    return pacer.NextDeadline() - now;
  };
  EXPECT_EQ(tickAt(10), 10 * kMs);
  EXPECT_EQ(tickAt(25), 25 * kMs);
  EXPECT_EQ(tickAt(25), 25 * kMs);
  EXPECT_EQ(tickAt(1), 1 * kMs);
  EXPECT_EQ(tickAt(0), 1 * kMs);  // never a deadline that is always due
}

// A stall (a dialog, a slow handler) that overruns many deadlines gives one tick and then fresh
// deadlines counted from the moment of that tick.
TEST(TickPacer, StallGivesOneTickNotABurst) {
  TickPacer pacer;
  pacer.Start(0, 10);
  ASSERT_TRUE(pacer.Due(10 * kMs, 10));
  const std::int64_t afterStall = 510 * kMs + 300;  // 500 ms late, 50 deadlines missed
  EXPECT_TRUE(pacer.Due(afterStall, 10));
  EXPECT_FALSE(pacer.Due(afterStall, 10));
  EXPECT_EQ(pacer.NextDeadline(), afterStall + 10 * kMs);

  // In the next 100 ms of an on-time loop there are 10 ticks, not 60.
  int ticks = 0;
  for (std::int64_t now = afterStall; now <= afterStall + 100 * kMs; now += 100)
    if (pacer.Due(now, 10)) ++ticks;
  EXPECT_EQ(ticks, 10);

  // A wake-up late by exactly one interval also starts afresh rather than firing twice.
  TickPacer exact;
  exact.Start(0, 10);
  EXPECT_TRUE(exact.Due(20 * kMs, 10));
  EXPECT_FALSE(exact.Due(20 * kMs, 10));
  EXPECT_EQ(exact.NextDeadline(), 30 * kMs);
}

TEST(TickPacer, ResyncRestartsFromNow) {
  TickPacer pacer;
  pacer.Start(0, 10);
  pacer.Resync(123456, 10);
  EXPECT_FALSE(pacer.Due(123456 + 10 * kMs - 1, 10));
  EXPECT_TRUE(pacer.Due(123456 + 10 * kMs, 10));
}

}  // namespace

// SPDX-License-Identifier: GPL-2.0-or-later
// Whole ticks through the runner's code path on the headless backend.
#include <benchmark/benchmark.h>

#include <ostream>
#include <random>
#include <streambuf>

#include "game/MatchState.h"
#include "runner/Runner.h"

namespace {

// Swallows what it is given, so the tick lines are formatted but not written anywhere.
class NullBuffer : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  int overflow(int c) override { return c; }
};

runner::Command Make(runner::CommandKind kind, std::int64_t number = 1) {
  runner::Command c;
  c.Kind = kind;
  c.Number = number;
  return c;
}

// A two-player match where both players press and release their keys at random, with tick lines
// formatted as the runner prints them. One iteration is a million ticks.
void BM_MillionTicksWithRandomKeys(benchmark::State& state) {
  NullBuffer sink;
  std::ostream out(&sink);
  std::mt19937 keys(7);
  std::uniform_real_distribution<float> unit(0.0f, 0.99f);
  const std::int16_t codes[] = {37, 38, 39, 65, 68, 87};
  for (auto _ : state) {
    runner::Runner r(out);
    r.Start();
    for (int i = 0; i < 64; ++i) r.RandomQueue().push_back(unit(keys));
    r.Execute(Make(runner::CommandKind::Click, 1));
    const runner::Command tick = Make(runner::CommandKind::Tick);
    for (int t = 0; t < 1000000; ++t) {
      if (r.RandomQueue().size() < 8) {
        for (int i = 0; i < 64; ++i) r.RandomQueue().push_back(unit(keys));
      }
      if ((keys() & 7) == 0) {
        const auto kind = (keys() & 1) ? runner::CommandKind::KeyDown : runner::CommandKind::KeyUp;
        r.Execute(Make(kind, codes[keys() % 6]));
      }
      r.Execute(tick);
    }
    benchmark::DoNotOptimize(game::Bomb.X);
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_MillionTicksWithRandomKeys)->Iterations(1)->Unit(benchmark::kMillisecond);

// One tick of a match with everything a window would show: clearing, the net, six masked blits and
// the labels, then the composed 640 x 480 picture.
void BM_TickComposed(benchmark::State& state) {
  NullBuffer sink;
  std::ostream out(&sink);
  runner::Runner r(out);
  r.Start();
  std::mt19937 values(3);
  std::uniform_real_distribution<float> unit(0.0f, 0.99f);
  for (int i = 0; i < 64; ++i) r.RandomQueue().push_back(unit(values));
  r.Execute(Make(runner::CommandKind::Click, 1));
  const runner::Command tick = Make(runner::CommandKind::Tick);
  platform::Canvas canvas;
  for (auto _ : state) {
    if (r.RandomQueue().size() < 8) {
      for (int i = 0; i < 64; ++i) r.RandomQueue().push_back(unit(values));
    }
    r.Execute(tick);
    r.Game().Window().Compose(canvas);
    benchmark::DoNotOptimize(canvas.Pixels.data());
  }
}
BENCHMARK(BM_TickComposed)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

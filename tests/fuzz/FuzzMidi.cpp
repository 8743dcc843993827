// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer target: the check of a tune and the tune it gives (platform::ReadTune). Either the
// check names a problem, or the tune is one to play: a length of at least a millisecond, events
// in time order within it, each a channel message with data bytes below 128, and no crowd the
// synthesizer could not play in time. Anything else (a crash, a sanitizer report, an exception)
// is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/MidiFile.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz-midi: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  platform::Tune tune;
  const std::string problem = platform::ReadTune(bytes, tune);
  if (problem != platform::MidiFileProblem(bytes)) Finding("the check and the reading disagree");
  if (!problem.empty()) return 0;
  if (!(tune.Length >= 0.001)) Finding("a tune of no length passed");
  double last = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < tune.Events.size(); ++i) {
    const platform::TuneEvent& e = tune.Events[i];
    if (!(e.Seconds >= last) || e.Seconds > tune.Length) Finding("an event out of time order or past the end");
    last = e.Seconds;
    if (e.Status < 0x80 || e.Status >= 0xF0 || e.Data1 > 127 || e.Data2 > 127) Finding("not a channel message");
    while (e.Seconds - tune.Events[first].Seconds > platform::kCrowdSeconds) ++first;
    if (i - first + 1 > platform::kMaxCrowdedEvents) Finding("a crowd of events passed");
  }
  if (tune.Events.size() > bytes.size() / 2) Finding("more events than the file can hold");
  return 0;
}

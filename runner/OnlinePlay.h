// SPDX-License-Identifier: GPL-2.0-or-later
// tamblix-trace --host PORT / --join ADDRESS:PORT: one side of an online match played from a
// script over UDP, the ticks paced in real time. The script holds this side's player's keys and
// ticks (and, on the host, the random values and the `click 1` that starts the match); both
// sides print the transcript of the confirmed ticks, then a `net` line.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace runner {

struct OnlineArguments {
  bool Host = false;
  std::string Address;  // the host's, for a guest
  std::uint16_t Port = 0;
  std::string RecordFile;                // where the replay goes; none when empty
  std::int64_t WaitMicros = 60'000'000;  // how long a host waits for its guest
};

// A side's script made ready to play: its key events at its own ticks, the ticks in all, and on
// the host the random values. A line that does not belong in it is a Script failure naming it.
struct OnlineScript {
  struct Key {
    std::uint32_t Tick;
    std::uint8_t Event;
  };
  std::vector<Key> Keys;
  std::uint32_t Ticks = 0;
  std::vector<float> Randoms;
};
OnlineScript ReadOnlineScript(std::istream& script, bool host);

// Plays the match and returns the exit status: 0 when it was played to its end in agreement.
int PlayOnline(const OnlineArguments& arguments, std::istream& script, std::ostream& trace);

}  // namespace runner

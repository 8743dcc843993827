// SPDX-License-Identifier: GPL-2.0-or-later
// The standard streams a program was started with. A stream its parent left closed (`2>&-`) is
// held open on /dev/null before anything else is opened, so that no file or connection opened
// later takes its number: a warning written to stderr would otherwise go into the X connection, a
// font be read as the script, a screenshot written as the trace.
#pragma once

#include <string_view>

namespace platform {

struct ClosedStreams {
  bool Input = false;
  bool Output = false;
  bool Error = false;
};

// Holds the closed ones of 0, 1 and 2 on /dev/null; says which were closed.
ClosedStreams HoldClosedStandardStreams();

// Writes `text` whole to standard output, unbuffered; a write error (a full disk, /dev/full, a
// closed pipe) raises an Output failure naming standard output and why.
void WriteStandardOutput(std::string_view text);

}  // namespace platform

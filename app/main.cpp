// SPDX-License-Identifier: GPL-2.0-or-later
// Tamblix: the game in its window.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/Options.h"
#include "platform/Failure.h"
#include "platform/StandardStreams.h"

int main(int argc, char** argv) {
  // Before anything opens a file or a connection: a closed stderr would otherwise become the X
  // connection, and the first warning line go into the X protocol.
  const platform::ClosedStreams closed = platform::HoldClosedStandardStreams();
  const app::ParsedOptions parsed = app::ParseOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (!parsed.Error.empty()) {
    platform::Warn("", parsed.Error);
    std::fputs("Try 'tamblix --help' for the options.\n", stderr);
    return 2;
  }
  const app::Options& options = parsed.Values;
  try {
    if (options.Help || options.Version) {
      if (closed.Output) platform::Fail(platform::FailureKind::Output, "standard output", "is closed");
      platform::WriteStandardOutput(options.Help ? app::HelpText() : app::VersionText());
      return 0;
    }
    // PlayGame reports what goes wrong once the display is up; what comes here is from before it
    // (no display, a replay that cannot be played, the application not starting).
    return app::PlayGame(options);
  } catch (...) {
    return platform::ReportFailure(platform::FailureFrom(std::current_exception(), "start-up"));
  }
}

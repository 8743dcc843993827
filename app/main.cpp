// Tamblix: the game in its window.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/Options.h"
#include "platform/Failure.h"

int main(int argc, char** argv) {
  const app::ParsedOptions parsed = app::ParseOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (!parsed.Error.empty()) {
    std::cerr << "tamblix: " << parsed.Error << "\nTry 'tamblix --help' for the options.\n";
    return 2;
  }
  const app::Options& options = parsed.Values;
  if (options.Help) {
    std::cout << app::HelpText();
    return 0;
  }
  if (options.Version) {
    std::cout << app::VersionText();
    return 0;
  }
  // PlayGame reports what goes wrong once the display is up; what comes here is from before it
  // (no display, a replay that cannot be played, the application not starting).
  try {
    return app::PlayGame(options);
  } catch (...) {
    return platform::ReportFailure(platform::FailureFrom(std::current_exception(), "start-up"));
  }
}

// Tamblix: the game in its window.
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "game/MatchState.h"
#include "platform/Failure.h"
#include "platform/GameFolder.h"
#include "platform/sdl/SdlApplication.h"
#include "ui/GameForm.h"
#include "ui/Language.h"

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
  // Still to be carried out here as the window learns them: options.Scale and options.FullScreen
  // (the window), options.Music and options.Volume (the music player), options.ReplayFile and
  // options.Speed (the replays).
  try {
    platform::EnterGameFolder();  // Data/ beside the program or in its share folder, from any folder
    platform::SdlApplication application;
    try {
      ui::SetLanguage(options.Language.value_or("ru"));  // before the game's windows are made
      ui::GameForm gameForm(application);
      return application.Run(gameForm.Window());
    } catch (...) {
      // Reported while the application, and with it the display, is still up: the report shows
      // its window.
      return platform::ReportFailure(platform::FailureFrom(std::current_exception(), "the game"));
    }
  } catch (...) {  // no display, or the application could not start
    return platform::ReportFailure(platform::FailureFrom(std::current_exception(), "start-up"));
  }
}

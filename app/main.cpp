// Tamblix: the game in its window.
#include <memory>

#include "game/MatchState.h"
#include "platform/Failure.h"
#include "platform/GameFolder.h"
#include "platform/sdl/SdlApplication.h"
#include "ui/GameForm.h"

int main(int /*argc*/, char** /*argv*/) {
  try {
    platform::EnterGameFolder();  // Data/ beside the program or in its share folder, from any folder
    platform::SdlApplication application;
    ui::GameForm gameForm(application);
    return application.Run(gameForm.Window());
  } catch (const platform::Failure& failure) {
    return platform::ReportFailure(failure);
  }
}

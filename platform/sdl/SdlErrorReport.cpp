// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sdl/SdlErrorReport.h"

#include <SDL.h>

#include <cstdio>
#include <exception>

#include "platform/ErrorReport.h"
#include "platform/Failure.h"

namespace platform {

bool ShowErrorReport(const std::string& title, const std::string& text, const ErrorReportWindows& windows) {
  // The form is built inside the try too, so a failure in its constructor, like one while it
  // shows, leads on to the message box.
  try {
    ErrorReportForm report(title, text);
    windows.ShowOwn(report.Window());
    return true;
  } catch (...) {
    const Failure failure = FailureFrom(std::current_exception(), "the error report's window");
    Warn(failure.Subject(), failure.Reason());
  }
  std::string why;
  if (windows.ShowSdlBox(title, text, why)) return true;
  Warn("", "SDL's message box cannot be shown either: " + why);
  return false;
}

bool ShowSdlMessageBox(const std::string& title, const std::string& text, std::string& why) {
  // SDL returns 0 for success; the null parent ties the box to no window, so none need be open.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0) return true;
  why = SdlError();
  return false;
}

std::string SdlError() {
  const char* error = SDL_GetError();
  // Returned as a copy, since a later SDL call can overwrite the buffer that SDL_GetError points
  // to.
  return error != nullptr && *error != '\0' ? error : "unknown SDL error";
}

}  // namespace platform

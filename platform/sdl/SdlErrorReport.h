// SPDX-License-Identifier: GPL-2.0-or-later
// The error report on SDL: the game's own window (ErrorReportForm), which needs nothing of the
// display but a plain window; SDL's message box where that window cannot be opened. The line on
// stderr that ReportFailure writes first is there either way.
#pragma once

#include <functional>
#include <string>

#include "platform/Form.h"

namespace platform {

// The two ways of showing a report, held apart so that the choice between them can be tried.
struct ErrorReportWindows {
  // Runs the report's form modally until it closes; raises a failure when its window cannot open.
  std::function<void(Form& report)> ShowOwn;
  // SDL's message box; false, with the reason in `why`, when it could not be shown.
  std::function<bool(const std::string& title, const std::string& text, std::string& why)> ShowSdlBox;
};

// Shows the message in the game's own window, or where that cannot be done in SDL's message box,
// writing each way that failed to stderr. False when neither could show it.
bool ShowErrorReport(const std::string& title, const std::string& text, const ErrorReportWindows& windows);

// SDL_ShowSimpleMessageBox, its answer checked: it fails on an X server without core fonts.
bool ShowSdlMessageBox(const std::string& title, const std::string& text, std::string& why);

// SDL's last error, or "unknown SDL error" when it gives none: for the message box's failure here
// and for those of the display and the windows (SdlApplication.cpp, SdlWindow.cpp).
std::string SdlError();

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
// The error report's window: the message of a failure that ends the program (the file or the
// operation, and the reason), wrapped to fit, beside an error sign, and an OK button that Enter,
// Escape, Space and a click press. Composed like every other form, so a headless picture of it is
// exactly what the window shows.
#pragma once

#include <string>
#include <vector>

#include "platform/Form.h"

namespace platform {

class ErrorReportForm {
 public:
  ErrorReportForm(const std::string& title, const std::string& message);

  Form& Window() { return form_; }
  const std::vector<std::string>& Lines() const { return lines_; }  // the message as it is shown

  Button* OK = nullptr;

  static FontSpec MessageFont();
  static constexpr int MaxTextWidth = 400;  // pixels of a line of the message
  static constexpr int MaxLines = 12;       // a longer message ends its last line with "..."

 private:
  std::vector<std::string> lines_;
  Form form_;
};

// The text as lines no wider than `width` pixels in `font`: broken at spaces, at its own line
// breaks, and inside a word too long for a line (after a '/' where it has one). Control characters
// and bytes that are not UTF-8 show as '?'.
std::vector<std::string> WrapText(const FontSpec& font, const std::string& utf8, int width);

}  // namespace platform

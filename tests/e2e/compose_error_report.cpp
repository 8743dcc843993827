// SPDX-License-Identifier: GPL-2.0-or-later
// compose-error-report TITLE MESSAGE: the error report's window for the message, composed
// headlessly by the same code as the real window, written to stdout as a binary PPM. The window
// tests compare the real window with it pixel for pixel.
#include <cstdio>
#include <vector>

#include "platform/ErrorReport.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: compose-error-report TITLE MESSAGE\n", stderr);
    return 2;
  }
  platform::ErrorReportForm report(argv[1], argv[2]);
  platform::Canvas canvas;
  report.Window().Compose(canvas);
  std::vector<unsigned char> rgb;
  rgb.reserve(canvas.Pixels.size() * 3);
  for (const platform::Pixel pixel : canvas.Pixels) {
    rgb.push_back(static_cast<unsigned char>(pixel >> 16));
    rgb.push_back(static_cast<unsigned char>(pixel >> 8));
    rgb.push_back(static_cast<unsigned char>(pixel));
  }
  std::printf("P6 %d %d 255\n", canvas.Width, canvas.Height);
  std::fwrite(rgb.data(), 1, rgb.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

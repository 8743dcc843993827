// SPDX-License-Identifier: GPL-2.0-or-later
// A picture taken one row at a time from the top, as a decoder gives it, and kept as runs where
// they save room (platform/Picture.h) without the whole picture ever held beside its runs.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/Picture.h"

namespace platform {

class PictureRows {
 public:
  // Sets out's size; out holds no pixels yet.
  void Begin(Picture& out, int width, int height);
  // Room for the next row's pixels, to be filled before the next call or Finish.
  Pixel* Next();
  // Rows never asked for are black. The picture is complete after this.
  void Finish();

 private:
  void Take();         // the row last handed out
  void BecomeWhole();  // the rows so far into whole pixels, and every row after them
  Picture* out_ = nullptr;
  std::size_t width_ = 0, height_ = 0, rows_ = 0;
  bool handedOut_ = false;  // a row was handed out and not taken yet
  bool whole_ = false;
  std::vector<Pixel> row_;
  std::vector<PictureRun> runs_;
  std::vector<Pixel> kept_;
  std::vector<std::uint32_t> rowRuns_;
};

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
// Pictures: decoded once into 0x00RRGGBB pixels, shared by whoever holds them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using Pixel = std::uint32_t;  // 0x00RRGGBB; the top byte is always 0

// A stretch of one row of a picture, in a picture kept as runs: `Length` pixels all of colour
// `Value` (a solid run), or `Length` pixels of their own taken from Pixels from index `Value`.
struct PictureRun {
  std::uint16_t Length = 0;
  bool Solid = false;
  std::uint32_t Value = 0;
};

// A picture holds its pixels in one of two forms, with the same pixels either way:
//  - whole: Runs is empty and Pixels holds Width * Height pixels, row by row from the top;
//  - as runs: each row y is the runs Runs[RowRuns[y]] to Runs[RowRuns[y + 1] - 1], left to right,
//    covering it exactly, and Pixels holds only the pixels of the runs that are not solid.
// The sprites of the game are mostly flat colour (a mask is black and white, a frame picture a
// figure on black), which runs keep in a tenth of the room and blit with fills and skips.
struct Picture {
  int Width = 0;
  int Height = 0;
  std::vector<Pixel> Pixels;
  std::vector<PictureRun> Runs;
  std::vector<std::uint32_t> RowRuns;  // Height + 1 entries when kept as runs
  std::string Path;                    // the path as the game asked for it ("Data/menu.jpg")

  bool KeptAsRuns() const { return !Runs.empty(); }
  Pixel At(int x, int y) const;
  // Writes pixels [x0, x1) of row y to out[0 .. x1 - x0).
  void ReadRow(int y, int x0, int x1, Pixel* out) const;
};

// Every pixel of the picture, row by row from the top, whichever form it is kept in.
std::vector<Pixel> AllPixels(const Picture& picture);

// Keeps a whole picture as runs when that takes markedly less room; the pixels stay the same.
void KeepAsRuns(Picture& picture);

using PictureRef = std::shared_ptr<const Picture>;

// The largest picture the game takes: its window's client area. No picture of the game is larger
// (the backgrounds are exactly this), and a larger one could never be shown whole; bounding each
// side keeps a valid but absurd folder (66 pictures of 4096 x 4096 took 4.2 GB and 14 s to start)
// to a clear refusal of its first such picture.
constexpr int MaxPictureWidth = 640;
constexpr int MaxPictureHeight = 480;

// Opens a BMP or JPEG file through ReadDataFile (platform/DataFile.h). A file that is missing, no
// plain file, too large, empty, damaged anywhere (each BMP header field is checked against the
// file, every warning of the JPEG decoder is a failure), larger than MaxPictureWidth x
// MaxPictureHeight or not a picture of its format raises a DataFile failure naming the file read
// and the reason: a damaged picture is never drawn.
PictureRef LoadPictureFile(const std::string& path);

}  // namespace platform

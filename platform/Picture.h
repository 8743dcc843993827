// Pictures: decoded once into 0x00RRGGBB pixels, shared by whoever holds them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/DataFile.h"

namespace platform {

using Pixel = std::uint32_t;  // 0x00RRGGBB; the top byte is always 0

struct Picture {
  int Width = 0;
  int Height = 0;
  std::vector<Pixel> Pixels;  // Width * Height, row by row from the top
  std::string Path;           // the path as the game asked for it ("Data/menu.jpg")

  Pixel At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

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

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

// Opens a BMP or JPEG file through ReadDataFile (platform/DataFile.h). A file that is missing, no
// plain file, too large, empty, truncated or not a picture of its format raises a DataFile
// failure naming the file read and the reason.
PictureRef LoadPictureFile(const std::string& path);

}  // namespace platform

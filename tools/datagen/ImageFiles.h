// SPDX-License-Identifier: GPL-2.0-or-later
// Writing the game's picture files: 24-bit Windows bitmaps by our own writer, JPEG through
// SDL2_image, PNG (for previews only) through Cairo. Each failure names the file and the reason.
#pragma once

#include <string>

#include "tools/datagen/Raster.h"

namespace datagen {

// An uncompressed 24-bit BMP with the 40-byte info header, rows bottom-up, padded to 4 bytes.
void WriteBmp(const std::string& path, const Image& image);
// A baseline JPEG at the given quality (1..100).
void WriteJpeg(const std::string& path, const Image& image, int quality);
// Decodes a picture file (any format SDL2_image reads).
Image ReadPicture(const std::string& path);
void WritePng(const std::string& path, const Image& image);

}  // namespace datagen

// SPDX-License-Identifier: GPL-2.0-or-later
// The two picture formats of the game's data, each decoded by code that checks the file as it
// goes. Used by LoadPictureFile (PictureFile.cpp); every failure names `path`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Picture.h"

namespace platform {

// Raises a DataFile failure unless width x height is within 1 x 1 to MaxPictureWidth x MaxPictureHeight.
void CheckPictureSize(const std::string& path, std::int64_t width, std::int64_t height);

// A Windows bitmap: the OS/2 core header or a Windows info header of 40 to 124 bytes; 1, 4 and
// 8 bits through a palette (plain or run-length coded), 16 and 32 bits (plain or bit fields),
// 24 bits. Fills width, height and pixels of `out`.
void DecodeBmp(const std::string& path, const std::vector<std::uint8_t>& bytes, Picture& out);

// A JPEG (baseline or progressive; greyscale, YCbCr, RGB, CMYK or YCCK) through libjpeg, any of
// its warnings a failure. Fills width, height and pixels of `out`, kept as runs where they save
// room (platform/core/PictureRows.h).
void DecodeJpeg(const std::string& path, const std::vector<std::uint8_t>& bytes, Picture& out);

}  // namespace platform

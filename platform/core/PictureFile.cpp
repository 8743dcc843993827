// SPDX-License-Identifier: GPL-2.0-or-later
// Picture files: the bytes read once by ReadDataFile, the format told by its first bytes, then
// decoded by the format's own checked decoder into 0x00RRGGBB pixels, kept as runs where
// that saves room (platform/Picture.h): a bitmap once decoded, a JPEG row by row as it decodes.
#include <memory>

#include "platform/DataFile.h"
#include "platform/Failure.h"
#include "platform/Picture.h"
#include "platform/core/PictureDecoders.h"

namespace platform {

namespace {

std::string NotAPicture(const std::string& path) {
  if (EndsWithIgnoringAsciiCase(path, ".bmp")) return "not a BMP picture";
  if (EndsWithIgnoringAsciiCase(path, ".jpg") || EndsWithIgnoringAsciiCase(path, ".jpeg")) return "not a JPEG picture";
  return "not a BMP or JPEG picture";
}

}  // namespace

void CheckPictureSize(const std::string& path, std::int64_t width, std::int64_t height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width < 1 || height < 1) Fail(FailureKind::DataFile, path, "picture size " + size + " has no pixels");
  if (width > MaxPictureWidth || height > MaxPictureHeight) {
    Fail(FailureKind::DataFile, path,
         "picture size " + size + " is larger than the " + std::to_string(MaxPictureWidth) + " x " +
             std::to_string(MaxPictureHeight) + " the game's window shows");
  }
}

PictureRef LoadPictureFile(const std::string& asked) {
  const DataFile file = ReadDataFile(asked);
  const std::vector<std::uint8_t>& b = file.Bytes;
  auto picture = std::make_shared<Picture>();
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') {
    DecodeBmp(file.Path, b, *picture);
    KeepAsRuns(*picture);
  } else if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8) {
    DecodeJpeg(file.Path, b, *picture);
  } else {
    Fail(FailureKind::DataFile, file.Path, NotAPicture(file.Path));
  }
  picture->Path = asked;
  return picture;
}

}  // namespace platform

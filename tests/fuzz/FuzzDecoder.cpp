// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer targets of one picture decoder each, straight from memory: fuzz-bmp (our bitmap
// reader) and fuzz-jpeg (libjpeg with every warning a failure), FUZZ_BMP telling which. Each
// input gives either a picture within the game's bounds whose pixels are all 0x00RRGGBB, or a
// DataFile failure naming the file with a printable reason. A picture accepted is also decoded by
// SDL2_image, the decoder the game used before: where that one takes it too, the size must be the
// same, and for bitmaps the pixels (16-bit and bit-field ones aside, whose channels SDL widens by
// rules of its own blitters). JPEG pixels are not compared here: damage that libjpeg does not
// notice (a Huffman table spoilt within its rules) decodes differently with SDL2_image's smaller
// input buffer; the picture tests compare the pixels of every valid sample and data picture.
// Anything else is a finding.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Failure.h"
#include "platform/Picture.h"
#include "platform/core/PictureDecoders.h"
#include "tests/fuzz/PictureForm.h"

namespace {

const std::string kPath = FUZZ_BMP ? "Data/input.bmp" : "Data/input.jpg";

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "fuzz-%s: %s\n", FUZZ_BMP ? "bmp" : "jpeg", what);
  std::abort();
}

// Whether SDL's pixels are to be matched exactly: everything but 16-bit and bit-field bitmaps.
bool ComparedExactly(const std::vector<std::uint8_t>& b) {
  if (!FUZZ_BMP) return true;
  if (b.size() < 34) return false;
  const unsigned infoSize = b[14] | b[15] << 8 | b[16] << 16 | static_cast<unsigned>(b[17]) << 24;
  if (infoSize == 12) return true;
  const unsigned bits = b[28] | b[29] << 8, compression = b[30];
  return bits != 16 && bits != 32 && (compression == 0 || compression == 1 || compression == 2);
}

void CompareWithSdlImage(const std::vector<std::uint8_t>& bytes, const platform::Picture& picture) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* decoded = FUZZ_BMP ? IMG_LoadBMP_RW(rw) : IMG_LoadJPG_RW(rw);
  SDL_RWclose(rw);
  if (decoded == nullptr) return;
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_XRGB8888, 0);
  SDL_FreeSurface(decoded);
  if (rgb == nullptr) return;
  if (rgb->w != picture.Width || rgb->h != picture.Height) Finding("a size other than SDL2_image's");
  if (FUZZ_BMP) {
    for (int y = 0; y < rgb->h; ++y) {
      const auto* row =
          reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch);
      for (int x = 0; x < rgb->w; ++x) {
        if ((row[x] & 0xFFFFFF) != picture.At(x, y)) Finding("pixels other than SDL2_image's");
      }
    }
  }
  SDL_FreeSurface(rgb);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  platform::Picture picture;
  try {
    if (FUZZ_BMP) {
      platform::DecodeBmp(kPath, bytes, picture);
    } else {
      platform::DecodeJpeg(kPath, bytes, picture);
    }
  } catch (const platform::Failure& failure) {
    if (failure.Kind() != platform::FailureKind::DataFile) Finding("a failure other than DataFile");
    if (failure.Subject() != kPath) Finding("a failure naming another file");
    if (failure.Reason().empty()) Finding("a failure without a reason");
    for (const char c : failure.Reason()) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
        Finding("an unprintable reason");
    }
    return 0;
  }
  if (const char* fault = PictureFormFault(picture)) Finding(fault);
  if (ComparedExactly(bytes)) CompareWithSdlImage(bytes, picture);
  return 0;
}

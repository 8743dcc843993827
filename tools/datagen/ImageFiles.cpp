// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/datagen/ImageFiles.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace datagen {

namespace {

// Saves images as BMP, JPEG or PNG and loads pictures back. A BMP is assembled in memory, with
// PutLe adding numbers least significant byte first, and then written in one go; the other formats
// go through SDL2_image or Cairo. Pixels are 32-bit values with blue in the lowest byte, then
// green and red, and both the BMP loop and the SDL surface format rely on that layout. Failures
// are thrown as std::runtime_error with the path in front.
void PutLe(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
}

void WriteWhole(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error(path + ": cannot be created: " + std::strerror(errno));
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing comes before either result is tested, so the handle is released on failure too, and an
  // error while flushing is noticed.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) throw std::runtime_error(path + ": cannot be written: " + std::strerror(errno));
}

// Lets unique_ptr free a surface on every way out, including the throws.
struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

}  // namespace

void WriteBmp(const std::string& path, const Image& image) {
  // Rounds the row up to a multiple of 4. A width of 5 gives (15 + 3) & ~3 = 16, so one padding
  // byte; a width of 100 stays at 300.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.Width) * 3 + 3) & ~3u;
  const std::uint32_t dataBytes = rowBytes * static_cast<std::uint32_t>(image.Height);
  const std::uint32_t headerBytes = 14 + 40;
  std::vector<unsigned char> out;
  out.reserve(headerBytes + dataBytes);
  // BITMAPFILEHEADER
  out.push_back('B');
  out.push_back('M');
  PutLe(out, headerBytes + dataBytes, 4);
  PutLe(out, 0, 4);
  PutLe(out, headerBytes, 4);
  // BITMAPINFOHEADER: 24 bits per pixel, no compression, 96 pixels per inch.
  PutLe(out, 40, 4);
  PutLe(out, static_cast<std::uint32_t>(image.Width), 4);
  // A positive height tells readers that the bottom row comes first, which the loop below has to
  // match.
  PutLe(out, static_cast<std::uint32_t>(image.Height), 4);
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  PutLe(out, 0, 4);
  PutLe(out, dataBytes, 4);
  PutLe(out, 3780, 4);
  PutLe(out, 3780, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  for (int y = image.Height - 1; y >= 0; --y) {
    for (int x = 0; x < image.Width; ++x) {
      const std::uint32_t p = image.At(x, y);
      out.push_back(static_cast<unsigned char>(p & 0xFF));
      out.push_back(static_cast<unsigned char>((p >> 8) & 0xFF));
      out.push_back(static_cast<unsigned char>((p >> 16) & 0xFF));
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(image.Width) * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  WriteWhole(path, out);
}

void WriteJpeg(const std::string& path, const Image& image, int quality) {
  if ((IMG_Init(IMG_INIT_JPG) & IMG_INIT_JPG) == 0) {
    throw std::runtime_error(path + ": SDL2_image cannot write JPEG: " + std::string(IMG_GetError()));
  }
  // SDL takes a non-const pointer and uses these pixels in place. The copy is declared before the
  // surface, so it is destroyed after it.
  std::vector<std::uint32_t> pixels = image.Pixels;
  std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(SDL_CreateRGBSurfaceWithFormatFrom(
      pixels.data(), image.Width, image.Height, 32, image.Width * 4, SDL_PIXELFORMAT_RGB888));
  if (!surface) throw std::runtime_error(path + ": cannot make a surface: " + std::string(SDL_GetError()));
  if (IMG_SaveJPG(surface.get(), path.c_str(), quality) != 0) {
    throw std::runtime_error(path + ": cannot be written as JPEG: " + std::string(IMG_GetError()));
  }
}

Image ReadPicture(const std::string& path) {
  std::unique_ptr<SDL_Surface, SurfaceDeleter> loaded(IMG_Load(path.c_str()));
  if (!loaded) throw std::runtime_error(path + ": cannot be read back: " + std::string(IMG_GetError()));
  // Whatever format the file decoded to, this gives 32-bit pixels, which the cast in the loop
  // needs.
  std::unique_ptr<SDL_Surface, SurfaceDeleter> rgb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB888, 0));
  if (!rgb) throw std::runtime_error(path + ": cannot be converted: " + std::string(SDL_GetError()));
  Image out(rgb->w, rgb->h);
  for (int y = 0; y < rgb->h; ++y) {
    // The pitch is in bytes and may be larger than the visible row, so the row address is worked
    // out on a byte pointer.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(rgb->pixels) +
                                                             static_cast<std::ptrdiff_t>(y) * rgb->pitch);
    for (int x = 0; x < rgb->w; ++x) out.At(x, y) = row[x] & 0xFFFFFF;
  }
  return out;
}

void WritePng(const std::string& path, const Image& image) {
  Drawing d(image.Width, image.Height);
  d.Paste(image, 0, 0);
  if (cairo_surface_write_to_png(d.Surface(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error(path + ": cannot be written as PNG");
  }
}

}  // namespace datagen

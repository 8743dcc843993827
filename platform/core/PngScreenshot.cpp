// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshots as PNG files through libpng: 24-bit RGB rows from the canvas, every write checked
// (a full disk is a failure naming the file, never a cut-off picture reported as written).
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Failure.h"
#include "platform/Screenshot.h"

namespace platform {

namespace {

// Turns a canvas into a PNG file in one call, row by row. Writer holds the file and libpng's
// structures, and PngError is the way back from a libpng failure: OnPngError fills it in and jumps
// to the setjmp in WriteScreenshot, which passes the message on to Fail. Errors of the C library
// are taken from errno instead.
struct PngError {
  std::jmp_buf Jump;
  char Message[256];
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(error->Message, sizeof error->Message, "%s", message);
  // libpng requires that its error handler never returns, so control leaves by the jump.
  std::longjmp(error->Jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Closes the file and frees libpng's state however the writing ends.
struct Writer {
  std::FILE* File = nullptr;
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  ~Writer() {
    if (Png != nullptr) png_destroy_write_struct(&Png, Info != nullptr ? &Info : nullptr);
    if (File != nullptr) std::fclose(File);
  }
};

}  // namespace

void WriteScreenshot(const Canvas& canvas, const std::string& path) {
  Writer w;
  PngError error{};
  // Made before setjmp, so a later jump skips no constructor or destructor of it.
  std::vector<png_byte> row(static_cast<std::size_t>(canvas.Width) * 3);
  w.File = std::fopen(path.c_str(), "wb");
  if (w.File == nullptr) Fail(FailureKind::Output, path, std::string("cannot be written: ") + std::strerror(errno));
  w.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  if (w.Png != nullptr) w.Info = png_create_info_struct(w.Png);
  if (w.Png == nullptr || w.Info == nullptr) Fail(FailureKind::Output, path, "cannot be written: out of memory");
  // Gives 0 when first passed and 1 after OnPngError's jump. It must stand before the calls below,
  // since a jump needs a filled buffer.
  if (setjmp(error.Jump) != 0) Fail(FailureKind::Output, path, std::string("cannot be written: ") + error.Message);
  png_init_io(w.Png, w.File);
  png_set_IHDR(w.Png, w.Info, static_cast<png_uint_32>(canvas.Width), static_cast<png_uint_32>(canvas.Height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w.Png, w.Info);
  for (int y = 0; y < canvas.Height; ++y) {
    for (int x = 0; x < canvas.Width; ++x) {
      const Pixel p = canvas.At(x, y);
      // A pixel 0x00123456 becomes the bytes 12, 34, 56 in hex.
      row[3 * static_cast<std::size_t>(x)] = static_cast<png_byte>(p >> 16);
      row[3 * static_cast<std::size_t>(x) + 1] = static_cast<png_byte>(p >> 8);
      row[3 * static_cast<std::size_t>(x) + 2] = static_cast<png_byte>(p);
    }
    png_write_row(w.Png, row.data());
  }
  png_write_end(w.Png, w.Info);
  const bool written = std::fflush(w.File) == 0 && std::ferror(w.File) == 0;
  // Saved now because fclose may change errno.
  const int flushError = errno;
  const int closed = std::fclose(w.File);
  // Cleared even if fclose failed, or ~Writer would close the file a second time.
  w.File = nullptr;
  if (!written || closed != 0) {
    Fail(FailureKind::Output, path, std::string("cannot be written: ") + std::strerror(written ? errno : flushError));
  }
}

}  // namespace platform

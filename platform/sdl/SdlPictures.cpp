// Picture files: names found without regard to letter case, the bytes read once into memory, the
// BMP and JPEG structure checked so that a cut-off or foreign file fails with a clear reason, then
// decoded by SDL2_image into 0x00RRGGBB pixels.
#include "platform/Picture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <cstring>
#include <string_view>

#include "platform/Failure.h"

namespace platform {

namespace {

constexpr int MaxSide = 16384;
// A whole picture: far above anything the game shows (640 x 480), far below what a damaged
// header of a few bytes could otherwise make the decoders allocate (16384 x 16384 is gigabytes).
constexpr std::int64_t MaxPixels = std::int64_t{4096} * 4096;

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8;
}
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}

std::string Truncated(std::uint64_t expected, std::size_t actual) {
  return "truncated BMP (header says " + std::to_string(expected) + " bytes, file has " +
         std::to_string(actual) + ")";
}

std::string SizeText(std::int64_t w, std::int64_t h) { return std::to_string(w) + " x " + std::to_string(h); }

void CheckSides(const std::string& path, std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1 || width > MaxSide || height > MaxSide) {
    Fail(FailureKind::DataFile, path,
         "picture size " + SizeText(width, height) + " is outside 1..16384 pixels a side");
  }
  if (width * height > MaxPixels) {
    Fail(FailureKind::DataFile, path,
         "picture size " + SizeText(width, height) + " is more than " + std::to_string(MaxPixels) + " pixels");
  }
}

// The headers of a Windows bitmap against the file's real size, before any decoder sees it.
void CheckBmp(const std::string& path, const std::vector<std::uint8_t>& b) {
  const std::size_t size = b.size();
  if (size < 18) {
    Fail(FailureKind::DataFile, path,
         "truncated BMP (file has " + std::to_string(size) + " bytes, too few for its headers)");
  }
  const std::uint32_t fileSize = U32(b, 2);
  const std::uint32_t pixelOffset = U32(b, 10);
  const std::uint32_t infoSize = U32(b, 14);
  if (fileSize > size) Fail(FailureKind::DataFile, path, Truncated(fileSize, size));
  if (infoSize < 12) Fail(FailureKind::DataFile, path, "not a BMP picture (bad info header size " + std::to_string(infoSize) + ")");
  if (14 + std::uint64_t{infoSize} > size) Fail(FailureKind::DataFile, path, Truncated(14 + std::uint64_t{infoSize}, size));
  if (pixelOffset > size) Fail(FailureKind::DataFile, path, Truncated(pixelOffset, size));

  std::int64_t width, height;
  std::uint32_t bitCount, compression = 0, imageSize = 0;
  if (infoSize == 12) {  // the old OS/2 core header
    width = U16(b, 18);
    height = static_cast<std::int16_t>(U16(b, 20));
    bitCount = U16(b, 24);
  } else {
    if (size < 14 + 20) Fail(FailureKind::DataFile, path, Truncated(14 + 20, size));
    width = static_cast<std::int32_t>(U32(b, 18));
    height = static_cast<std::int32_t>(U32(b, 22));
    bitCount = U16(b, 28);
    compression = U32(b, 30);
    if (infoSize >= 24) imageSize = U32(b, 34);  // a shorter header ends before it
  }
  CheckSides(path, width, height < 0 ? -height : height);

  if (compression == 0 || compression == 3 || compression == 6) {  // plain rows or bit fields
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
      Fail(FailureKind::DataFile, path, "not a BMP picture (unsupported bit count " + std::to_string(bitCount) + ")");
    }
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    const std::uint64_t needed = std::uint64_t{pixelOffset} + stride * rows;
    if (needed > size) Fail(FailureKind::DataFile, path, Truncated(needed, size));
  } else if (compression == 1 || compression == 2) {  // run-length coded
    const std::uint64_t needed = std::uint64_t{pixelOffset} + imageSize;
    if (needed > size) Fail(FailureKind::DataFile, path, Truncated(needed, size));
  }
}

// SOI at the start and EOI at the end (zero padding after it is allowed), and the frame header's
// size, read before decoding: the JPEG decoder accepts a cut-off file with no more than a warning.
void CheckJpeg(const std::string& path, const std::vector<std::uint8_t>& b) {
  std::size_t end = b.size();
  while (end > 2 && b[end - 1] == 0) --end;
  if (end < 4 || b[end - 2] != 0xFF || b[end - 1] != 0xD9) {
    Fail(FailureKind::DataFile, path, "truncated JPEG (no end-of-image marker)");
  }
  // Walk the marker segments up to the first scan to find the frame header, the way the decoder
  // reads them, so that no damage can hide a frame size from this check: bytes that are not a
  // marker are skipped up to the next 0xFF, repeated 0xFF bytes are fill, 0xFF 0x00 is no
  // marker, and a length below 2 skips nothing but the length itself.
  std::size_t at = 2;
  for (;;) {
    std::uint8_t marker = 0;
    do {
      while (at < end && b[at] != 0xFF) ++at;
      while (at < end && b[at] == 0xFF) ++at;
      if (at >= end) return;  // no frame header at all: the decoder refuses the file
      marker = b[at++];
    } while (marker == 0x00);
    if (marker == 0xDA || marker == 0xD9) return;  // scan data (or the end) without a frame header
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;  // no length
    if (at + 2 > end) return;
    const std::size_t segment = (std::size_t{b[at]} << 8) | b[at + 1];  // big-endian, with itself
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 7 > end) return;  // a cut-off frame header: the decoder refuses it
      const std::int64_t height = (std::int64_t{b[at + 3]} << 8) | b[at + 4];
      const std::int64_t width = (std::int64_t{b[at + 5]} << 8) | b[at + 6];
      CheckSides(path, width, height);
      return;
    }
    at += std::max<std::size_t>(segment, 2);
  }
}

enum class Format { Bmp, Jpeg, Unknown };

Format Sniff(const std::vector<std::uint8_t>& b) {
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return Format::Bmp;
  if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8) return Format::Jpeg;
  return Format::Unknown;
}

std::string NotAPicture(const std::string& path) {
  const std::size_t dot = path.find_last_of('.');
  const std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
  if (SameIgnoringAsciiCase(ext, "bmp")) return "not a BMP picture";
  if (SameIgnoringAsciiCase(ext, "jpg") || SameIgnoringAsciiCase(ext, "jpeg")) return "not a JPEG picture";
  return "not a BMP or JPEG picture";
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

std::string DecoderMessage() {
  const char* message = SDL_GetError();
  return message != nullptr && *message != '\0' ? std::string(message) : std::string("the decoder gave no reason");
}

}  // namespace

PictureRef LoadPictureFile(const std::string& asked) {
  const DataFile file = ReadDataFile(asked);
  const std::string& path = file.Path;  // failures name the file read
  const std::vector<std::uint8_t>& bytes = file.Bytes;

  const Format format = Sniff(bytes);
  if (format == Format::Bmp) CheckBmp(path, bytes);
  else if (format == Format::Jpeg) CheckJpeg(path, bytes);
  else Fail(FailureKind::DataFile, path, NotAPicture(path));

  SDL_ClearError();
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (rw == nullptr) Fail(FailureKind::DataFile, path, "cannot be read: " + DecoderMessage());
  // The format's own loader, so a damaged file gets the decoder's reason rather than "unsupported".
  SurfacePtr decoded(format == Format::Bmp ? IMG_LoadBMP_RW(rw) : IMG_LoadJPG_RW(rw));
  SDL_RWclose(rw);
  if (!decoded) Fail(FailureKind::DataFile, path, (format == Format::Bmp ? "corrupt BMP: " : "corrupt JPEG: ") + DecoderMessage());
  CheckSides(path, decoded->w, decoded->h);

  SurfacePtr rgb(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_XRGB8888, 0));
  if (!rgb) Fail(FailureKind::DataFile, path, "cannot convert its pixels: " + DecoderMessage());

  auto picture = std::make_shared<Picture>();
  picture->Width = rgb->w;
  picture->Height = rgb->h;
  picture->Path = asked;
  picture->Pixels.resize(static_cast<std::size_t>(rgb->w) * rgb->h);
  if (SDL_MUSTLOCK(rgb.get())) SDL_LockSurface(rgb.get());
  for (int y = 0; y < rgb->h; ++y) {
    const auto* row = reinterpret_cast<const Pixel*>(static_cast<const std::uint8_t*>(rgb->pixels) +
                                                     static_cast<std::size_t>(y) * rgb->pitch);
    Pixel* out = picture->Pixels.data() + static_cast<std::size_t>(y) * rgb->w;
    for (int x = 0; x < rgb->w; ++x) out[x] = row[x] & 0x00FFFFFFu;
  }
  if (SDL_MUSTLOCK(rgb.get())) SDL_UnlockSurface(rgb.get());
  return picture;
}

}  // namespace platform

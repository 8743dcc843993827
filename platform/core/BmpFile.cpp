// SPDX-License-Identifier: GPL-2.0-or-later
// Windows bitmaps, read by our own decoder so that every field of the headers is checked against
// the file before a pixel is taken: where the pixels start, the palette and its room, the
// compression, the bit count and the sizes. Pixels come out exactly as SDL's loader gave them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Failure.h"
#include "platform/core/PictureDecoders.h"

namespace platform {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian reads with no bounds check of their own: b[at] to b[at + 1] here, b[at] to b[at +
// 3] in U32. The caller must have compared `at` with the file's size first, which is why the size
// checks in ReadHeader come before the reads they cover.
std::uint32_t U16(const Bytes& b, std::size_t at) { return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8; }
std::uint32_t U32(const Bytes& b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

[[noreturn]] void Corrupt(const std::string& path, const std::string& reason) {
  Fail(FailureKind::DataFile, path, "corrupt BMP: " + reason);
}

[[noreturn]] void Truncated(const std::string& path, std::uint64_t expected, std::size_t actual) {
  Fail(FailureKind::DataFile, path,
       "truncated BMP (header says " + std::to_string(expected) + " bytes, file has " + std::to_string(actual) + ")");
}

// One channel of a bit-field pixel: where it sits and how wide it is; a value is widened to
// eight bits as SDL widens it (v * 255 / max, rounded down) and narrowed by dropping low bits.
struct Channel {
  unsigned Shift = 0;
  unsigned Width = 0;
  std::uint32_t Mask = 0;

  // A width of 0 (an empty mask) gives 0, so that channel is black everywhere. Five bits holding
  // 16 give 16 * 255 / 31 = 131, and 31 gives 255; ten bits holding 1023 give 1023 >> 2 = 255. The
  // result never exceeds 255, so DecodeRows can pack three of them without one spilling into the
  // next.
  std::uint32_t Of(std::uint32_t pixel) const {
    if (Width == 0) return 0;
    const std::uint32_t v = (pixel & Mask) >> Shift;
    if (Width >= 8) return v >> (Width - 8);
    return v * 255 / ((1u << Width) - 1);
  }
};

// A mask must be one run of set bits.
bool MakeChannel(std::uint32_t mask, Channel& channel) {
  channel = Channel{};
  channel.Mask = mask;
  // An empty mask is accepted as a channel of width 0. It has to leave here, since the search
  // below for the lowest set bit would find none and shift past the 32 bits.
  if (mask == 0) return true;
  while (((mask >> channel.Shift) & 1) == 0) ++channel.Shift;
  while (channel.Shift + channel.Width < 32 && ((mask >> (channel.Shift + channel.Width)) & 1) != 0) ++channel.Width;
  // Rebuilds the mask from the run found and compares: 0x03E0 has shift 5 and width 5 and comes
  // back the same, while 0x5 yields only 0x1 and is refused. The arithmetic is in 64 bits because
  // a mask of all 32 bits would need a shift by 32.
  const std::uint64_t run = ((std::uint64_t{1} << channel.Width) - 1) << channel.Shift;
  return run == mask;
}

// The fields of either header format brought to one form, so that the palette and pixel decoders
// need not know which one the file had. What the core format lacks (compression, image size,
// colours used, masks) keeps the defaults here.
struct Header {
  std::int64_t Width = 0;
  std::int64_t Height = 0;  // rows, always positive
  bool TopDown = false;
  std::uint32_t BitCount = 0;
  std::uint32_t Compression = 0;
  // Read only by DecodeRunLength, where 0 means that the data may run to the end of the file.
  std::uint32_t ImageSize = 0;
  std::uint32_t ColoursUsed = 0;
  std::uint32_t Masks[3] = {};
  bool HasMasks = false;
  std::size_t HeadersEnd = 0;  // the byte after the headers and the masks: where a palette starts
  std::size_t EntryBytes = 4;  // a palette entry: 4 bytes, 3 in the OS/2 core format
};

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// Checks sizes before reading and reads before judging: first the 18 bytes up to the info header's
// size, then the whole info header, then masks that follow it. Once it returns, the compression
// and bit count are a pair the decoders below handle, so they do not test for others.
Header ReadHeader(const std::string& path, const Bytes& b) {
  const std::size_t size = b.size();
  if (size < 18) {
    Fail(FailureKind::DataFile, path,
         "truncated BMP (file has " + std::to_string(size) + " bytes, too few for its headers)");
  }
  const std::uint32_t fileSize = U32(b, 2);
  const std::uint32_t infoSize = U32(b, 14);
  // Only a file shorter than its header claims is refused; bytes beyond the claimed size are
  // tolerated, and later checks use the real size.
  if (fileSize > size) Truncated(path, fileSize, size);
  if (infoSize != 12 && (infoSize < 40 || infoSize > 124)) {
    Fail(FailureKind::DataFile, path, "not a BMP picture (unknown info header size " + std::to_string(infoSize) + ")");
  }
  // From here the fields can be read unchecked: the core header's last one ends at byte 26 of at
  // least 26, the longer header's at byte 50 of at least 54.
  if (14 + std::uint64_t{infoSize} > size) Truncated(path, 14 + std::uint64_t{infoSize}, size);

  Header h;
  std::uint32_t planes = 1;
  if (infoSize == 12) {  // the old OS/2 core header
    h.Width = U16(b, 18);
    // The core format's height is 16 bits; the cast carries its sign over, so 0xFFFF becomes -1,
    // one row from the top.
    h.Height = static_cast<std::int16_t>(U16(b, 20));
    planes = U16(b, 22);
    h.BitCount = U16(b, 24);
    h.EntryBytes = 3;
    h.HeadersEnd = 14 + 12;
  } else {
    h.Width = static_cast<std::int32_t>(U32(b, 18));
    h.Height = static_cast<std::int32_t>(U32(b, 22));
    planes = U16(b, 26);
    h.BitCount = U16(b, 28);
    h.Compression = U32(b, 30);
    h.ImageSize = U32(b, 34);
    h.ColoursUsed = U32(b, 46);
    h.HeadersEnd = 14 + infoSize;
    if (h.Compression == kBitFields || h.Compression == kAlphaBitFields) {
      // The masks follow the 40-byte header, or are part of a header of 52 bytes or more.
      if (infoSize == 40) {
        // The 6 kind has a fourth mask after the three colour ones. It is not read, but it moves
        // the start of the palette: 54 + 16 = 70 instead of 54 + 12 = 66.
        h.HeadersEnd += h.Compression == kAlphaBitFields ? 16 : 12;
        if (h.HeadersEnd > size) Truncated(path, h.HeadersEnd, size);
      } else if (infoSize < 52) {
        Corrupt(path,
                "bit fields with an info header of " + std::to_string(infoSize) + " bytes, too short for its masks");
      }
      // Byte 54 holds the masks in both layouts, straight after a 40-byte header or as the
      // continuation of a longer one.
      std::size_t at = 14 + 40;
      for (std::uint32_t& mask : h.Masks) mask = U32(b, at), at += 4;
      h.HasMasks = true;
    }
  }
  if (h.Height < 0) {
    h.TopDown = true;
    // Height is 64 bits wide, so even the lowest 32-bit value can be negated without overflow.
    h.Height = -h.Height;
  }
  if (planes != 1) Corrupt(path, std::to_string(planes) + " colour planes (a bitmap has one)");
  CheckPictureSize(path, h.Width, h.Height);

  switch (h.Compression) {
    case kRgb:
      if (h.BitCount != 1 && h.BitCount != 4 && h.BitCount != 8 && h.BitCount != 16 && h.BitCount != 24 &&
          h.BitCount != 32) {
        Corrupt(path, "unsupported bit count " + std::to_string(h.BitCount));
      }
      break;
    case kRle8:
    case kRle4:
      if (h.BitCount != (h.Compression == kRle8 ? 8u : 4u)) {
        Corrupt(path, "run-length coding of " + std::to_string(h.BitCount) + "-bit pixels");
      }
      // DecodeRunLength places its rows from the bottom and does not look at TopDown, so such a
      // file must stop here.
      if (h.TopDown) Corrupt(path, "run-length coded rows from the top");
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (h.BitCount != 16 && h.BitCount != 32)
        Corrupt(path, "bit fields of " + std::to_string(h.BitCount) + "-bit pixels");
      break;
    default: Corrupt(path, "unknown compression " + std::to_string(h.Compression));
  }
  return h;
}

// Empty for pixels above 8 bits, which carry their own colour. Otherwise it has at least one entry
// and may have fewer than the bit count can address, so the decoders compare each index with its
// size.
std::vector<Pixel> ReadPalette(const std::string& path, const Bytes& b, const Header& h, std::uint32_t pixelOffset) {
  if (h.BitCount > 8) return {};
  const std::uint32_t most = 1u << h.BitCount;
  // A count of 0 stands for the full palette: 256 entries for 8 bits, 16 for 4, 2 for 1.
  const std::uint32_t count = h.ColoursUsed == 0 ? most : h.ColoursUsed;
  if (count > most) {
    Corrupt(path,
            "a palette of " + std::to_string(count) + " colours for " + std::to_string(h.BitCount) + "-bit pixels");
  }
  // Computed in 64 bits and held against the pixel offset, which DecodeBmp has already found to
  // lie inside the file; the loop below therefore needs no check per entry. A full 8-bit palette
  // after a 40-byte header ends at 54 + 256 * 4 = 1078.
  const std::uint64_t end = h.HeadersEnd + std::uint64_t{count} * h.EntryBytes;
  if (end > pixelOffset) {
    Corrupt(path, "no room for its palette of " + std::to_string(count) + " colours (" +
                      std::to_string(end - h.HeadersEnd) + " bytes) between the headers and the pixel data at byte " +
                      std::to_string(pixelOffset));
  }
  std::vector<Pixel> palette(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = h.HeadersEnd + std::size_t{i} * h.EntryBytes;
    // Entries are stored blue, green, red; a fourth byte, where there is one, is ignored.
    palette[i] = Pixel{b[at + 2]} << 16 | Pixel{b[at + 1]} << 8 | b[at];
  }
  return palette;
}

// Plain rows, bottom-up unless the height was negative, each padded to four bytes.
void DecodeRows(const std::string& path, const Bytes& b, const Header& h, std::uint32_t pixelOffset,
                const std::vector<Pixel>& palette, Picture& out) {
  // Bits rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // words, 16 bytes, the last of them padding.
  const std::uint64_t stride = (static_cast<std::uint64_t>(h.Width) * h.BitCount + 31) / 32 * 4;
  // This one check covers every read in the pixel loop, the last row's padding included.
  const std::uint64_t needed = pixelOffset + stride * static_cast<std::uint64_t>(h.Height);
  if (needed > b.size()) Truncated(path, needed, b.size());

  Channel channels[3];
  if (h.BitCount == 16 || h.BitCount == 32) {
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};  // 16 bits without fields: 5-5-5
    if (h.BitCount == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (h.HasMasks) masks[0] = h.Masks[0], masks[1] = h.Masks[1], masks[2] = h.Masks[2];
    for (int c = 0; c < 3; ++c) {
      // MakeChannel knows nothing of the pixel's size, so a mask reaching above bit 15 of a 16-bit
      // pixel is caught separately.
      if (!MakeChannel(masks[c], channels[c]) || (h.BitCount == 16 && masks[c] > 0xFFFF)) {
        Corrupt(path, "a colour mask that is not one run of bits within the pixel");
      }
    }
    if ((masks[0] & masks[1]) != 0 || (masks[0] & masks[2]) != 0 || (masks[1] & masks[2]) != 0) {
      Corrupt(path, "colour masks that overlap");
    }
  }

  const auto width = static_cast<std::size_t>(h.Width);
  for (std::int64_t row = 0; row < h.Height; ++row) {
    // The rows of the file are read in order and only their place in the picture changes: of 3
    // rows stored bottom-up, row 0 goes to y = 2.
    const std::int64_t y = h.TopDown ? row : h.Height - 1 - row;
    const std::uint8_t* in =
        b.data() + pixelOffset + static_cast<std::size_t>(stride * static_cast<std::uint64_t>(row));
    Pixel* o = out.Pixels.data() + static_cast<std::size_t>(y) * width;
    for (std::size_t x = 0; x < width; ++x) {
      switch (h.BitCount) {
        case 1:
        case 4:
        case 8: {
          const std::size_t bit = x * h.BitCount;
          // The leftmost pixel sits in the highest bits. With 4 bits, pixel 0 shifts its byte by 8
          // - 4 - 0 = 4 and pixel 1 by 8 - 4 - 4 = 0.
          const unsigned index = (in[bit / 8] >> (8 - h.BitCount - bit % 8)) & ((1u << h.BitCount) - 1);
          if (index >= palette.size()) {
            Corrupt(path, "a pixel of colour " + std::to_string(index) + " outside its palette of " +
                              std::to_string(palette.size()));
          }
          o[x] = palette[index];
          break;
        }
        case 16:
        case 32: {
          const std::uint32_t p = h.BitCount == 16 ? U16(b, static_cast<std::size_t>(in - b.data()) + 2 * x)
                                                   : U32(b, static_cast<std::size_t>(in - b.data()) + 4 * x);
          o[x] = channels[0].Of(p) << 16 | channels[1].Of(p) << 8 | channels[2].Of(p);
          break;
        }
        default:  // 24
          o[x] = Pixel{in[3 * x + 2]} << 16 | Pixel{in[3 * x + 1]} << 8 | in[3 * x];
      }
    }
  }
}

// Run-length coded rows, from the bottom: a count and a colour, or an escape (end of row, end of
// picture, a move, or a run of literal colours padded to two bytes). Pixels no run reaches keep
// colour 0 of the palette.
void DecodeRunLength(const std::string& path, const Bytes& b, const Header& h, std::uint32_t pixelOffset,
                     const std::vector<Pixel>& palette, Picture& out) {
  const std::uint64_t end64 = h.ImageSize == 0 ? b.size() : std::uint64_t{pixelOffset} + h.ImageSize;
  if (end64 > b.size()) Truncated(path, end64, b.size());
  const auto end = static_cast<std::size_t>(end64);
  const bool four = h.Compression == kRle4;
  const std::int64_t width = h.Width;
  std::fill(out.Pixels.begin(), out.Pixels.end(), palette.empty() ? 0 : palette[0]);

  std::int64_t x = 0, row = 0;  // row counts from the bottom
  // Every pixel, from a run or a literal, is written through here, so these two checks guard both
  // the palette and the picture. A run does not wrap: once x reaches the width, only an end of row
  // or a move up lets writing go on.
  const auto put = [&](unsigned index) {
    if (index >= palette.size()) {
      Corrupt(path, "a pixel of colour " + std::to_string(index) + " outside its palette of " +
                        std::to_string(palette.size()));
    }
    if (x >= width || row >= h.Height) Corrupt(path, "a run past the end of a row");
    out.Pixels[static_cast<std::size_t>(h.Height - 1 - row) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x)] = palette[index];
    ++x;
  };
  std::size_t at = pixelOffset;
  for (;;) {
    // Running out of data is a failure even when all pixels are filled; the only good way out of
    // the loop is the end-of-picture mark.
    if (at + 2 > end) Corrupt(path, "run-length data ends before its end-of-picture mark");
    const unsigned count = b[at], value = b[at + 1];
    at += 2;
    if (count > 0) {
      // With 4 bits the value holds two colours used in turn, high half first: count 5 and value
      // 0x12 give 1, 2, 1, 2, 1.
      for (unsigned i = 0; i < count; ++i) put(four ? (i % 2 == 0 ? value >> 4 : value & 0xF) : value);
      continue;
    }
    if (value == 0) {  // end of the row
      x = 0;
      ++row;
    } else if (value == 1) {  // end of the picture
      return;
    } else if (value == 2) {  // a move right and up
      if (at + 2 > end) Corrupt(path, "run-length data ends inside a move");
      x += b[at];
      row += b[at + 1];
      at += 2;
      // Standing exactly on the edge is allowed, since no pixel is written yet; `put` refuses the
      // next one if the position is still outside.
      if (x > width || row > h.Height) Corrupt(path, "a move past the edge of the picture");
    } else {  // `value` literal colours
      const std::size_t bytes = four ? (value + 1) / 2 : value;
      if (at + bytes > end) Corrupt(path, "run-length data ends inside a run of colours");
      for (unsigned i = 0; i < value; ++i)
        put(four ? (i % 2 == 0 ? b[at + i / 2] >> 4 : b[at + i / 2] & 0xF) : b[at + i]);
      // Skips the pad byte: 5 literals of 4 bits take 3 bytes and advance by 4. This may step past
      // `end` by one, which the check at the top of the loop catches.
      at += (bytes + 1) / 2 * 2;
    }
  }
}

}  // namespace

// The order matters: ReadHeader proves the file long enough for the offset at byte 10, and the
// offset is checked against headers and file before ReadPalette and the row decoders rely on it. A
// failure during decoding leaves `out` partly filled.
void DecodeBmp(const std::string& path, const Bytes& b, Picture& out) {
  const Header h = ReadHeader(path, b);
  const std::uint32_t pixelOffset = U32(b, 10);
  if (pixelOffset < h.HeadersEnd) {
    Corrupt(path, "pixel data at byte " + std::to_string(pixelOffset) + " starts inside the headers (" +
                      std::to_string(h.HeadersEnd) + " bytes)");
  }
  if (pixelOffset >= b.size()) Truncated(path, std::uint64_t{pixelOffset} + 1, b.size());
  const std::vector<Pixel> palette = ReadPalette(path, b, h, pixelOffset);

  out.Width = static_cast<int>(h.Width);
  out.Height = static_cast<int>(h.Height);
  out.Pixels.assign(static_cast<std::size_t>(h.Width) * static_cast<std::size_t>(h.Height), 0);
  if (h.Compression == kRle8 || h.Compression == kRle4) {
    DecodeRunLength(path, b, h, pixelOffset, palette, out);
  } else {
    DecodeRows(path, b, h, pixelOffset, palette, out);
  }
}

}  // namespace platform

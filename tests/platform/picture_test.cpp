// SPDX-License-Identifier: GPL-2.0-or-later
// Picture files: names matched without regard to case, every way a file can be bad, and the
// pixels that a small BMP and JPEG decode to.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/DataFile.h"
#include "platform/Failure.h"
#include "platform/Picture.h"
#include "tests/FailureOf.h"

namespace fs = std::filesystem;
using platform::FailureKind;
using platform::Pixel;

namespace {

using Bytes = std::vector<char>;

class PictureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tamblix-picture-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(dir_, ignored);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  void Write(const std::string& name, const Bytes& bytes) const {
    fs::create_directories(fs::path(Path(name)).parent_path());
    std::ofstream(Path(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  Bytes Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // A 24-bit surface whose pixel (x, y) is colour(x, y), saved in the given format.
  void Save(const std::string& name, int w, int h, const std::function<Pixel(int, int)>& colour, bool jpeg) const {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y) {
      auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
      for (int x = 0; x < w; ++x) {
        const Pixel p = colour(x, y);
        row[3 * x] = p >> 16 & 0xFF;
        row[3 * x + 1] = p >> 8 & 0xFF;
        row[3 * x + 2] = p & 0xFF;
      }
    }
    fs::create_directories(fs::path(Path(name)).parent_path());
    const int rc = jpeg ? IMG_SaveJPG(s, Path(name).c_str(), 100) : SDL_SaveBMP(s, Path(name).c_str());
    SDL_FreeSurface(s);
    ASSERT_EQ(rc, 0) << SDL_GetError();
  }

  // The failure LoadPictureFile raises for `path`; fails the test when it raises none.
  static platform::Failure LoadFailure(const std::string& path) {
    const auto failure = tests::FailureOf([&] { platform::LoadPictureFile(path); });
    EXPECT_TRUE(failure) << path << " loaded without a failure";
    return failure.value_or(platform::Failure(FailureKind::DataFile, "", ""));
  }

  std::string dir_;
};

// Four flat quadrants of 16 x 16 (a whole colour block for JPEG's subsampled chroma).
Pixel Quadrants(int x, int y) {
  static const Pixel colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  return colours[(x % 32 >= 16 ? 1 : 0) + (y % 32 >= 16 ? 2 : 0)];
}

TEST_F(PictureFiles, NamesAreFoundWithoutRegardToCase) {
  Write("Data/menu.jpg", {'x'});
  Write("Data/Sub/Char10000T.bmp", {'x'});
  const std::string menu = Path("Data/menu.jpg");
  struct Case {
    std::string asked, expected;
  } cases[] = {
      {"Data/menu.jpg", menu},
      {"Data/Menu.jpg", menu},
      {"Data/MENU.JPG", menu},
      {"DATA/mEnU.jPg", menu},
      {"data/sub/char10000t.BMP", Path("Data/Sub/Char10000T.bmp")},
      {"Data//Menu.jpg", Path("Data/menu.jpg")},
      {"Data/./MENU.jpg", Path("Data/./menu.jpg")},
      {"Data/Fback.jpg", ""},
      {"Nothing/menu.jpg", ""},
      {"Data/menu.jpg/x", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ResolvePathIgnoringCase(Path(c.asked)), c.expected) << c.asked;
  }
  EXPECT_EQ(platform::ResolvePathIgnoringCase(""), "");
}

TEST_F(PictureFiles, AnExactMatchWinsOverOtherCases) {
  Write("Data/menu.jpg", {'a'});
  Write("Data/Menu.jpg", {'b'});
  Write("Data/MENU.jpg", {'c'});
  EXPECT_EQ(platform::ResolvePathIgnoringCase(Path("Data/Menu.jpg")), Path("Data/Menu.jpg"));
  EXPECT_EQ(platform::ResolvePathIgnoringCase(Path("Data/MENU.jpg")), Path("Data/MENU.jpg"));
  // No exact match: the choice does not depend on the folder's order.
  EXPECT_EQ(platform::ResolvePathIgnoringCase(Path("Data/menu.JPG")), Path("Data/MENU.jpg"));
}

TEST_F(PictureFiles, RelativeNamesResolveAgainstTheCurrentFolder) {
  Write("Data/menu.jpg", {'x'});
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  const std::string resolved = platform::ResolvePathIgnoringCase("data/Menu.JPG");
  fs::current_path(before);
  EXPECT_EQ(resolved, "Data/menu.jpg");
}

TEST_F(PictureFiles, BmpDecodesToItsPixels) {
  Save("q.bmp", 35, 33, Quadrants, false);  // odd sizes: rows padded to four bytes
  const platform::PictureRef picture = platform::LoadPictureFile(Path("Q.BMP"));
  ASSERT_EQ(picture->Width, 35);
  ASSERT_EQ(picture->Height, 33);
  EXPECT_EQ(picture->Path, Path("Q.BMP"));  // as asked, not as found
  for (int y = 0; y < 33; ++y) {
    for (int x = 0; x < 35; ++x) ASSERT_EQ(picture->At(x, y), Quadrants(x, y)) << x << "," << y;
  }
}

TEST_F(PictureFiles, PalettedAndMonochromeBmpDecode) {
  // A 1-bit mask as paint programs write it: 3 x 2, white, black, white / black, white, black.
  const std::uint8_t mono[] = {
      'B',  'M', 70, 0, 0,   0,   0,   0, 0, 0, 62, 0, 0, 0,                                // file header
      40,   0,   0,  0, 3,   0,   0,   0, 2, 0, 0,  0, 1, 0, 1, 0, 0, 0, 0, 0, 8, 0, 0, 0,  // info header
      0,    0,   0,  0, 0,   0,   0,   0, 2, 0, 0,  0, 0, 0, 0, 0,                          //
      0,    0,   0,  0, 255, 255, 255, 0,                                                   // palette
      0x40, 0,   0,  0,                                                                     // bottom row: 010
      0xA0, 0,   0,  0,                                                                     // top row: 101
  };
  Write("m.bmp", Bytes(std::begin(mono), std::end(mono)));
  const platform::PictureRef p = platform::LoadPictureFile(Path("m.bmp"));
  ASSERT_EQ(p->Width, 3);
  ASSERT_EQ(p->Height, 2);
  EXPECT_EQ(platform::AllPixels(*p), (std::vector<Pixel>{0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0}));
}

TEST_F(PictureFiles, JpegDecodesToItsPixels) {
  Save("q.jpg", 32, 32, Quadrants, true);
  const platform::PictureRef picture = platform::LoadPictureFile(Path("Q.jpg"));
  ASSERT_EQ(picture->Width, 32);
  ASSERT_EQ(picture->Height, 32);
  // Lossy, and the decoder smooths colour across block edges, but inside each flat quadrant the
  // colour comes back close; the top byte stays 0.
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      ASSERT_EQ(picture->At(x, y) >> 24, 0u);
      if (x % 16 < 3 || x % 16 > 12 || y % 16 < 3 || y % 16 > 12) continue;
      const Pixel got = picture->At(x, y), want = Quadrants(x, y);
      for (int shift : {16, 8, 0}) {
        ASSERT_NEAR(int(got >> shift & 0xFF), int(want >> shift & 0xFF), 24) << x << "," << y;
      }
    }
  }
}

TEST_F(PictureFiles, EveryBadFileIsADataFileFailureNamingPathAndReason) {
  Save("good.bmp", 16, 16, Quadrants, false);  // 16 x 16 x 3 bytes of pixels after 54 of headers
  Save("good.jpg", 32, 32, Quadrants, true);
  const Bytes bmp = Read("good.bmp");
  const Bytes jpg = Read("good.jpg");

  Bytes shortPixels = bmp;  // headers intact, the last rows cut off
  shortPixels.resize(bmp.size() - 100);
  Bytes bmpSizeLies = shortPixels;  // and the file size in the header fixed to match
  const auto n = static_cast<std::uint32_t>(bmpSizeLies.size());
  for (int i = 0; i < 4; ++i) bmpSizeLies[2 + i] = static_cast<char>(n >> (8 * i));
  Bytes badInfo = bmp;  // no known info header
  badInfo[14] = 7;
  Bytes huge = bmp;  // 20000 pixels wide
  huge[18] = static_cast<char>(20000 & 0xFF);
  huge[19] = static_cast<char>(20000 >> 8);
  Bytes cutJpeg(jpg.begin(), jpg.begin() + static_cast<long>(jpg.size() * 2 / 3));
  Bytes garbledJpeg = {'\xFF', '\xD8', '\xFF', '\xDB', '\x00', '\x03', '\x11', '\x22', '\x33', '\xFF', '\xD9'};
  Bytes scanGarbage = jpg;  // a frame header that claims zero lines
  for (std::size_t i = 2; i + 8 < scanGarbage.size(); ++i) {
    if (scanGarbage[i] == '\xFF' && scanGarbage[i + 1] == '\xC0') {
      scanGarbage[i + 5] = scanGarbage[i + 6] = 0;
      break;
    }
  }

  struct Case {
    std::string name;
    Bytes bytes;
    std::string reason;  // what the reason must contain
  } cases[] = {
      {"empty.bmp", {}, "file is empty"},
      {"cut.bmp", Bytes(bmp.begin(), bmp.begin() + 10), "truncated BMP (file has 10 bytes"},
      {"short.bmp", shortPixels,
       "truncated BMP (header says " + std::to_string(bmp.size()) + " bytes, file has " +
           std::to_string(shortPixels.size()) + ")"},
      {"sizelies.bmp", bmpSizeLies, "truncated BMP (header says " + std::to_string(bmp.size()) + " bytes"},
      {"info.bmp", badInfo, "not a BMP picture"},
      {"huge.bmp", huge, "20000 x 16 is larger than the 640 x 480 the game's window shows"},
      {"text.bmp", {'h', 'e', 'l', 'l', 'o'}, "not a BMP picture"},
      {"text.jpg", {'h', 'e', 'l', 'l', 'o'}, "not a JPEG picture"},
      {"png.bmp", {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'}, "not a BMP picture"},
      {"cut.jpg", cutJpeg, "truncated JPEG (Premature end of JPEG file)"},
      {"garbled.jpg", garbledJpeg, "truncated JPEG"},
      {"lines.jpg", scanGarbage, "corrupt JPEG: Empty JPEG image"},
  };
  for (const Case& c : cases) {
    Write(c.name, c.bytes);
    const platform::Failure f = LoadFailure(Path(c.name));
    EXPECT_EQ(f.Kind(), FailureKind::DataFile) << c.name;
    EXPECT_EQ(f.Subject(), Path(c.name));
    EXPECT_NE(f.Reason().find(c.reason), std::string::npos) << c.name << ": " << f.Reason();
    EXPECT_NE(std::string(f.what()).find(Path(c.name)), std::string::npos) << f.what();
  }

  // Zero padding after the end-of-image marker is no truncation.
  Bytes padded = jpg;
  padded.insert(padded.end(), 16, '\0');
  Write("padded.jpg", padded);
  EXPECT_EQ(platform::LoadPictureFile(Path("padded.jpg"))->Width, 32);
}

TEST_F(PictureFiles, MissingAndUnreadableFilesSayWhy) {
  Write("Data/a.bmp", {'B', 'M'});
  fs::create_directories(Path("Data/folder.bmp"));
  struct Case {
    std::string name, subject, reason;  // the subject: the folder that stopped the look-up, or the file
  } cases[] = {
      {"Data/missing.bmp", "Data/missing.bmp", "file not found"},
      {"NoFolder/a.bmp", "NoFolder", "folder not found"},
      {"nofolder/sub/a.bmp", "nofolder", "folder not found"},
      {"Data/a.bmp/b.bmp", "Data/a.bmp", "not a folder"},
      {"Data/Folder.BMP", "Data/folder.bmp", "is a folder, not a file"},
  };
  for (const Case& c : cases) {
    const platform::Failure f = LoadFailure(Path(c.name));
    EXPECT_EQ(f.Kind(), FailureKind::DataFile);
    EXPECT_EQ(f.Subject(), Path(c.subject)) << c.name;
    EXPECT_EQ(f.Reason(), c.reason) << c.name;
  }
}

TEST_F(PictureFiles, UnreadableFolderAndFileSayWhy) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from reading";
  Save("Locked/a.bmp", 4, 4, Quadrants, false);
  Save("Closed/b.bmp", 4, 4, Quadrants, false);
  Save("c.bmp", 4, 4, Quadrants, false);
  chmod(Path("Locked").c_str(), 0);        // cannot be listed nor entered
  chmod(Path("Closed").c_str(), S_IRUSR);  // listed, but not entered
  chmod(Path("c.bmp").c_str(), 0);         // the file itself
  for (const std::string name : {"Locked/A.bmp", "Locked/a.bmp", "Closed/b.bmp", "Closed/B.bmp", "c.bmp", "C.bmp"}) {
    const platform::Failure f = LoadFailure(Path(name));
    EXPECT_EQ(f.Kind(), FailureKind::DataFile);
    EXPECT_NE(f.Reason().find("cannot be read: Permission denied"), std::string::npos) << name << ": " << f.Reason();
  }
}

}  // namespace

namespace {

// The pixels SDL2_image makes of a file, as 0x00RRGGBB; empty when it refuses the file.
std::vector<Pixel> SdlImagePixels(const std::string& path, int& width, int& height) {
  SDL_Surface* decoded = IMG_Load(path.c_str());
  if (decoded == nullptr) return {};
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_XRGB8888, 0);
  SDL_FreeSurface(decoded);
  if (rgb == nullptr) return {};
  width = rgb->w;
  height = rgb->h;
  std::vector<Pixel> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const Pixel*>(static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch);
    for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y) * width + x] = row[x] & 0xFFFFFF;
  }
  SDL_FreeSurface(rgb);
  return pixels;
}

// The game's decoders against SDL2_image, which the game used before them: every picture of
// Data/ and every sample of another kind of bitmap or JPEG (paletted, run-length coded, OS/2,
// bit fields, greyscale, progressive, with restart markers) decodes to the same pixels. Only
// 5-bit channels may differ by a step: SDL widens them by different rules in different blitters.
TEST(PictureDecoding, SameAsSdlImagePixelForPixel) {
  std::vector<fs::path> files;
  for (const char* folder : {"Data", "tests/fuzz/corpus/picture"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext == ".bmp" || ext == ".jpg") files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 64u);
  int compared = 0;
  for (const fs::path& file : files) {
    int width = 0, height = 0;
    const std::vector<Pixel> want = SdlImagePixels(file.string(), width, height);
    if (want.empty()) continue;  // refused by both: the bad-file tests cover it
    platform::PictureRef got;
    try {
      got = platform::LoadPictureFile(file.string());
    } catch (const platform::Failure& f) {
      // SDL2_image draws this one though its runs of colour go past the end of their rows.
      if (file.filename() == "rle8.bmp" && f.Reason() == "corrupt BMP: a run past the end of a row") continue;
      ADD_FAILURE() << file << " refused: " << f.what();
      continue;
    }
    ASSERT_EQ(got->Width, width) << file;
    ASSERT_EQ(got->Height, height) << file;
    const int tolerance = file.filename() == "rgb565.bmp" ? 8 : 0;
    const std::vector<Pixel> pixels = platform::AllPixels(*got);  // whichever form it is kept in
    for (std::size_t i = 0; i < want.size(); ++i) {
      for (int shift : {16, 8, 0}) {
        ASSERT_NEAR(int(pixels[i] >> shift & 0xFF), int(want[i] >> shift & 0xFF), tolerance)
            << file << " pixel " << i % width << "," << i / width;
      }
    }
    ++compared;
  }
  EXPECT_GE(compared, 64 + 10);
}

}  // namespace

namespace {

// A JPEG of four-ink pixels as Adobe's programs store them (each ink inverted: 255 is none),
// kept as CMYK or turned into YCCK by the encoder.
std::vector<std::uint8_t> FourInkJpeg(int w, int h, J_COLOR_SPACE stored,
                                      const std::function<Pixel(int, int)>& colour) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 4;
  c.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, stored);
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(w) * 4);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w; ++x) {
      const Pixel p = colour(x, static_cast<int>(c.next_scanline));
      const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      const int k = 255 - std::max({r, g, b});  // black ink, then the colour inks over it
      const auto ink = [&](int v) { return k == 255 ? 0 : (255 - v - k) * 255 / (255 - k); };
      JSAMPLE* o = row.data() + 4 * x;
      o[0] = static_cast<JSAMPLE>(255 - ink(r));
      o[1] = static_cast<JSAMPLE>(255 - ink(g));
      o[2] = static_cast<JSAMPLE>(255 - ink(b));
      o[3] = static_cast<JSAMPLE>(255 - k);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// CMYK and YCCK pictures come out in their colours (SDL2_image showed CMYK's inks as if they were
// red, green and blue).
TEST_F(PictureFiles, CmykAndYcckJpegsShowTheirColours) {
  const auto grey = [](int x, int y) { return Quadrants(x, y) == 0xFFFFFF ? Pixel{0x808080} : Quadrants(x, y); };
  for (J_COLOR_SPACE stored : {JCS_CMYK, JCS_YCCK}) {
    const std::vector<std::uint8_t> bytes = FourInkJpeg(32, 32, stored, grey);
    Write("inks.jpg", Bytes(bytes.begin(), bytes.end()));
    const platform::PictureRef picture = platform::LoadPictureFile(Path("inks.jpg"));
    for (int y = 4; y < 32; y += 16) {
      for (int x = 4; x < 32; x += 16) {
        for (int dy = 0; dy < 8; ++dy) {
          for (int dx = 0; dx < 8; ++dx) {
            const Pixel got = picture->At(x + dx, y + dy), want = grey(x + dx, y + dy);
            for (int shift : {16, 8, 0}) {
              ASSERT_NEAR(int(got >> shift & 0xFF), int(want >> shift & 0xFF), 8)
                  << (stored == JCS_CMYK ? "CMYK " : "YCCK ") << x + dx << "," << y + dy;
            }
          }
        }
      }
    }
  }
}

}  // namespace

namespace {

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

// Every field of a bitmap's headers against the file and the others: each contradiction is
// refused by name before a pixel is drawn.
TEST_F(PictureFiles, BmpFieldsAreCheckedAgainstTheFile) {
  Save("good.bmp", 16, 16, Quadrants, false);
  const Bytes bmp = Read("good.bmp");
  const auto with = [&](std::initializer_list<std::pair<std::size_t, std::uint32_t>> fields, Bytes base = {}) {
    Bytes b = base.empty() ? bmp : base;
    for (const auto& [at, value] : fields) Put32(b, at, value);
    return b;
  };
  // An 8-bit picture of 4 x 2 with a palette of two colours, run-length coded.
  const Bytes rle = [&] {
    Bytes b(14 + 40 + 8, '\0');
    b[0] = 'B', b[1] = 'M';
    Put32(b, 10, 62), Put32(b, 14, 40), Put32(b, 18, 4), Put32(b, 22, 2), Put32(b, 26, 0x00080001u), Put32(b, 30, 1);
    Put32(b, 46, 2), Put32(b, 58, 0x00FFFFFFu);
    for (char c : {4, 1, 0, 0, 4, 0, 0, 1}) b.push_back(c);  // a row of colour 1, a row of colour 0, the end
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    Put32(b, 34, 8);
    return b;
  }();
  ASSERT_EQ(platform::AllPixels(*platform::LoadPictureFile((Write("rle.bmp", rle), Path("rle.bmp")))),
            (std::vector<Pixel>{0, 0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}));
  Bytes rleLong = rle;  // a run of 5 in a row of 4
  rleLong[62] = 5;
  Bytes rleOpen = rle;  // no end-of-picture mark
  rleOpen.resize(rle.size() - 2);
  Put32(rleOpen, 2, static_cast<std::uint32_t>(rleOpen.size()));
  Put32(rleOpen, 34, 6);
  std::ifstream sample("tests/fuzz/corpus/picture/argb32.bmp", std::ios::binary);  // bit fields in a long header
  const Bytes argb(std::istreambuf_iterator<char>(sample), {});
  ASSERT_GT(argb.size(), 66u);
  Bytes rleColour = rle;  // colour 7 of a palette of two
  rleColour[63] = 7;

  struct Case {
    const char* Name;
    Bytes Data;
    std::string Reason;
  } cases[] = {
      {"offset.bmp", with({{10, 20}}), "corrupt BMP: pixel data at byte 20 starts inside the headers (54 bytes)"},
      {"nopalette.bmp", with({{26, 0x00080001u}}), "corrupt BMP: no room for its palette of 256 colours"},
      {"palette.bmp", with({{26, 0x00040001u}, {46, 17}}), "corrupt BMP: a palette of 17 colours for 4-bit pixels"},
      {"compression.bmp", with({{30, 4}}), "corrupt BMP: unknown compression 4"},
      {"rle24.bmp", with({{30, 1}}), "corrupt BMP: run-length coding of 24-bit pixels"},
      {"fields24.bmp", with({{30, 3}}), "corrupt BMP: bit fields of 24-bit pixels"},
      {"planes.bmp", with({{26, 0x00180002u}}), "corrupt BMP: 2 colour planes"},
      {"bits.bmp", with({{26, 0x00070001u}}), "corrupt BMP: unsupported bit count 7"},
      {"info.bmp", with({{14, 20}}), "not a BMP picture (unknown info header size 20)"},
      {"zero.bmp", with({{18, 0}}), "picture size 0 x 16 has no pixels"},
      {"masks.bmp", with({{54, 0xFF00}, {58, 0xFF00}, {62, 0xFF}}, argb), "colour masks that overlap"},
      {"gaps.bmp", with({{54, 0xF0F00000u}}, argb), "not one run of bits"},
      {"rlelong.bmp", rleLong, "corrupt BMP: a run past the end of a row"},
      {"rleopen.bmp", rleOpen, "corrupt BMP: run-length data ends before its end-of-picture mark"},
      {"rlecolour.bmp", rleColour, "corrupt BMP: a pixel of colour 7 outside its palette of 2"},
      {"rletop.bmp", with({{22, static_cast<std::uint32_t>(-2)}}, rle),
       "corrupt BMP: run-length coded rows from the top"},
  };
  for (const Case& c : cases) {
    Write(c.Name, c.Data);
    const platform::Failure f = LoadFailure(Path(c.Name));
    EXPECT_EQ(f.Subject(), Path(c.Name));
    EXPECT_NE(f.Reason().find(c.Reason), std::string::npos) << c.Name << ": " << f.Reason();
  }
}

}  // namespace

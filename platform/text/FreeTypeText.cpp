// SPDX-License-Identifier: GPL-2.0-or-later
// Fonts by face name, captions rendered with FreeType. Windows sizes a font in points at 96 pixels
// per inch and means the em height by it; FreeType at 72 dpi takes the same number as pixels, so a
// font is opened at its pixel size.
//
// The Windows faces the game names have metric-compatible stand-ins in the Liberation fonts, which
// are looked for by their file names in the usual font folders; fontconfig, loaded only when that
// finds nothing, answers for any other face or system. The captions are laid out as SDL_ttf 2.20
// laid them out (the same line height, the same box, the same pen positions), so a caption is the
// size it always was. FontFiles.cpp finds the files.
#include "platform/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/Failure.h"
#include "platform/core/FileCalls.h"
#include "platform/text/FontFiles.h"

namespace platform {

namespace {

using text::FontFile;

// --- Rendering -----------------------------------------------------------------------------------

// 26.6 fixed point to whole pixels.
int Floor26(FT_Pos x) { return static_cast<int>((x & -64) / 64); }
int Ceil26(FT_Pos x) { return Floor26(x + 63); }

// The slant of a drawn italic: 12 degrees, 16.16 fixed point (the shear FreeType's own oblique uses).
constexpr FT_Fixed ItalicShear = 0x0366A;

// Light hinting: the vertical stems snap to the pixel grid, the shapes keep their widths.
constexpr FT_Int32 LoadFlags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT;

struct Glyph {
  // The box the layout reserves for it, from its outline, in pixels.
  int BoxLeft = 0, BoxTop = 0, BoxWidth = 0, BoxRows = 0;
  FT_Pos Advance = 0;  // 26.6
  // The coverage it is drawn with.
  int Left = 0, Top = 0, Width = 0, Rows = 0;
  std::vector<std::uint8_t> Coverage;
};

struct OpenFace {
  FT_Face Face = nullptr;
  bool DrawBold = false;    // the face is not bold: each row is smeared to the right
  bool DrawItalic = false;  // the face is upright: the outline is sheared
  int Ascent = 0;           // pixels
  int Height = 0;           // the line height
  int Overhang = 0;         // what a drawn bold adds to the right, pixels
  std::unordered_map<FT_UInt, Glyph> Glyphs;
};

struct TextState {
  std::mutex Lock;
  bool Searched = false;
  std::map<std::string, std::string> Liberation;  // file name -> path
  text::FontconfigLookup Fc;
  std::map<std::tuple<std::string, bool, bool>, FontFile> Files;
  FT_Library Library = nullptr;
  std::map<std::tuple<std::string, int, int>, OpenFace> Faces;  // file, pixels, drawn styles
  std::map<std::tuple<std::string, int, int, std::string>, std::shared_ptr<const TextBitmap>> Bitmaps;

  ~TextState() {
    Bitmaps.clear();
    for (auto& [key, face] : Faces) FT_Done_Face(face.Face);
    if (Library != nullptr) FT_Done_FreeType(Library);
  }
};

TextState& State() {
  static TextState state;
  return state;
}

// Captions change as the match runs (lives, the countdown); a long run must not grow the cache.
constexpr std::size_t MaxBitmaps = 1024;

std::string FaceDescription(const FontSpec& font) {
  std::string text = "font \"" + font.Face + "\"";
  if (font.Bold) text += " bold";
  if (font.Italic) text += " italic";
  return text;
}

void SearchFolders(TextState& state) {
  if (state.Searched) return;
  state.Liberation = text::FindLiberationFiles();
  state.Searched = true;
}

const FontFile& LookUpFile(TextState& state, const FontSpec& font) {
  const auto key = std::make_tuple(font.Face, font.Bold, font.Italic);
  if (auto it = state.Files.find(key); it != state.Files.end()) return it->second;

  FontFile file;
  if (const std::string family = text::LiberationFamilyFor(font.Face); !family.empty()) {
    SearchFolders(state);
    if (auto it = state.Liberation.find(text::LiberationFileFor(family, font.Bold, font.Italic));
        it != state.Liberation.end()) {
      file = {it->second, font.Bold, font.Italic};
    }
  }
  if (file.Path.empty()) file = state.Fc.Find(font);
  if (file.Path.empty()) Fail(FailureKind::DataFile, FaceDescription(font), "no installed font matches it");
  return state.Files.emplace(key, std::move(file)).first->second;
}

void StartFreeType(TextState& state, const FontSpec& font) {
  if (state.Library != nullptr) return;
  if (const FT_Error error = FT_Init_FreeType(&state.Library); error != 0) {
    state.Library = nullptr;
    Fail(FailureKind::DataFile, FaceDescription(font),
         "FreeType cannot be set up (error " + std::to_string(error) + ")");
  }
}

// The Unicode character map, the full one before the Basic Multilingual Plane's.
void ChooseCharacterMap(FT_Face face) {
  FT_CharMap chosen = nullptr;
  for (int i = 0; i < face->num_charmaps && chosen == nullptr; ++i) {
    const FT_CharMap map = face->charmaps[i];
    if (map->platform_id == 3 && map->encoding_id == 10) chosen = map;
  }
  for (int i = 0; i < face->num_charmaps && chosen == nullptr; ++i) {
    const FT_CharMap map = face->charmaps[i];
    if ((map->platform_id == 3 && (map->encoding_id == 1 || map->encoding_id == 0)) ||
        (map->platform_id == 2 && map->encoding_id == 1) || map->platform_id == 0) {
      chosen = map;
    }
  }
  if (chosen != nullptr) FT_Set_Charmap(face, chosen);  // else the face's own choice stands
}

// A font file as FreeType reads it: the parts it asks for, when it asks, rather than the whole
// file mapped for each size the game opens it at (a face touches most of its file's pages as its
// captions are drawn, and those pages count as the game's memory, once for each mapping).
struct FontStream {
  FT_StreamRec Stream{};
  int File = -1;

  // A seek (count 0) answers 0 when it can be done; a read, the bytes read.
  static unsigned long Read(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    const auto* self = static_cast<const FontStream*>(stream->descriptor.pointer);
    if (count == 0) return offset <= stream->size ? 0 : 1;
    unsigned long done = 0;
    while (done < count) {
      const ssize_t got = ::pread(self->File, buffer + done, count - done, static_cast<std::int64_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<unsigned long>(got);
    }
    return done;
  }
  // FreeType closes the stream with its face, and when the face cannot be opened.
  static void Close(FT_Stream stream) {
    auto* self = static_cast<FontStream*>(stream->descriptor.pointer);
    ::close(self->File);
    delete self;
  }
};

// Opens the face of the file through a FontStream; false, with the reason in `why`, when not.
bool OpenFaceOf(FT_Library library, const std::string& path, FT_Face& face, std::string& why) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    why = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
    why = S_ISREG(info.st_mode) ? "the file is empty" : "not a plain file";
    ::close(file);
    return false;
  }
  auto* stream = new FontStream;
  stream->File = file;
  stream->Stream.size = static_cast<unsigned long>(info.st_size);
  stream->Stream.descriptor.pointer = stream;
  stream->Stream.read = FontStream::Read;
  stream->Stream.close = FontStream::Close;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = &stream->Stream;
  // FreeType closes the stream itself when the face cannot be opened.
  if (const FT_Error error = FT_Open_Face(library, &args, 0, &face); error != 0) {
    face = nullptr;
    why = "not a font FreeType reads (error " + std::to_string(error) + ")";
    return false;
  }
  return true;
}

OpenFace& OpenFont(TextState& state, const FontSpec& font, const FontFile& file, int pixels) {
  // Where the installed family has no real bold or italic face, the renderer draws it.
  const int drawn = (font.Bold && !file.RealBold ? 1 : 0) | (font.Italic && !file.RealItalic ? 2 : 0);
  const auto key = std::make_tuple(file.Path, pixels, drawn);
  if (auto it = state.Faces.find(key); it != state.Faces.end()) return it->second;

  StartFreeType(state, font);
  FT_Face face = nullptr;
  if (std::string why; !OpenFaceOf(state.Library, file.Path, face, why))
    Fail(FailureKind::DataFile, FaceDescription(font), "cannot open " + file.Path + ": " + why);
  ChooseCharacterMap(face);
  FT_Error error = 0;
  if (FT_IS_SCALABLE(face)) {
    error = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(pixels) * 64, 72, 72);
  } else if (face->num_fixed_sizes > 0) {
    int nearest = 0;  // a bitmap font: the size nearest the one asked for
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
      if (std::abs(face->available_sizes[i].height - pixels) < std::abs(face->available_sizes[nearest].height - pixels))
        nearest = i;
    }
    error = FT_Select_Size(face, nearest);
  } else {
    error = FT_Err_Invalid_Pixel_Size;
  }
  if (error != 0) {
    FT_Done_Face(face);
    Fail(
        FailureKind::DataFile, FaceDescription(font),
        "cannot open " + file.Path + " at " + std::to_string(pixels) + " pixels (error " + std::to_string(error) + ")");
  }

  OpenFace opened;
  opened.Face = face;
  opened.DrawBold = (drawn & 1) != 0 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
  opened.DrawItalic = (drawn & 2) != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
  const FT_Size_Metrics& metrics = face->size->metrics;
  if (FT_IS_SCALABLE(face)) {
    opened.Ascent = Ceil26(FT_MulFix(face->ascender, metrics.y_scale));
    opened.Height = Ceil26(FT_MulFix(face->ascender - face->descender, metrics.y_scale));
  } else {
    opened.Ascent = Ceil26(metrics.ascender);
    opened.Height = Ceil26(metrics.height);
  }
  opened.Overhang = metrics.y_ppem / 10;
  return state.Faces.emplace(key, std::move(opened)).first->second;
}

// Bitmap rows of any of FreeType's grey or mono formats as coverage 0..255.
void CopyCoverage(const FT_Bitmap& bitmap, Glyph& glyph) {
  for (int y = 0; y < glyph.Rows; ++y) {
    const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
    std::uint8_t* out = glyph.Coverage.data() + static_cast<std::size_t>(y) * glyph.Width;
    for (unsigned x = 0; x < bitmap.width; ++x) {
      switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_MONO: out[x] = (row[x / 8] & (0x80 >> (x % 8))) != 0 ? 255 : 0; break;
        case FT_PIXEL_MODE_GRAY2: {
          const int level = (row[x / 4] >> (6 - 2 * (x % 4))) & 3;
          out[x] = static_cast<std::uint8_t>(level * 85);
          break;
        }
        case FT_PIXEL_MODE_GRAY4: {
          const int level = (row[x / 2] >> (4 - 4 * (x % 2))) & 15;
          out[x] = static_cast<std::uint8_t>(level * 17);
          break;
        }
        case FT_PIXEL_MODE_GRAY:
          out[x] = bitmap.num_grays == 256 || bitmap.num_grays < 2
                       ? row[x]
                       : static_cast<std::uint8_t>(std::min(255, row[x] * 255 / (bitmap.num_grays - 1)));
          break;
        default: out[x] = 0;  // a colour bitmap has no coverage of its own
      }
    }
  }
}

const Glyph* LoadGlyph(OpenFace& font, FT_UInt index) {
  if (auto it = font.Glyphs.find(index); it != font.Glyphs.end()) return &it->second;
  if (FT_Load_Glyph(font.Face, index, LoadFlags) != 0) return nullptr;
  FT_GlyphSlot slot = font.Face->glyph;

  Glyph glyph;
  // The box: FreeType presets the bitmap's place and size when it loads an outline.
  glyph.BoxLeft = slot->bitmap_left;
  glyph.BoxTop = slot->bitmap_top;
  glyph.BoxWidth = static_cast<int>(slot->bitmap.width);
  glyph.BoxRows = static_cast<int>(slot->bitmap.rows);
  if (glyph.BoxLeft == 0 && glyph.BoxTop == 0 && glyph.BoxWidth == 0 && glyph.BoxRows == 0) {
    const FT_Glyph_Metrics& m = slot->metrics;
    glyph.BoxLeft = Floor26(m.horiBearingX);
    glyph.BoxWidth = Ceil26(m.horiBearingX + m.width) - glyph.BoxLeft;
    glyph.BoxTop = Floor26(m.horiBearingY);
    glyph.BoxRows = Ceil26(m.height);
  }
  // The advance as the shaper took it: the outline's own width scaled, unhinted (light hinting
  // leaves widths alone), rounded to 1/64 pixel.
  FT_Fixed advance = 0;
  if (FT_Get_Advance(font.Face, index, LoadFlags, &advance) == 0) glyph.Advance = (advance + (1 << 9)) >> 10;
  if (font.DrawBold) glyph.BoxWidth += font.Overhang;
  if (font.DrawItalic && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    glyph.BoxWidth += static_cast<int>((ItalicShear * font.Height) >> 16);
    FT_Matrix shear{1 << 16, ItalicShear, 0, 1 << 16};
    FT_Outline_Transform(&slot->outline, &shear);
  }

  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return nullptr;
  const FT_Bitmap& bitmap = slot->bitmap;
  glyph.Left = slot->bitmap_left;
  glyph.Top = slot->bitmap_top;
  glyph.Width = static_cast<int>(bitmap.width);
  glyph.Rows = glyph.Width == 0 ? 0 : static_cast<int>(bitmap.rows);
  if (font.DrawBold && glyph.Width > 0) glyph.Width += font.Overhang;
  glyph.Coverage.assign(static_cast<std::size_t>(glyph.Width) * glyph.Rows, 0);
  CopyCoverage(bitmap, glyph);
  if (font.DrawBold) {
    // Each pixel gains its left neighbour's coverage, once for each pixel of overhang.
    for (int y = 0; y < glyph.Rows; ++y) {
      std::uint8_t* row = glyph.Coverage.data() + static_cast<std::size_t>(y) * glyph.Width;
      for (int pass = 0; pass < font.Overhang; ++pass)
        for (int x = glyph.Width - 1; x > 0; --x)
          row[x] = static_cast<std::uint8_t>(std::min(255, row[x] + row[x - 1]));
    }
  }
  return &font.Glyphs.emplace(index, std::move(glyph)).first->second;
}

// The next character of UTF-8 text; a byte that does not start a well-formed sequence is read as
// U+FFFD on its own, so bad text shows replacement marks and never reads past its end.
char32_t NextCharacter(const std::string& text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  int length = 0;
  char32_t c = 0, least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, least = 0x10000;
  }
  if (length == 0 || at + length > text.size()) {
    ++at;
    return 0xFFFD;
  }
  for (int i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return 0xFFFD;
    }
    c = (c << 6) | (next & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++at;
    return 0xFFFD;
  }
  at += length;
  return c;
}

struct Placed {
  const Glyph* G;
  FT_Pos X;  // the pen, 26.6
};

void Render(OpenFace& font, const std::string& utf8, TextBitmap& bitmap) {
  // The pen runs along the baseline, one ascent below the top; the box starts as the line and
  // grows to hold a glyph that reaches past it.
  std::vector<Placed> placed;
  const bool kerning = FT_HAS_KERNING(font.Face);
  FT_Pos pen = 0;
  FT_UInt previous = 0;
  int minX = 0, maxX = 0, minY = 0, maxY = font.Height;
  for (std::size_t at = 0; at < utf8.size();) {
    const FT_UInt index = FT_Get_Char_Index(font.Face, NextCharacter(utf8, at));
    const Glyph* glyph = LoadGlyph(font, index);
    if (glyph == nullptr) continue;  // a glyph FreeType cannot load takes no room
    if (kerning && previous != 0 && index != 0) {
      FT_Vector delta{0, 0};
      if (FT_Get_Kerning(font.Face, previous, index, FT_KERNING_UNFITTED, &delta) == 0) pen += delta.x;
    }
    previous = index;
    placed.push_back({glyph, pen});
    const int left = Floor26(pen) + glyph->BoxLeft;
    const int top = font.Ascent - glyph->BoxTop;
    minX = std::min(minX, left);
    maxX = std::max(maxX, left + glyph->BoxWidth);
    minY = std::min(minY, top);
    maxY = std::max(maxY, top + glyph->BoxRows);
    pen += glyph->Advance;
  }
  maxX = std::max(maxX, Floor26(pen));  // a caption of spaces is as wide as they are
  bitmap.Height = maxY - minY;
  if (maxX - minX <= 0) return;  // nothing to show: as wide as an empty caption
  bitmap.Width = maxX - minX;
  bitmap.Coverage.assign(static_cast<std::size_t>(bitmap.Width) * bitmap.Height, 0);

  // Where glyphs overlap, their coverage adds (bitwise, as SDL_ttf's blended text did).
  for (const Placed& p : placed) {
    const Glyph& g = *p.G;
    const int x0 = -minX + Floor26(p.X) + g.Left;
    const int y0 = -minY + font.Ascent - g.Top;
    for (int y = std::max(0, -y0); y < g.Rows && y0 + y < bitmap.Height; ++y) {
      const std::uint8_t* from = g.Coverage.data() + static_cast<std::size_t>(y) * g.Width;
      std::uint8_t* to = bitmap.Coverage.data() + static_cast<std::size_t>(y0 + y) * bitmap.Width;
      for (int x = std::max(0, -x0); x < g.Width && x0 + x < bitmap.Width; ++x) to[x0 + x] |= from[x];
    }
  }
}

}  // namespace

void PrepareText() {
  TextState& state = State();
  std::lock_guard<std::mutex> guard(state.Lock);
  SearchFolders(state);
  if (state.Library == nullptr && FT_Init_FreeType(&state.Library) != 0) state.Library = nullptr;
}

int PixelsForPoints(double points) {
  const double pixels = points * 96.0 / 72.0;
  if (!(pixels > 0)) return 0;  // NaN too
  return static_cast<int>(std::lround(std::min(pixels, 4096.0)));
}

std::string FontFileFor(const FontSpec& font) {
  TextState& state = State();
  std::lock_guard<std::mutex> guard(state.Lock);
  return LookUpFile(state, font).Path;
}

std::shared_ptr<const TextBitmap> RenderText(const FontSpec& font, const std::string& utf8) {
  TextState& state = State();
  std::lock_guard<std::mutex> guard(state.Lock);
  const FontFile& file = LookUpFile(state, font);
  const int pixels = std::max(1, PixelsForPoints(font.Points));
  const auto key = std::make_tuple(file.Path, pixels, (font.Bold ? 1 : 0) | (font.Italic ? 2 : 0), utf8);
  if (auto it = state.Bitmaps.find(key); it != state.Bitmaps.end()) return it->second;

  OpenFace& face = OpenFont(state, font, file, pixels);
  auto bitmap = std::make_shared<TextBitmap>();
  bitmap->Height = face.Height;
  if (!utf8.empty()) Render(face, utf8, *bitmap);

  if (state.Bitmaps.size() >= MaxBitmaps) state.Bitmaps.clear();
  state.Bitmaps.emplace(key, bitmap);
  return bitmap;
}

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
// Renders every caption the game shows (bench/text/captions.tsv: face, points, bold, italic, text;
// the menu, the heads-up, the dialogs and the error report in both languages) with the game's own
// renderer and with SDL_ttf through fontconfig, the way the game drew them before, and compares
// them: the sizes must be the same, the pixels may differ by a few levels of coverage.
//   build/bench/text/tamblix-compare-captions [captions.tsv]    (from the project root)
// Prints one line for each caption that differs and a summary; exits 1 when a size differs.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Failure.h"
#include "platform/Text.h"

namespace {

// main sends each line of the list down two paths, through RenderWithSdlTtf, which asks MatchFile
// for the font file, and through platform::RenderText, and compares the results pixel by pixel
// only once their sizes agree. Coverage holds one byte a pixel, row after row with no padding, so
// pixel (x, y) is at y * Width + x. An empty caption has no pixels but still has a height, which
// is compared like any other.
struct Reference {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Coverage;
};

// The font file and its real styles, as the game asked fontconfig for them.
std::string MatchFile(const platform::FontSpec& font, bool& realBold, bool& realItalic) {
  std::string families = font.Face;
  if (font.Face == "MS Sans Serif" || font.Face == "MS Shell Dlg" || font.Face == "MS Shell Dlg 2") {
    families = "Liberation Sans,Arimo,Arial,sans-serif";
  }
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(families.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, font.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, font.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ru"));
  // Weight, slant and language are already in the pattern here, so the configuration's rules can
  // take them into account. FcFontMatch expects both substitutions to have been done, this one
  // first and then the defaults.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  std::string file;
  FcChar8* path = nullptr;
  // The path belongs to the match, so it is copied into the string before the match is destroyed.
  // Without a match the name stays empty and both flags keep the caller's values.
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
    file = reinterpret_cast<const char*>(path);
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // A demibold or heavier file counts as really bold, and an oblique one as really italic, so
    // neither gets the effect added a second time.
    realBold = weight >= FC_WEIGHT_DEMIBOLD;
    realItalic = slant != FC_SLANT_ROMAN;
  }
  if (match != nullptr) FcPatternDestroy(match);
  return file;
}

Reference RenderWithSdlTtf(const platform::FontSpec& font, const std::string& text) {
  // Fonts stay open from one caption to the next. The style is part of the key because it is set
  // on the open font itself: a plain and an artificially bold use of one file need separate
  // entries.
  static std::map<std::string, TTF_Font*> fonts;
  bool realBold = false, realItalic = false;
  const std::string file = MatchFile(font, realBold, realItalic);
  const int pixels = std::max(1, platform::PixelsForPoints(font.Points));
  int style = TTF_STYLE_NORMAL;
  // Only what the file lacks is imitated: bold asked of a file that is bold already leaves the
  // style normal, while a regular file gets thickened strokes.
  if (font.Bold && !realBold) style |= TTF_STYLE_BOLD;
  if (font.Italic && !realItalic) style |= TTF_STYLE_ITALIC;
  const std::string key = file + "/" + std::to_string(pixels) + "/" + std::to_string(style);
  // A new key puts a null pointer into the map, which marks a font not opened yet; assigning
  // through the reference stores the opened one.
  TTF_Font*& ttf = fonts[key];
  if (ttf == nullptr) {
    // At 72 dots an inch a point is one pixel, so a size of 13 here means 13 pixels.
    ttf = TTF_OpenFontDPI(file.c_str(), pixels, 72, 72);
    if (ttf == nullptr) {
      std::fprintf(stderr, "compare-captions: SDL_ttf cannot open %s: %s\n", file.c_str(), TTF_GetError());
      std::exit(2);
    }
    TTF_SetFontStyle(ttf, style);
    TTF_SetFontHinting(ttf, TTF_HINTING_LIGHT);
  }
  Reference reference;
  reference.Height = TTF_FontHeight(ttf);
  if (text.empty()) return reference;
  SDL_Surface* surface = TTF_RenderUTF8_Blended(ttf, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (surface == nullptr) return reference;
  // This format keeps alpha in the top eight bits of each 32-bit pixel, and blended text carries
  // its coverage there, hence the shift by 24 below.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  reference.Width = argb->w;
  reference.Height = argb->h;
  reference.Coverage.resize(static_cast<std::size_t>(argb->w) * argb->h);
  for (int y = 0; y < argb->h; ++y) {
    // The pitch counts bytes and may be more than four times the width, so the row's start is
    // found in bytes before the cast to pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                             static_cast<std::size_t>(y) * argb->pitch);
    for (int x = 0; x < argb->w; ++x) reference.Coverage[static_cast<std::size_t>(y) * argb->w + x] = row[x] >> 24;
  }
  SDL_FreeSurface(argb);
  SDL_FreeSurface(surface);
  return reference;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string list = argc > 1 ? argv[1] : "bench/text/captions.tsv";
  std::ifstream in(list);
  if (!in) {
    std::fprintf(stderr, "compare-captions: %s: cannot be read\n", list.c_str());
    return 2;
  }
  if (!FcInit() || TTF_Init() != 0) {
    std::fprintf(stderr, "compare-captions: fontconfig or SDL_ttf cannot be set up\n");
    return 2;
  }
  int captions = 0, sizesDiffer = 0, captionsDiffer = 0, maxDifference = 0;
  long pixels = 0, pixelsDiffer = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    // After a trailing tab getline yields no further field, so a line with an empty text splits
    // into four.
    if (fields.size() == 4) fields.emplace_back();  // the empty caption
    if (fields.size() != 5) {
      std::fprintf(stderr, "compare-captions: %s: a line is not face, points, bold, italic, text\n", list.c_str());
      return 2;
    }
    const platform::FontSpec font{fields[0], std::atof(fields[1].c_str()), fields[2] == "1", fields[3] == "1"};
    const std::string& text = fields[4];
    const Reference before = RenderWithSdlTtf(font, text);
    std::shared_ptr<const platform::TextBitmap> after;
    try {
      after = platform::RenderText(font, text);
    } catch (const platform::Failure& failure) {
      return platform::ReportFailure(failure);
    }
    ++captions;
    const std::string name =
        fields[0] + " " + fields[1] + (font.Bold ? " bold" : "") + (font.Italic ? " italic" : "") + " \"" + text + "\"";
    if (before.Width != after->Width || before.Height != after->Height) {
      ++sizesDiffer;
      std::printf("%s: %d x %d before, %d x %d now\n", name.c_str(), before.Width, before.Height, after->Width,
                  after->Height);
      // The loop below uses one index for both bitmaps, which holds only for equal sizes; captions
      // skipped here are left out of the pixel totals too.
      continue;
    }
    int differ = 0, largest = 0;
    for (std::size_t i = 0; i < before.Coverage.size(); ++i) {
      // Coverage of 120 against 117 counts as one differing pixel with a difference of 3.
      const int difference = std::abs(before.Coverage[i] - after->Coverage[i]);
      if (difference != 0) ++differ;
      largest = std::max(largest, difference);
    }
    pixels += static_cast<long>(before.Coverage.size());
    pixelsDiffer += differ;
    maxDifference = std::max(maxDifference, largest);
    if (differ != 0) {
      ++captionsDiffer;
      std::printf("%s: %d x %d, %d pixels differ, by at most %d\n", name.c_str(), before.Width, before.Height, differ,
                  largest);
    }
  }
  std::printf(
      "%d captions: %d of other sizes; of the rest, %d differ in %ld of %ld pixels, by at most %d levels of 255\n",
      captions, sizesDiffer, captionsDiffer, pixelsDiffer, pixels, maxDifference);
  TTF_Quit();
  return sizesDiffer == 0 ? 0 : 1;
}

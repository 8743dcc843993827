// Fonts by face name through fontconfig, captions rendered with SDL_ttf. Windows sizes a font in
// points at 96 pixels per inch and means the em height by it; FreeType at 72 dpi takes the same
// number as pixels, so a font is opened at its pixel size.
#include "platform/Text.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/Failure.h"

namespace platform {

namespace {

// Windows faces that have no metric-compatible alias in fontconfig's own tables.
std::string FamiliesFor(const std::string& face) {
  if (face == "MS Sans Serif" || face == "MS Shell Dlg" || face == "MS Shell Dlg 2") {
    // FcNameParse splits this at the commas, and the earlier families are preferred in the match.
    return "Liberation Sans,Arimo,Arial,sans-serif";
  }
  return face;
}

// What fontconfig answered for one requested face and style. The two flags describe the file
// found, not the request, so that OpenFont synthesizes only the style the file lacks.
struct FontFile {
  std::string Path;
  bool RealBold = false;
  bool RealItalic = false;
};

// The caches behind every caption: requested face to file, file and size to open font, and those
// plus the text to finished bitmap. PrepareText, FontFileFor and RenderText hold Lock for their
// whole call; LookUpFile and OpenFont take no lock and rely on that. The mutex is not recursive,
// so neither helper may call back into those three.
struct TextState {
  std::mutex Lock;
  std::map<std::tuple<std::string, bool, bool>, FontFile> Files;
  std::map<std::tuple<std::string, int, int>, TTF_Font*> Fonts;  // file, pixels, synthetic style
  std::map<std::tuple<std::string, int, int, std::string>, std::shared_ptr<const TextBitmap>> Bitmaps;
  bool TtfUp = false;
  bool FcUp = false;

  ~TextState() {
    Bitmaps.clear();
    // Fonts have to be closed while SDL_ttf is still up, hence before TTF_Quit.
    for (auto& [key, font] : Fonts) TTF_CloseFont(font);
    if (TtfUp) TTF_Quit();
    if (FcUp) FcFini();  // the program ends: fontconfig's tables go too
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

// The reference returned stays valid for the state's lifetime: map entries do not move when others
// are added, and Files is never cleared.
const FontFile& LookUpFile(TextState& state, const FontSpec& font) {
  const auto key = std::make_tuple(font.Face, font.Bold, font.Italic);
  if (auto it = state.Files.find(key); it != state.Files.end()) return it->second;

  if (!state.FcUp) {
    if (!FcInit()) Fail(FailureKind::DataFile, FaceDescription(font), "fontconfig could not be set up");
    state.FcUp = true;
  }
  const std::string families = FamiliesFor(font.Face);
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(families.c_str()));
  if (pattern == nullptr) Fail(FailureKind::DataFile, FaceDescription(font), "the face name cannot be parsed");
  FcPatternAddInteger(pattern, FC_WEIGHT, font.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, font.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ru"));  // Cyrillic captions
  // Both substitutions must come before FcFontMatch: the first applies the configured aliases and
  // rules, the second fills in whatever the pattern still leaves open.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);

  FontFile file;
  FcChar8* path = nullptr;
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
    // The string belongs to the match, so it is copied before the match is destroyed below.
    file.Path = reinterpret_cast<const char*>(path);
    // These values stand if the match does not state a weight or slant; the face then counts as
    // plain and gets a synthetic style when one was asked for.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // A demibold face already passes for bold, so it is not thickened a second time.
    file.RealBold = weight >= FC_WEIGHT_DEMIBOLD;
    file.RealItalic = slant != FC_SLANT_ROMAN;
  }
  if (match != nullptr) FcPatternDestroy(match);
  if (file.Path.empty()) Fail(FailureKind::DataFile, FaceDescription(font), "no installed font matches it");
  return state.Files.emplace(key, std::move(file)).first->second;
}

TTF_Font* OpenFont(TextState& state, const FontSpec& font, const FontFile& file, int pixels) {
  // Where the installed family has no real bold or italic face, SDL_ttf draws it.
  int style = TTF_STYLE_NORMAL;
  if (font.Bold && !file.RealBold) style |= TTF_STYLE_BOLD;
  if (font.Italic && !file.RealItalic) style |= TTF_STYLE_ITALIC;
  const auto key = std::make_tuple(file.Path, pixels, style);
  if (auto it = state.Fonts.find(key); it != state.Fonts.end()) return it->second;

  if (!state.TtfUp) {
    if (TTF_Init() != 0) Fail(FailureKind::DataFile, FaceDescription(font), std::string("SDL_ttf: ") + TTF_GetError());
    state.TtfUp = true;
  }
  TTF_Font* opened = TTF_OpenFontDPI(file.Path.c_str(), pixels, 72, 72);
  if (opened == nullptr) {
    Fail(FailureKind::DataFile, FaceDescription(font), "cannot open " + file.Path + ": " + TTF_GetError());
  }
  // The style is set once, at opening. As it is part of the key, a cached font never has to switch
  // styles between callers.
  TTF_SetFontStyle(opened, style);
  TTF_SetFontHinting(opened, TTF_HINTING_LIGHT);
  state.Fonts.emplace(key, opened);
  return opened;
}

}  // namespace

// Sets both libraries up ahead of the first caption. A failure is not reported here: the flag
// stays false, and LookUpFile or OpenFont tries again and reports it.
void PrepareText() {
  TextState& state = State();
  std::lock_guard<std::mutex> guard(state.Lock);
  if (!state.FcUp && FcInit()) state.FcUp = true;
  if (!state.TtfUp && TTF_Init() == 0) state.TtfUp = true;
}

// 12 points give 16 pixels; 8 points give 10.67, rounded to 11. The cap of 4096 also keeps an
// infinite size within the range of int.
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
  // A size that comes out as 0, as for negative points, is drawn at one pixel.
  const int pixels = std::max(1, PixelsForPoints(font.Points));
  // The key holds the style asked for, as bits: 1 bold, 2 italic, 3 both.
  const auto key = std::make_tuple(file.Path, pixels, (font.Bold ? 1 : 0) | (font.Italic ? 2 : 0), utf8);
  if (auto it = state.Bitmaps.find(key); it != state.Bitmaps.end()) return it->second;

  TTF_Font* ttf = OpenFont(state, font, file, pixels);
  auto bitmap = std::make_shared<TextBitmap>();
  // An empty text is not rendered and keeps this line height.
  bitmap->Height = TTF_FontHeight(ttf);
  if (!utf8.empty()) {
    // The colour does not matter, since only the alpha is kept.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(ttf, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) {
      Fail(FailureKind::DataFile, FaceDescription(font), "cannot render \"" + utf8 + "\": " + TTF_GetError());
    }
    // Blended output is 32-bit ARGB: the alpha of each pixel is the glyphs' coverage.
    SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb == nullptr) {
      SDL_FreeSurface(surface);
      Fail(FailureKind::DataFile, FaceDescription(font),
           std::string("cannot convert rendered text: ") + SDL_GetError());
    }
    bitmap->Width = argb->w;
    bitmap->Height = argb->h;
    bitmap->Coverage.resize(static_cast<std::size_t>(argb->w) * argb->h);
    for (int y = 0; y < argb->h; ++y) {
      // Rows of the surface lie pitch bytes apart and may be padded, while Coverage is packed:
      // with a width of 10, the pixel at x 3, y 2 goes to index 23.
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                               static_cast<std::size_t>(y) * argb->pitch);
      for (int x = 0; x < argb->w; ++x) {
        bitmap->Coverage[static_cast<std::size_t>(y) * argb->w + x] = static_cast<std::uint8_t>(row[x] >> 24);
      }
    }
    // Without a conversion both pointers name the same surface, which must be freed only once.
    if (argb != surface) SDL_FreeSurface(argb);
    SDL_FreeSurface(surface);
  }

  // The whole cache is dropped at the limit, with no tracking of use. Bitmaps already handed out
  // live on through their shared pointers, and the files and fonts stay cached.
  if (state.Bitmaps.size() >= MaxBitmaps) state.Bitmaps.clear();
  state.Bitmaps.emplace(key, bitmap);
  return bitmap;
}

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/text/FontFiles.h"

#ifndef _WIN32
#include <dirent.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>  // its types and constants only: the library is loaded when needed
#endif
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "platform/FontFolders.h"
#include "platform/core/FileCalls.h"

namespace platform::text {

namespace {

// Font folders hold a family a folder, sometimes a foundry above it: four levels are plenty, and a
// folder seen once (through a symbolic link, say) is not read again.
constexpr int MaxFolderDepth = 4;

void FindFiles(const std::string& folder, int depth, const std::set<std::string>& wanted,
               std::set<std::pair<std::uint64_t, std::uint64_t>>& seen, std::map<std::string, std::string>& found) {
  if (found.size() == wanted.size()) return;  // every one found: nothing more to look for
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
  if (std::pair<std::uint64_t, std::uint64_t> identity;
      !FileIdentity(folder.c_str(), identity) || !seen.insert(identity).second)
    return;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  // Wanted files, and what may be a folder (a folder or a link to one, or a file system that does
  // not say): the other files are never looked at again.
  std::vector<std::string> files, folders;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (wanted.count(name) != 0) {
      files.push_back(name);
    } else if (depth < MaxFolderDepth && MayBeFolder(entry)) {
      folders.push_back(name);
    }
  }
  ::closedir(dir);
  std::sort(files.begin(), files.end());  // the same file wins on every run
  std::sort(folders.begin(), folders.end());
  for (const std::string& name : files) {
    const std::string path = folder + "/" + name;
    if (found.count(name) == 0 && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) found[name] = path;
  }
  for (const std::string& name : folders) FindFiles(folder + "/" + name, depth + 1, wanted, seen, found);
}

#ifndef _WIN32
// fontconfig, opened with dlopen: most runs never need it, and it costs a megabyte of libraries,
// cache files and tables.
#define TAMBLIX_FONTCONFIG_FUNCTIONS(X) \
  X(FcInit)                             \
  X(FcFini)                             \
  X(FcNameParse)                        \
  X(FcPatternAddInteger)                \
  X(FcPatternAddString)                 \
  X(FcConfigSubstitute)                 \
  X(FcDefaultSubstitute)                \
  X(FcFontMatch)                        \
  X(FcPatternDestroy)                   \
  X(FcPatternGetString)                 \
  X(FcPatternGetInteger)

struct Fontconfig {
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument is a name, declared as such
#define TAMBLIX_FONTCONFIG_POINTER(name) decltype(&::name) name = nullptr;
  TAMBLIX_FONTCONFIG_FUNCTIONS(TAMBLIX_FONTCONFIG_POINTER)
#undef TAMBLIX_FONTCONFIG_POINTER
  void* Handle = nullptr;
  bool Up = false;
  std::string Why;  // why it cannot be used, when it cannot
};

constexpr const char* kFontconfigFile = "libfontconfig.so.1";

void LoadFontconfig(Fontconfig& fc) {
  fc.Handle = ::dlopen(kFontconfigFile, RTLD_NOW | RTLD_LOCAL);  // kept for the whole run
  if (fc.Handle == nullptr) {
    const char* error = ::dlerror();
    fc.Why = error != nullptr ? error : std::string(kFontconfigFile) + " cannot be loaded";
    return;
  }
#define TAMBLIX_FONTCONFIG_LOOKUP(name)                                     \
  fc.name = reinterpret_cast<decltype(fc.name)>(::dlsym(fc.Handle, #name)); \
  if (fc.name == nullptr) {                                                 \
    fc.Why = std::string(kFontconfigFile) + " has no " #name;               \
    return;                                                                 \
  }
  TAMBLIX_FONTCONFIG_FUNCTIONS(TAMBLIX_FONTCONFIG_LOOKUP)
#undef TAMBLIX_FONTCONFIG_LOOKUP
  if (!fc.FcInit()) {
    fc.Why = "fontconfig could not be set up";
    return;
  }
  fc.Up = true;
}

// Windows faces that have no metric-compatible alias in fontconfig's own tables.
std::string FontconfigFamiliesFor(const std::string& face) {
  if (face == "MS Sans Serif" || face == "MS Shell Dlg" || face == "MS Shell Dlg 2") {
    return "Liberation Sans,Arimo,Arial,sans-serif";
  }
  return face;
}

// The file fontconfig matches for the font, or an empty path.
FontFile AskFontconfig(Fontconfig& fc, const FontSpec& font) {
  FontFile file;
  const std::string families = FontconfigFamiliesFor(font.Face);
  FcPattern* pattern = fc.FcNameParse(reinterpret_cast<const FcChar8*>(families.c_str()));
  if (pattern == nullptr) return file;
  fc.FcPatternAddInteger(pattern, FC_WEIGHT, font.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  fc.FcPatternAddInteger(pattern, FC_SLANT, font.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  fc.FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ru"));  // Cyrillic captions
  fc.FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  fc.FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = fc.FcFontMatch(nullptr, pattern, &result);
  fc.FcPatternDestroy(pattern);
  FcChar8* path = nullptr;
  if (match != nullptr && fc.FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
    file.Path = reinterpret_cast<const char*>(path);
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    fc.FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    fc.FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    file.RealBold = weight >= FC_WEIGHT_DEMIBOLD;
    file.RealItalic = slant != FC_SLANT_ROMAN;
  }
  if (match != nullptr) fc.FcPatternDestroy(match);
  return file;
}
#else
// Windows has no fontconfig: the faces the game names are the Liberation files beside it, and
// the system's own fonts under their Windows names are not looked for.
struct Fontconfig {
  bool Up = false;
  void FcFini() {}
};
void LoadFontconfig(Fontconfig&) {}
FontFile AskFontconfig(Fontconfig&, const FontSpec&) { return {}; }
#endif

}  // namespace

// The file-name stem of the Liberation family that stands in for a face, or "" for a face not in
// the table.
std::string LiberationFamilyFor(const std::string& face) {
  static const std::pair<const char*, const char*> families[] = {
      {"Times New Roman", "LiberationSerif"},
      {"Liberation Serif", "LiberationSerif"},
      {"Arial", "LiberationSans"},
      {"Liberation Sans", "LiberationSans"},
      {"MS Sans Serif", "LiberationSans"},
      {"MS Shell Dlg", "LiberationSans"},
      {"MS Shell Dlg 2", "LiberationSans"},
      {"Courier New", "LiberationMono"},
      {"Liberation Mono", "LiberationMono"},
  };
  for (const auto& [name, family] : families)
    if (face == name) return family;
  return {};
}

std::string LiberationFileFor(const std::string& family, bool bold, bool italic) {
  const char* style = bold ? (italic ? "-BoldItalic.ttf" : "-Bold.ttf") : (italic ? "-Italic.ttf" : "-Regular.ttf");
  return family + style;
}

// Every Liberation file installed, by file name.
std::map<std::string, std::string> FindLiberationFiles() {
  std::set<std::string> wanted;
  for (const char* family : {"LiberationSerif", "LiberationSans", "LiberationMono"})
    for (int style = 0; style < 4; ++style) wanted.insert(LiberationFileFor(family, style & 1, style & 2));
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
  std::map<std::string, std::string> found;
  for (const std::string& folder : FontFolders()) FindFiles(folder, 0, wanted, seen, found);
  return found;
}

struct FontconfigLookup::Library : Fontconfig {};

FontconfigLookup::FontconfigLookup() : library_(std::make_unique<Library>()) {}

FontconfigLookup::~FontconfigLookup() {
  if (library_->Up) library_->FcFini();  // the program ends: fontconfig's tables go too
}

FontFile FontconfigLookup::Find(const FontSpec& font) {
  if (!tried_) {
    tried_ = true;
    LoadFontconfig(*library_);
  }
  return library_->Up ? AskFontconfig(*library_, font) : FontFile{};
}

}  // namespace platform::text

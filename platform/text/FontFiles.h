// SPDX-License-Identifier: GPL-2.0-or-later
// Finding the file of a font: the Liberation stand-ins for the faces the game names, by their
// file names in the font folders, and fontconfig, loaded only when that finds nothing, for any
// other face or system. FreeTypeText.cpp renders from the file found.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/Text.h"

namespace platform::text {

struct FontFile {
  std::string Path;
  bool RealBold = false;  // the file's own weight and slant, else they are drawn
  bool RealItalic = false;
};

// The file-name stem of the Liberation family that stands in for a face, or "" for a face not in
// the table; and the file of one of its styles.
std::string LiberationFamilyFor(const std::string& face);
std::string LiberationFileFor(const std::string& family, bool bold, bool italic);

// Every Liberation file installed in the font folders, by file name.
std::map<std::string, std::string> FindLiberationFiles();

// fontconfig, loaded at the first question and kept for the run; let go of when this goes.
class FontconfigLookup {
 public:
  FontconfigLookup();
  ~FontconfigLookup();
  FontconfigLookup(const FontconfigLookup&) = delete;
  FontconfigLookup& operator=(const FontconfigLookup&) = delete;

  // The file fontconfig matches for the font, or an empty path (also where it cannot be loaded).
  FontFile Find(const FontSpec& font);

 private:
  struct Library;
  std::unique_ptr<Library> library_;
  bool tried_ = false;
};

}  // namespace platform::text

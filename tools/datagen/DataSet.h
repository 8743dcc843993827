// SPDX-License-Identifier: GPL-2.0-or-later
// The 66 files of the Data folder: their names, and writing them all.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace datagen {

// One animation of the game: frame files <Base><DDDD>T.bmp (picture) and <Base><DDDD>M.bmp (mask).
struct SpriteSetFiles {
  const char* Base;
  int Frames;
};
const std::vector<SpriteSetFiles>& SpriteSets();

// The four-digit frame index, as the game builds it: the last four digits of 10000 + i.
std::string FrameDigits(int index);

// Every file name of the Data folder, as the game opens them (letter case included).
std::vector<std::string> DataFileNames();

// Draws and writes all 66 files into `folder` (made if missing), one line per file on `log`.
void WriteDataFolder(const std::string& folder, std::ostream& log);

}  // namespace datagen

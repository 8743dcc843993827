// SPDX-License-Identifier: GPL-2.0-or-later
// tamblix-datagen: draws and writes the game's Data folder.
//
//   tamblix-datagen Data                      all 66 pictures and tunes into Data/
//   tamblix-datagen --icon ui/GameIcon.inc    the window icon as C++ source
//   tamblix-datagen --desktop-icons desktop/icons   the desktop's icons, 16 to 256 pixels, as PNG files
//   tamblix-datagen --preview Data OUT        mock-ups of the screens from Data/ as PNG files in OUT/
//
// The same sources always give the same files: nothing depends on the clock or on chance.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "tools/datagen/BombArt.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/Preview.h"

namespace {

int Usage() {
  std::cerr << "usage: tamblix-datagen FOLDER\n"
               "       tamblix-datagen --icon FILE\n"
               "       tamblix-datagen --desktop-icons FOLDER\n"
               "       tamblix-datagen --preview DATA-FOLDER OUT-FOLDER\n";
  return 2;
}

void WriteText(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error(path + ": cannot be created");
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (std::fclose(file) != 0 || !written) throw std::runtime_error(path + ": cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 2 && argv[1][0] != '-') {
      datagen::WriteDataFolder(argv[1], std::cout);
    } else if (argc == 3 && std::string(argv[1]) == "--icon") {
      WriteText(argv[2], datagen::IconSource());
      std::cout << argv[2] << "\n";
    } else if (argc == 3 && std::string(argv[1]) == "--desktop-icons") {
      datagen::WriteDesktopIcons(argv[2], std::cout);
    } else if (argc == 4 && std::string(argv[1]) == "--preview") {
      datagen::WritePreviews(argv[2], argv[3], std::cout);
    } else {
      return Usage();
    }
  } catch (const std::exception& e) {
    std::cerr << "tamblix-datagen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

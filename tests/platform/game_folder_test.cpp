// SPDX-License-Identifier: GPL-2.0-or-later
// Where the game looks for its Data/: the installed share folder of an installed program first,
// then beside the program (the project root of a build), and the current folder only for a game
// with none of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/GameFolder.h"

namespace fs = std::filesystem;

namespace {

struct Case {
  const char* what;
  std::vector<std::string> dataFolders;  // the folders, under the tree, that hold a Data/
  std::string program;                   // the program's folder, "" when unknown
  std::string current;                   // the current folder
  std::string expected;                  // the folder found, "" for none
};

TEST(GameFolder, TheGamesOwnFolderFirstTheCurrentFolderOnlyWithoutOne) {
  const Case cases[] = {
      {"a build, started from the project root", {"project"}, "project/build", "project", "project"},
      {"a build, started from elsewhere: the project root above it", {"project"}, "project/build", "home", "project"},
      {"a program that has Data/ in its own folder", {"game"}, "game", "home", "game"},
      {"the game's own folder wins over the current one", {"project", "copy"}, "project/build", "copy", "project"},
      {"a program beside its own Data/, started from a folder with another", {"game", "home"}, "game", "home", "game"},
      {"the current folder, for a game with none of its own", {"home"}, "game", "home", "home"},
      {"installed: the share folder", {"usr/share/tamblix"}, "usr/bin", "home", "usr/share/tamblix"},
      {"installed: a Data/ in the home folder is not the game's",
       {"usr/share/tamblix", "home"},
       "usr/bin",
       "home",
       "usr/share/tamblix"},
      {"the program's folder unknown", {"home"}, "", "home", "home"},
      {"nowhere", {}, "project/build", "home", ""},
  };
  const fs::path tree = fs::path(::testing::TempDir()) / "tamblix-game-folder";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(tree);
    for (const char* folder : {"project/build", "usr/bin", "home", "game"}) fs::create_directories(tree / folder);
    for (const std::string& folder : c.dataFolders) fs::create_directories(tree / folder / "Data");
    const fs::path found = platform::FindGameFolder(c.program.empty() ? fs::path() : tree / c.program, tree / c.current,
                                                    "../share/tamblix");
    EXPECT_EQ(found, c.expected.empty() ? fs::path() : tree / c.expected);
  }
  fs::remove_all(tree);
}

TEST(GameFolder, AFileNamedDataIsNotTheFolder) {
  const fs::path tree = fs::path(::testing::TempDir()) / "tamblix-game-folder-file";
  fs::remove_all(tree);
  fs::create_directories(tree / "project/build");
  std::FILE* file = std::fopen((tree / "project/Data").c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(platform::FindGameFolder(tree / "project/build", tree / "project", "../share/tamblix"), fs::path());
  fs::remove_all(tree);
}

}  // namespace

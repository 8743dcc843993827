// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "app/AtomicFile.h"
#include "tests/ReadFile.h"

namespace {

namespace fs = std::filesystem;

int Refused(const char*, const char*) {
  errno = EPERM;  // as link() on FAT
  return -1;
}
int NoSuchRename(const char*, const char*) {
  errno = EINVAL;  // as renameat2 where the flag is not known
  return -1;
}

// A new file on file systems that lack hard links, or also the rename that refuses to replace:
// it is written whole, and a file of the name is never overwritten.
TEST(AtomicFile, ANewFileIsWrittenWithoutHardLinksAndNeverOverwrites) {
  const fs::path dir = fs::temp_directory_path() / ("tamblix-atomic-" + std::to_string(getpid()));
  struct Case {
    const char* Name;
    int (*Link)(const char*, const char*);
    int (*Rename)(const char*, const char*);
  } cases[] = {{"links", app::calls::Link, app::calls::RenameNoReplace},
               {"no-links", Refused, app::calls::RenameNoReplace},
               {"neither", Refused, NoSuchRename}};
  const auto link = app::calls::Link;
  const auto rename = app::calls::RenameNoReplace;
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    app::calls::Link = c.Link;
    app::calls::RenameNoReplace = c.Rename;
    const std::string path = (dir / "a.replay").string();
    bool taken = true;
    EXPECT_EQ(app::WriteNewFileAtomically(path, "first\n", taken), "") << c.Name;
    EXPECT_FALSE(taken);
    const std::string again = app::WriteNewFileAtomically(path, "second\n", taken);
    EXPECT_NE(again.find("File exists"), std::string::npos) << c.Name << ": " << again;
    EXPECT_TRUE(taken);
    EXPECT_EQ(tests::ReadText(path), "first\n") << c.Name;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) files += entry.exists() ? 1 : 0;
    EXPECT_EQ(files, 1) << c.Name;  // no temporary file left
  }
  app::calls::Link = link;
  app::calls::RenameNoReplace = rename;
  fs::remove_all(dir);
}

}  // namespace

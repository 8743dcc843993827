// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/GameFolder.h"

#include <system_error>

#include "platform/Failure.h"

#ifndef TAMBLIX_INSTALLED_DATA
#define TAMBLIX_INSTALLED_DATA "../share/tamblix"
#endif

namespace platform {
namespace {

// An empty folder is refused first, since "Data" alone would be looked up in the working
// directory. With the error code, a path that cannot be examined counts as holding no data instead
// of throwing.
bool HoldsData(const std::filesystem::path& folder) {
  std::error_code error;
  return !folder.empty() && std::filesystem::is_directory(folder / "Data", error);
}

}  // namespace

std::filesystem::path FindGameFolder(const std::filesystem::path& programFolder,
                                     const std::filesystem::path& currentFolder,
                                     const std::filesystem::path& installedData) {
  if (!programFolder.empty()) {
    // From /opt/t/bin, "../share/tamblix" gives /opt/t/share/tamblix once normalized; an absolute
    // `installedData` replaces the program folder altogether.
    if (HoldsData(programFolder / installedData)) return (programFolder / installedData).lexically_normal();
    if (HoldsData(programFolder)) return programFolder;
    if (HoldsData(programFolder.parent_path())) return programFolder.parent_path();
  }
  if (HoldsData(currentFolder)) return currentFolder;
  return {};
}

// The empty current folder never matches, so the answer does not depend on where the program was
// started.
std::filesystem::path OwnGameFolder() { return FindGameFolder(ProgramFolder(), {}, TAMBLIX_INSTALLED_DATA); }

const char* InstalledDataFolder() { return TAMBLIX_INSTALLED_DATA; }

void EnterGameFolder() {
  std::error_code error;
  const std::filesystem::path current = std::filesystem::current_path(error);
  const std::filesystem::path folder = FindGameFolder(ProgramFolder(), current, TAMBLIX_INSTALLED_DATA);
  // Finding no folder is no failure here: the working directory just stays as it was.
  if (folder.empty() || folder == current) return;
  // Success clears `error`, so a failed current_path query above is not reported below.
  std::filesystem::current_path(folder, error);
  if (error) Fail(FailureKind::DataFile, folder.string(), "the game's folder cannot be entered: " + error.message());
}

}  // namespace platform

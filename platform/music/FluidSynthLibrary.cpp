// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/music/FluidSynthLibrary.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/music/LoadedLibrary.h"

namespace platform {

// Finds the FluidSynth shared library at run time, and can name the installed file without opening
// it. LoadFluidSynth passes LoadNow to LoadOnce, which runs it once and keeps the outcome, so a
// failed load is remembered too, with its reason. FluidSynthFileStamp keeps no state and needs no
// earlier load. Both go by the same file name, which must match the major version of the headers
// compiled against.
static_assert(FLUIDSYNTH_VERSION_MAJOR == 2, "the library's file name below is that of FluidSynth 2");

namespace {

constexpr const char* kLibraryFile = "libfluidsynth.so.3";

LoadedLibrary<FluidSynthLibrary> LoadNow() {
  return LoadLibrary<FluidSynthLibrary>(kLibraryFile, [](void* handle, FluidSynthLibrary& library, std::string& why) {
// Each name becomes one LookUp call followed by &&, so the chain stops at the first missing
// function and `why` names that one. The closing `true` completes the last &&.
#define TAMBLIX_FLUIDSYNTH_LOOKUP(name) LookUp(handle, kLibraryFile, #name, library.name, why)&&
    return TAMBLIX_FLUIDSYNTH_FUNCTIONS(TAMBLIX_FLUIDSYNTH_LOOKUP) true;
#undef TAMBLIX_FLUIDSYNTH_LOOKUP
  });
}

}  // namespace

std::string FluidSynthFileStamp() {
  std::vector<std::string> folders;
  if (const char* path = std::getenv("LD_LIBRARY_PATH"); path != nullptr) {
    std::stringstream list(path);
    for (std::string folder; std::getline(list, folder, ':');)
      if (!folder.empty()) folders.push_back(folder);
  }
  const std::string arch = TAMBLIX_LIBRARY_ARCHITECTURE;
  for (const char* prefix : {"/usr/local/lib", "/usr/lib", "/lib"}) {
    if (!arch.empty()) folders.push_back(std::string(prefix) + "/" + arch);
    folders.emplace_back(prefix);
  }
  for (const std::string& folder : folders) {
    const std::string file = folder + "/" + kLibraryFile;
    struct stat status {};
    // stat follows symbolic links, so size and time are those of the real file. The first regular
    // file in search order wins.
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(file, error);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, " %lld bytes, modified %lld.%09ld", static_cast<long long>(status.st_size),
                  static_cast<long long>(status.st_mtim.tv_sec), status.st_mtim.tv_nsec);
    return (error ? file : real.string()) + stamp;
  }
  return "not found";
}

const FluidSynthLibrary* LoadFluidSynth(std::string& why) { return LoadOnce(LoadNow, why); }

}  // namespace platform

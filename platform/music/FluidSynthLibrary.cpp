// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/music/FluidSynthLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <system_error>
#include <vector>

namespace platform {

static_assert(FLUIDSYNTH_VERSION_MAJOR == 2, "the library's file name below is that of FluidSynth 2");

namespace {

constexpr const char* kLibraryFile = "libfluidsynth.so.3";

struct Loaded {
  FluidSynthLibrary Library;
  bool Ok = false;
  std::string Why;
};

Loaded LoadNow() {
  Loaded loaded;
  void* handle = ::dlopen(kLibraryFile, RTLD_NOW | RTLD_LOCAL);  // kept for the whole run
  if (handle == nullptr) {
    const char* error = ::dlerror();
    loaded.Why = error != nullptr ? error : std::string(kLibraryFile) + " cannot be loaded";
    return loaded;
  }
#define TAMBLIX_FLUIDSYNTH_LOOKUP(name)                                                          \
  loaded.Library.name = reinterpret_cast<decltype(loaded.Library.name)>(::dlsym(handle, #name)); \
  if (loaded.Library.name == nullptr) {                                                          \
    loaded.Why = std::string(kLibraryFile) + " has no " #name;                                   \
    return loaded;                                                                               \
  }
  TAMBLIX_FLUIDSYNTH_FUNCTIONS(TAMBLIX_FLUIDSYNTH_LOOKUP)
#undef TAMBLIX_FLUIDSYNTH_LOOKUP
  loaded.Ok = true;
  return loaded;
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

const FluidSynthLibrary* LoadFluidSynth(std::string& why) {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = LoadNow(); });
  if (!loaded.Ok) why = loaded.Why;
  return loaded.Ok ? &loaded.Library : nullptr;
}

}  // namespace platform

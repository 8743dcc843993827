/*
 * Loads FluidSynth at run time and resolves its functions by name into one table of pointers,
 * which LoadFluidSynth hands to every caller. The first call does the work; later ones get the
 * same outcome, be it the table or the reason for the failure.
 */
#include "platform/sdl/FluidSynthLibrary.h"

#include <dlfcn.h>

#include <mutex>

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
// One function not found fails the whole load: the return leaves Ok false, so a half-filled table
// is never handed out.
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

const FluidSynthLibrary* LoadFluidSynth(std::string& why) {
  static std::once_flag once;
  static Loaded loaded;
  // Threads that call at the same time wait here until the first has finished. A failed load is
  // not tried again.
  std::call_once(once, [] { loaded = LoadNow(); });
  if (!loaded.Ok) why = loaded.Why;
  return loaded.Ok ? &loaded.Library : nullptr;
}

}  // namespace platform

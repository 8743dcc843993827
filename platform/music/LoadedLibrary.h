// SPDX-License-Identifier: GPL-2.0-or-later
// A library the music loads when it first needs it rather than when the game starts
// (FluidSynthLibrary.h, TwoLameLibrary.h): opened once for the whole run, from any thread (later
// callers wait for the first), and its functions looked up by their own names.
#pragma once

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace platform {

template <typename Functions>
struct LoadedLibrary {
  Functions Library;
  bool Ok = false;
  std::string Why;
};

// Opens `file` for the whole run; null, with the loader's reason in `why`.
inline void* OpenLibrary(const char* file, std::string& why) {
  void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = ::dlerror();
    why = error != nullptr ? error : std::string(file) + " cannot be loaded";
  }
  return handle;
}

// Sets `function` to the function `name` of the library `file` opened as `handle`; false, with
// the reason in `why`, when the library has none.
template <typename Function>
bool LookUp(void* handle, const char* file, const char* name, Function& function, std::string& why) {
  function = reinterpret_cast<Function>(::dlsym(handle, name));
  if (function == nullptr) why = std::string(file) + " has no " + name;
  return function != nullptr;
}

// The library `file`, its functions looked up by `lookUpAll(handle, functions, why)`.
template <typename Functions, typename LookUpAll>
LoadedLibrary<Functions> LoadLibrary(const char* file, LookUpAll lookUpAll) {
  LoadedLibrary<Functions> loaded;
  void* handle = OpenLibrary(file, loaded.Why);
  loaded.Ok = handle != nullptr && lookUpAll(handle, loaded.Library, loaded.Why);
  return loaded;
}

// The functions `load` gives, loaded on the first call; null, with the reason in `why`, when
// they cannot be.
template <typename Functions>
const Functions* LoadOnce(LoadedLibrary<Functions> (*load)(), std::string& why) {
  static std::once_flag once;
  static LoadedLibrary<Functions> loaded;
  std::call_once(once, [load] { loaded = load(); });
  if (!loaded.Ok) why = loaded.Why;
  return loaded.Ok ? &loaded.Library : nullptr;
}

}  // namespace platform

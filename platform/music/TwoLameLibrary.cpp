// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/music/TwoLameLibrary.h"

#include "platform/music/LoadedLibrary.h"

namespace platform {

namespace {

constexpr const char* kLibraryFile = "libtwolame.so.0";

LoadedLibrary<TwoLameLibrary> LoadNow() {
  LoadedLibrary<TwoLameLibrary> loaded;
  void* handle = OpenLibrary(kLibraryFile, loaded.Why);
  if (handle == nullptr) return loaded;
#define TAMBLIX_TWOLAME_LOOKUP(name) \
  if (!LookUp(handle, kLibraryFile, #name, loaded.Library.name, loaded.Why)) return loaded;
  TAMBLIX_TWOLAME_FUNCTIONS(TAMBLIX_TWOLAME_LOOKUP)
#undef TAMBLIX_TWOLAME_LOOKUP
  loaded.Ok = true;
  return loaded;
}

}  // namespace

const TwoLameLibrary* LoadTwoLame(std::string& why) { return LoadOnce(LoadNow, why); }

}  // namespace platform

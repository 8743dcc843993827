// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/music/TwoLameLibrary.h"

#include "platform/music/LoadedLibrary.h"

namespace platform {

namespace {

constexpr const char* kLibraryFile = "libtwolame.so.0";

LoadedLibrary<TwoLameLibrary> LoadNow() {
  return LoadLibrary<TwoLameLibrary>(kLibraryFile, [](void* handle, TwoLameLibrary& library, std::string& why) {
// The list expands to one LookUp for each function, chained with &&, so the first one to yield
// false ends the chain and skips the rest. The closing `true` gives the last && its right side.
#define TAMBLIX_TWOLAME_LOOKUP(name) LookUp(handle, kLibraryFile, #name, library.name, why)&&
    return TAMBLIX_TWOLAME_FUNCTIONS(TAMBLIX_TWOLAME_LOOKUP) true;
#undef TAMBLIX_TWOLAME_LOOKUP
  });
}

}  // namespace

const TwoLameLibrary* LoadTwoLame(std::string& why) { return LoadOnce(LoadNow, why); }

}  // namespace platform

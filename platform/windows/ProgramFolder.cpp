// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/GameFolder.h"

#include <windows.h>

#include <string>
#include <vector>

namespace platform {

// Gives the folder of the running program, or an empty path when Windows fails to name it or the
// name outgrows the last buffer tried.
std::filesystem::path ProgramFolder() {
  std::vector<wchar_t> name(MAX_PATH);
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    // A length equal to the buffer size means the name was cut off, so the buffer doubles from
    // 260, at most seven times to 33280.
    if (length < name.size()) return std::filesystem::path(std::wstring(name.data(), length)).parent_path();
    if (name.size() >= 32768) return {};
    name.resize(name.size() * 2);
  }
}

}  // namespace platform

// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/GameFolder.h"

#include <system_error>

namespace platform {

std::filesystem::path ProgramFolder() {
  std::error_code error;
  // The link leads to the running executable. With an error code passed, a failure gives an empty
  // path instead of an exception.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) return {};
  return program.parent_path();
}

}  // namespace platform

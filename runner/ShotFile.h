// SPDX-License-Identifier: GPL-2.0-or-later
// Where the runner's `shot` may write: a new file or an existing PNG file, never a folder, a link,
// a file of another kind, nor anything inside the game's data folder. The picture goes into a
// temporary file beside the target and is renamed over it, so the target is either the whole new
// picture or what it was before.
#pragma once

#include <functional>
#include <string>

namespace runner {

// Checks `file` against the rules above (an Output failure naming it when it breaks one), then
// calls `write` with the path of a new, empty temporary file in the same folder (its name ending
// in .png too: `file` must) and renames that
// over `file`. `write` raises a failure when it cannot write; the temporary file is removed then.
void WriteShotFile(const std::string& file, const std::string& dataFolder,
                   const std::function<void(const std::string& temporaryPath)>& write);

}  // namespace runner

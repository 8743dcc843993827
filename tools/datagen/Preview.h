// SPDX-License-Identifier: GPL-2.0-or-later
// Mock-ups of the finished screens, composed from the files of a Data folder the way the game
// draws them (masks with AND, frames with OR, the net copied, the game's captions and rings on
// top), written as PNG files for looking at.
#pragma once

#include <ostream>
#include <string>

namespace datagen {

void WritePreviews(const std::string& dataFolder, const std::string& outFolder, std::ostream& log);

}  // namespace datagen

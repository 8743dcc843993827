// SPDX-License-Identifier: GPL-2.0-or-later
// Screenshots: a composed picture written to a file as a PNG picture (24-bit RGB), whatever its
// name. A file that cannot be written, wholly, raises an Output failure naming it.
#pragma once

#include <string>

#include "platform/DrawingLayer.h"

namespace platform {

void WriteScreenshot(const Canvas& canvas, const std::string& path);

}  // namespace platform

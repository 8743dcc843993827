// Screenshots: a composed picture written to a file, PNG when the name ends in ".png" (either
// letter case), a Windows bitmap otherwise. A file that cannot be written raises an Output failure
// naming it.
#pragma once

#include <string>

#include "platform/DrawingLayer.h"

namespace platform {

void WriteScreenshot(const Canvas& canvas, const std::string& path);

}  // namespace platform

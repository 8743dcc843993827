// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "platform/Picture.h"

namespace ui {

// The window's 32 x 32 icon, a small bomb. The top byte of each pixel is its opacity.
platform::PictureRef GameIcon();

}  // namespace ui

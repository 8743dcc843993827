// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/GameIcon.h"

namespace ui {

namespace {
// Written by tools/datagen (tamblix-datagen --icon ui/GameIcon.inc): 32 x 32 values 0xAARRGGBB.
#include "ui/GameIcon.inc"
}  // namespace

platform::PictureRef GameIcon() {
  auto icon = std::make_shared<platform::Picture>();
  icon->Width = 32;
  icon->Height = 32;
  icon->Pixels.assign(std::begin(kGameIcon), std::end(kGameIcon));
  icon->Path = "icon";
  return icon;
}

}  // namespace ui

// SPDX-License-Identifier: GPL-2.0-or-later
// The bomb (a dark blue-grey ball with a riveted band, a brass cap, a fuse and a spark), its
// explosion, and the window icon drawn from the same bomb.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tools/datagen/Raster.h"

namespace datagen {

constexpr int kBombFrames = 10;
constexpr int kBombFrameSize = 140;  // square: the fuse points every way during the spin
constexpr int kExplosionFrames = 7;
constexpr int kExplosionFrameSize = 150;

// Draws the bomb centred at (x, y): body radius 40 * scale, the fuse turned `turn` degrees
// clockwise from straight up; `flicker` picks the spark's shape (any whole number).
void DrawBomb(cairo_t* cr, double x, double y, double scale, double turn, int flicker, double minLine = 0);

// Frame k of the spin: the fuse, band and rivets turned 36 degrees further clockwise per frame,
// so the frames run forward when the bomb rolls to the right and backward when it rolls left.
SpriteFrame BombFrame(int frame);

// Frame k of the explosion: a white flash, the fireball, fire turning to smoke, and smoke
// drifting away.
SpriteFrame ExplosionFrame(int frame);

// The icon at `size` x `size` pixels: the same drawing at every size, scaled.
void DrawIcon(cairo_t* cr, int size);

// The desktop's icons (the hicolor theme's sizes), drawn with their soft edges and written as
// FOLDER/tamblix-SIZE.png; and the Windows program's icon, FOLDER/tamblix.ico, at the sizes
// Windows shows (16 to 48 as bitmaps with their alpha, 256 as PNG).
constexpr int kDesktopIconSizes[] = {16, 32, 48, 64, 128, 256};
constexpr int kWindowsIconSizes[] = {16, 24, 32, 48, 64, 256};
void WriteDesktopIcons(const std::string& folder, std::ostream& log);

// The 32 x 32 window icon: 0xFFRRGGBB where the bomb covers a pixel, 0 where it is transparent.
std::vector<std::uint32_t> IconPixels();
// The icon as C++ source: `static const unsigned int kGameIcon[1024]`.
std::string IconSource();

}  // namespace datagen

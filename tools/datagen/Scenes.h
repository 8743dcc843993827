// SPDX-License-Identifier: GPL-2.0-or-later
// The backgrounds and still pictures: the menu, the match playfield, the net, the winner
// pictures. Where the game puts its own captions, rings and numbers over them is the game
// window's layout table (ui/Layout.h).
#pragma once

#include <string>

#include "tools/datagen/Raster.h"
#include "ui/Layout.h"

namespace datagen {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kFloorY = 450;

// The net is copied unmasked with its top-left corner here.
constexpr int kNetX = 310;
constexpr int kNetY = 300;
constexpr int kNetWidth = 10;
constexpr int kNetHeight = kFloorY - kNetY;

constexpr int kWinWidth = 169;
constexpr int kWinHeight = 178;
enum class Result { LeftWins, RightWins, Draw };

Image MenuBackground();
Image PlayfieldBackground();
// The net over what the playfield shows behind it, so its copy blends into the background.
Image NetPicture(const Image& playfield);
Image WinPicture(Result result);

// Pixels of a point size at 96 pixels per inch, as the game sets its captions.
double PixelSize(double points);

// Text as a path in one of the installed faces, its baseline starting at (x, y).
void TextPath(cairo_t* cr, const std::string& fontFile, double pixelSize, const std::string& utf8, double x, double y);
double TextWidth(cairo_t* cr, const std::string& fontFile, double pixelSize, const std::string& utf8);

// The faces the pictures use, from fonts-liberation2.
std::string TitleFont();    // Liberation Sans Bold
std::string CaptionFont();  // Liberation Serif Bold Italic: the game's menu captions
std::string NumberFont();   // Liberation Serif Bold: the game's heads-up numbers

}  // namespace datagen

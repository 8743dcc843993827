// The backgrounds and still pictures: the menu, the match playfield, the net, the winner
// pictures, and where the game puts its own captions and rings over them.
#pragma once

#include <array>
#include <string>

#include "tools/datagen/Raster.h"

namespace datagen {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kFloorY = 450;

// The menu's four items as the game window lays them out.
struct MenuItemPlace {
  int HotX, HotY;        // the 79 x 79 hot spot
  int RingX, RingY;      // the 73 x 76 box of the hover ring (a circle 73 across, centred in it)
  int CaptionX, CaptionY;
  double CaptionPoints;  // Times New Roman bold italic
  int CaptionR, CaptionG, CaptionB;
  const char* Caption;
  double RingCentreX() const { return RingX + 36.5; }
  double RingCentreY() const { return RingY + 38.0; }
};
const std::array<MenuItemPlace, 4>& MenuItems();
constexpr double kRingDiameter = 73;
constexpr double kRingWidth = 3;

// The heads-up numbers of a match: Times New Roman bold 24 pt, left-aligned at these points.
struct HudPlace {
  int X, Y;
  int R, G, B;
};
constexpr HudPlace kLeftLives{39, 12, 255, 255, 128};
constexpr HudPlace kRallyClock{285, 27, 255, 0, 0};
constexpr HudPlace kRightLives{531, 12, 128, 255, 128};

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

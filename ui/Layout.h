// SPDX-License-Identifier: GPL-2.0-or-later
// Where the game window puts its menu and its heads-up: the boxes, colours and fonts of their
// controls, in one table. The game window places its controls by it, the data generator draws the
// art around them by it (the plaques and medallions of menu.jpg, the clear sky behind the numbers
// of Fback.jpg), and the tests of Data/ check that art by it. The captions themselves are not
// here: they stand in GameForm.cpp, where the menu labels are made.
//
// Positions are the top-left corner in client pixels (640 x 480), sizes width x height; colours are
// red, green, blue; every font is "Times New Roman" in points at 96 pixels per inch.
#pragma once

#include <array>
#include <cstdint>

namespace ui::layout {

struct Box {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  constexpr double CentreX() const { return Left + Width / 2.0; }
  constexpr double CentreY() const { return Top + Height / 2.0; }
};

struct Rgb {
  std::uint8_t R = 0, G = 0, B = 0;
  constexpr std::uint32_t Pixel() const { return std::uint32_t{R} << 16 | std::uint32_t{G} << 8 | B; }
};

struct Font {
  double Points = 0;
  bool Bold = false;
  bool Italic = false;
};

inline constexpr const char* FontFace = "Times New Roman";

// One item of the menu: its hot spot ControlImage(i), its hover ring (a circle whose diameter is
// the smaller side of the box, centred in it) and its caption label.
struct MenuItem {
  Box HotSpot;
  Box Ring;
  Box Caption;
  Rgb CaptionColour;
  Font CaptionFont;
};

// One player, two players, about, exit.
inline constexpr std::array<MenuItem, 4> MenuItems{{
    {{150, 21, 79, 79}, {153, 24, 73, 76}, {234, 63, 196, 37}, {255, 255, 255}, {18, true, true}},
    {{153, 102, 79, 79}, {156, 102, 73, 76}, {234, 135, 196, 37}, {64, 64, 64}, {18, true, true}},
    {{156, 180, 79, 79}, {159, 180, 73, 76}, {234, 216, 196, 37}, {0, 0, 255}, {20.25, true, true}},
    {{159, 267, 79, 79}, {162, 267, 73, 76}, {246, 309, 196, 37}, {255, 255, 0}, {24, true, true}},
}};

// The hover rings: a 3-pixel light green outline.
inline constexpr Rgb RingColour{128, 255, 128};
inline constexpr int RingBorder = 3;

// The heads-up numbers of a match, labels sized to their text (the boxes are those of the caption
// "0" they start with), left-aligned at their corners.
struct HudNumber {
  Box Label;
  Rgb Colour;
};
inline constexpr Font HudFont{24, true, false};
inline constexpr HudNumber PlayerOneLive{{39, 12, 16, 36}, {255, 255, 128}};   // the left player's lives
inline constexpr HudNumber Timer{{285, 27, 16, 36}, {255, 0, 0}};              // the rally's countdown
inline constexpr HudNumber PlayerTwoLive{{531, 12, 16, 36}, {128, 255, 128}};  // the right player's lives

// The two dialogs, framed 3 pixels in from their edges. The winner dialog shows the result's
// picture at its left (at its own size, from the corner of its box), the heading and OK at its
// right; the data generator's preview draws it by these boxes, and the tests of Data/ check that
// each result's picture fits beside the heading and OK.
struct Dialog {
  int Width = 0, Height = 0;  // the client size
  Box Frame;                  // the outline
  int FrameBorder = 3;
  Rgb Back, FrameColour;
};
inline constexpr Dialog WinDialog{546, 213, {3, 3, 541, 208}, 3, {0, 0, 0}, {255, 255, 0}};
inline constexpr Box WinPicture{33, 24, 169, 178};
inline constexpr Box WinHeading{243, 84, 259, 58};
inline constexpr Rgb WinHeadingColour{255, 255, 0};
inline constexpr Font WinHeadingFont{26.25, true, true};
inline constexpr Box WinButton{240, 147, 244, 37};
inline constexpr Font WinButtonFont{12, true, false};
inline constexpr Rgb ButtonColour{128, 128, 128};

// The online dialog (N on the menu), in the plaques' colours: its heading, the address field with
// its caption and hint, a line for what was wrong, and Host, Join and Cancel in a row.
inline constexpr Dialog OnlineDialog{440, 214, {3, 3, 434, 208}, 3, {16, 18, 52}, {232, 182, 70}};
inline constexpr int OnlineHeadingTop = 12;
inline constexpr Box OnlineAddressCaption{24, 60, 0, 0};
inline constexpr Box OnlineAddressBox{24, 82, 392, 28};
inline constexpr Box OnlineHint{24, 114, 0, 0};
inline constexpr Box OnlineProblem{24, 136, 392, 20};
inline constexpr std::array<Box, 3> OnlineButtons{{{24, 166, 124, 30}, {158, 166, 124, 30}, {292, 166, 124, 30}}};
inline constexpr Rgb OnlineProblemColour{255, 150, 130};
inline constexpr Font OnlineFieldFont{12, true, false}, OnlineHintFont{9.75, true, true};

inline constexpr Dialog AboutDialog{599, 213, {3, 3, 592, 208}, 3, {64, 64, 64}, {255, 255, 128}};
inline constexpr Box AboutButton{153, 174, 259, 28};

// The pause and the notes, in the colours of the game's plaques: dark blue (over what lies under
// it, at an opacity of 0 to 255) in a gold frame.
inline constexpr Rgb PlaqueBlue{16, 18, 52};
inline constexpr Rgb PlaqueGold{232, 182, 70};
// The pause: the match dimmed under a black veil, and a plaque in the middle with the caption and,
// under it, how to go on, each centred on it.
inline constexpr std::uint8_t PauseVeilOpacity = 120, PausePlaqueOpacity = 215;
inline constexpr Box PausePlaque{180, 176, 280, 108};
inline constexpr int PauseFrameBorder = 3;
inline constexpr int PauseCaptionTop = 190, PauseHintTop = 248;
inline constexpr Rgb PauseCaptionColour{255, 255, 0}, PauseHintColour{255, 230, 150};
inline constexpr Font PauseCaptionFont{26.25, true, true}, PauseHintFont{12, true, true};
// A note: white lines on a plaque sized to them, this far in from its frame. M's note hangs under
// the right player's lives, its top-right corner here; the settings file's problems stand in the
// menu's bottom left-hand corner, the plaque's bottom-left corner here, lines cut at the window's
// edges. That a setting switched in the game was not kept stands there too on the menu; in a match
// it hangs under M's note, right-aligned with it, its top here, so the two show together.
inline constexpr std::uint8_t NotePlaqueOpacity = 200;
inline constexpr int NoteFrameBorder = 2, NotePadX = 10, NotePadY = 5;
inline constexpr Rgb NoteColour{255, 255, 255};
inline constexpr Font MusicNoteFont{12, true, true}, ProblemsNoteFont{12, true, false};
inline constexpr int MusicNoteRight = 612, MusicNoteTop = 58, UnsavedNoteTop = 96;
inline constexpr int ProblemsNoteLeft = 8, ProblemsNoteBottom = 472;
// The caption of a replay playing ("replay x4"), on a note's plaque under the left player's lives.
inline constexpr int ReplayCaptionLeft = 28, ReplayCaptionTop = 58;
inline constexpr Rgb ReplayCaptionColour{255, 255, 0};
inline constexpr Font ReplayCaptionFont{14.25, true, true};
// Online play: the banner's top (a plaque as the notes', centred), and the round trip's caption
// by its bottom right-hand corner.
inline constexpr int BannerTop = 96;
inline constexpr int NetCaptionRight = 632, NetCaptionBottom = 474;
inline constexpr Rgb NetCaptionColour{255, 255, 255};
inline constexpr Font NetCaptionFont{9.75, true, false};

}  // namespace ui::layout

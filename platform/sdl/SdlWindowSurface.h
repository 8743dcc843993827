// The game's 0x00RRGGBB picture on a window's surface, whatever the screen: the surface's own
// pixel format, and on a screen with a colour map (8 bits) cells of the shown map for the colours.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DrawingLayer.h"

namespace platform {

// SDL paints a window through a surface of the screen's format; on a screen with a colour map
// (8 bits) the surface's bytes are cells of that map, which the game fills with its colours.
class WindowSurface {
 public:
  // Sets up for the window: an empty string when it can be drawn on, else why not, naming the
  // screen's format.
  std::string Prepare(SDL_Window* window);

  // The surface's pixels, for a picture of width x height to be composed in, when they can hold
  // it as it is: shown at scale 1 from the top-left corner, the surface of the picture's size in
  // 32-bit 0x00RRGGBB with its rows back to back and no lock to take; null when not (the picture
  // is then copied in by Show). `kept` is set when they are the very pixels returned last, still
  // holding what was composed there: SDL has not made the surface anew since (it does when the
  // window's size changes), which a surface's mark in its user data tells.
  Pixel* Lendable(SDL_Surface* surface, int width, int height, int scale, int left, int top, bool& kept);

  // Puts the areas of the picture on the window, each pixel `scale` times each way, the
  // picture's top-left corner at (left, top) of the window, and with `around` the rest of the
  // window black. A picture composed in the surface's own pixels (Lendable) is only sent.
  void Show(SDL_Window* window, SDL_Surface* surface, const Canvas& picture, const std::vector<Rect>& areas, int scale,
            int left, int top, bool around);

 private:
  struct Target {
    std::uint8_t* Pixels;
    int Pitch, Width, Height, Bytes;
    Uint32 Format;
  };
  void Copy(const Canvas& picture, const std::vector<Rect>& areas, const Target& target, int scale, int left, int top);

  std::vector<std::uint8_t> cells_;  // on a colour map: the cell of each 3-3-2 colour
  std::vector<Pixel> row_;           // one scaled row
  std::vector<SDL_Rect> rects_;
  void* lent_ = nullptr;  // the pixels Lendable returned last
};

// A visual of the window's screen that the game can paint through, for a window whose own visual
// it cannot: 24 or 32 bits of true colour on a 30-bit screen, the default visual with its colour
// map on an 8-bit one; 0 when there is none.
unsigned long PaintableVisual(SDL_Window* window);

// Whether a window manager runs on the window's screen (it says so on the root window).
bool WindowManagerRuns(SDL_Window* window);

}  // namespace platform

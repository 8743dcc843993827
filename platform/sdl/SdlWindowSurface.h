// SPDX-License-Identifier: GPL-2.0-or-later
// The game's 0x00RRGGBB picture on a window's surface, whatever the screen: the surface's own
// pixel format, and on a screen with a colour map (8 bits) cells of the shown map for the colours.
#pragma once

#include <SDL.h>

struct _XDisplay;

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/DrawingLayer.h"

namespace platform {

// SDL paints a window through a surface of the screen's format; on a screen with a colour map
// (8 bits) the surface's bytes are cells of that map, which the game fills with its colours.
//
// On a local X server with shared memory (MIT-SHM) and a 24-bit screen, a window shown at scale 1
// is painted through a picture of its own instead: the form composes in memory the server reads
// directly, each present sends only the changed areas and a flush, and nothing waits for the
// server to answer. Every eighth present asks for the server's notice that it has read it, which
// is taken from the connection before the picture is composed in again; only when it has not come
// yet is the server waited for. The presents go over a connection to the server of their own, so
// that the connection SDL reads input from carries input alone: sending a present there would
// read what input had come meanwhile into Xlib's buffers, where the look for waiting input does not
// see it, and the server's notices there would be taken for input.
// SDL's surface (and SDL's own copy of the picture) is then never made; it is used where the
// window is scaled, full screen or on another kind of screen.
class WindowSurface {
 public:
  WindowSurface();
  ~WindowSurface();
  WindowSurface(const WindowSurface&) = delete;
  WindowSurface& operator=(const WindowSurface&) = delete;

  // Sets up for the window: an empty string when it can be drawn on, else why not, naming the
  // screen's format.
  std::string Prepare(SDL_Window* window);

  // Where the next picture of width x height goes, shown at `scale` from (left, top) of the
  // window. `Pixels` are where the form can compose it as it is, or null when it is copied in
  // by Show; `Kept` says they are the very pixels returned last, still holding what was composed
  // there (a new surface or picture holds nothing yet). `Paintable` is false when the window has
  // nothing to paint through just now (SDL has no surface for it).
  struct Lent {
    Pixel* Pixels = nullptr;
    bool Kept = false;
    bool Paintable = false;
  };
  Lent Lend(SDL_Window* window, int width, int height, int scale, int left, int top);

  // Puts the areas of the picture on the window, each pixel `scale` times each way, the
  // picture's top-left corner at (left, top) of the window, and with `around` the rest of the
  // window black. A picture composed in the pixels Lend returned is only sent. After Lend.
  void Show(SDL_Window* window, const Canvas& picture, const std::vector<Rect>& areas, int scale, int left, int top,
            bool around);

  // Lets go of the shared picture; before the window is destroyed.
  void Release();

  // Whether input may be waiting on the window's X connection: events Xlib has read and queued,
  // or bytes on the connection. True when the window is not on X: SDL is then asked every time.
  // Known from Prepare.
  bool InputMayWait() const;

 private:
  struct Target {
    std::uint8_t* Pixels;
    int Pitch, Width, Height, Bytes;
    Uint32 Format;
  };
  struct Shared;
  void Copy(const Canvas& picture, const std::vector<Rect>& areas, const Target& target, int scale, int left, int top);

  std::vector<std::uint8_t> cells_;  // on a colour map: the cell of each 3-3-2 colour
  std::vector<Pixel> row_;           // one scaled row
  std::vector<SDL_Rect> rects_;
  void* lent_ = nullptr;            // the pixels Lend returned last
  _XDisplay* input_ = nullptr;      // SDL's connection to the window's X server (Prepare)
  SDL_Surface* surface_ = nullptr;  // SDL's surface of the window, as Lend found it
  bool sharable_ = false;           // the screen can take a shared picture (Prepare)
  std::unique_ptr<Shared> shared_;  // the shared picture, made at its first use
};

// A visual of the window's screen that the game can paint through, for a window whose own visual
// it cannot: 24 or 32 bits of true colour on a 30-bit screen, the default visual with its colour
// map on an 8-bit one; 0 when there is none.
unsigned long PaintableVisual(SDL_Window* window);

// Whether a window manager runs on the window's screen (it says so on the root window).
bool WindowManagerRuns(SDL_Window* window);

}  // namespace platform

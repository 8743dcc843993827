// SPDX-License-Identifier: GPL-2.0-or-later
// The game's windows on SDL2: opened, laid out, presented, and switched to full screen.
//
// Each form is shown in an SDL window painted through the window surface: the form keeps its
// composed picture of 0x00RRGGBB pixels up to date area by area, and only the areas that changed
// are sent to the screen; the whole picture goes again when the window is uncovered. At scale 1
// on a 24-bit screen the picture is composed in the memory it is shown from, which keeps it from
// one present to the next, so the window holds one picture and nothing is copied: a picture shared
// with a local X server (SdlWindowSurface), else SDL's surface; scaled, or in another pixel format,
// the form composes in memory of its own and the areas are copied into SDL's surface.

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Failure.h"
#include "platform/sdl/SdlApplicationImpl.h"
#include "platform/sdl/SdlErrorReport.h"
#include "platform/sdl/XInputBound.h"

namespace platform {

namespace {

// Where a window of the size goes: centred on the screen (or at x, y), but never with its top-left
// corner off the screen, so that on a screen smaller than the window its title and its top-left
// part stay in reach.
void PlaceOnScreen(int& x, int& y, int width, int height) {
  SDL_Rect screen{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &screen) != 0 && SDL_GetDisplayBounds(0, &screen) != 0) return;
  if (x == SDL_WINDOWPOS_CENTERED) x = screen.x + (screen.w - width) / 2;
  if (y == SDL_WINDOWPOS_CENTERED) y = screen.y + (screen.h - height) / 2;
  x = std::max(x, screen.x);
  y = std::max(y, screen.y);
}

// The screen's area that a window may take: its usable bounds (less the panels and docks), or
// its whole bounds where the usable ones are not known; empty when neither is.
SDL_Rect UsableArea() {
  SDL_Rect screen{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &screen) != 0 || screen.w <= 0 || screen.h <= 0) {
    if (SDL_GetDisplayBounds(0, &screen) != 0) screen = SDL_Rect{0, 0, 0, 0};
  }
  return screen;
}

// The largest scale, up to `wanted`, at which the form's picture and the window's frame around it
// (`frameWidth` and `frameHeight` in all) fit in `area`; 1 when none does, `wanted` when the area
// is not known.
int FittingScale(const Form& form, int wanted, const SDL_Rect& area, int frameWidth, int frameHeight) {
  if (area.w <= 0 || area.h <= 0) return wanted;
  int scale = wanted;
  while (scale > 1 &&
         (form.ClientWidth * scale + frameWidth > area.w || form.ClientHeight * scale + frameHeight > area.h))
    --scale;
  return scale;
}

}  // namespace

void SdlApplication::Impl::FitScale(const Form& form) {
  WantedScale = Options.Scale;
  Options.Scale = FittingScale(form, Options.Scale, UsableArea(), 0, 0);
}

void SdlApplication::Impl::FitFramedWindow(ShownWindow& main) {
  const SDL_Rect area = UsableArea();
  const Form& form = *main.Owner;
  int top = 0, left = 0, bottom = 0, right = 0;
  const auto framed = [&] {
    return SDL_GetWindowBordersSize(main.Window, &top, &left, &bottom, &right) == 0 &&
           (top > 0 || left > 0 || bottom > 0 || right > 0);
  };
  // A window manager tells the frame once it has framed the window, among the first events after
  // it shows: mostly within a few milliseconds, but a window taller than the screen can take it a
  // good deal longer, so up to 300 ms are waited, ending as soon as the frame is known. At scale
  // 1, or with no window manager, there is nothing to wait for.
  if (Options.Scale > 1 && !main.FullScreen && WindowManagerRuns(main.Window)) {
    for (int i = 0; i < 60 && !framed(); ++i) {
      SDL_PumpEvents();  // the events stay queued for the loop
      if (!framed()) SDL_Delay(5);
    }
  }
  if (Options.Scale > 1 && !main.FullScreen && framed()) {
    if (const int scale = FittingScale(form, Options.Scale, area, left + right, top + bottom); scale < Options.Scale) {
      Options.Scale = scale;
      const int width = form.ClientWidth * scale, height = form.ClientHeight * scale;
      int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
      PlaceOnScreen(x, y, width + left + right, height + top + bottom);
      SDL_SetWindowSize(main.Window, width, height);
      SDL_SetWindowPosition(main.Window, x + left, y + top);  // where the frame's corner goes
    }
  }
  if (Options.Scale < WantedScale) {
    Warn("scale " + std::to_string(WantedScale), "the window would not fit the screen's usable area of " +
                                                     std::to_string(area.w) + " x " + std::to_string(area.h) +
                                                     "; it opens at scale " + std::to_string(Options.Scale) +
                                                     " (the setting stays as it is)");
  }
}

std::unique_ptr<ShownWindow> SdlApplication::Impl::OpenWindow(Form& form, int x, int y, Uint32 flags, int scale) {
  const int width = form.ClientWidth * scale, height = form.ClientHeight * scale;
  PlaceOnScreen(x, y, width, height);
  const auto create = [&] {
    SDL_Window* window = SDL_CreateWindow(form.Caption.c_str(), x, y, width, height, flags | SDL_WINDOW_HIDDEN);
    if (window == nullptr)
      Fail(FailureKind::Display, "window", "cannot open the window \"" + form.Caption + "\": " + SdlError());
    return window;
  };
  auto shown = std::make_unique<ShownWindow>();
  shown->Owner = &form;
  shown->Window = create();
  std::string why = shown->Surface.Prepare(shown->Window);
  if (!why.empty() && SDL_GetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID) == nullptr) {
    // A screen whose own visual SDL cannot paint through (30 bits) mostly offers one it can; this
    // window and those after it use that one, and the server shows it in the screen's colours.
    if (const unsigned long visual = PaintableVisual(shown->Window); visual != 0) {
      SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, std::to_string(visual).c_str());
      SDL_DestroyWindow(shown->Window);
      shown->Window = create();
      why = shown->Surface.Prepare(shown->Window);
    }
  }
  if (!why.empty()) Fail(FailureKind::Display, "window", "cannot draw in the window \"" + form.Caption + "\": " + why);
  BoundXInputQueue(shown->Window);
  shown->Id = SDL_GetWindowID(shown->Window);
  return shown;
}

ShownWindow* SdlApplication::Impl::Find(Uint32 id) const {
  for (ShownWindow* window : Windows)
    if (window->Id == id) return window;
  return nullptr;
}

ShownWindow* SdlApplication::Impl::Find(const Form& form) const {
  for (ShownWindow* window : Windows)
    if (window->Owner == &form) return window;
  return nullptr;
}

// The scale and place of the picture on the window: the main window's in full screen the largest
// whole scale that fits the screen, centred; else the scale asked for, from the top-left corner.
// A dialog takes the main window's scale.
void SdlApplication::Impl::Lay(ShownWindow& window) {
  const bool main = &window == Windows.front();
  window.Scale = main ? Options.Scale : Windows.front()->Scale;
  window.Left = window.Top = 0;
  if (!main || !window.FullScreen) return;
  int width = 0, height = 0;
  SDL_GetWindowSizeInPixels(window.Window, &width, &height);
  const Form& form = *window.Owner;
  window.Scale = std::max(1, std::min(width / form.ClientWidth, height / form.ClientHeight));
  window.Left = std::max(0, (width - form.ClientWidth * window.Scale) / 2);
  window.Top = std::max(0, (height - form.ClientHeight * window.Scale) / 2);
}

void SdlApplication::Impl::Present(ShownWindow& window, bool whole) {
  // The form brings its picture up to date where it changed; only those areas go to the screen,
  // unless the window has to be painted whole (first shown, uncovered, resized).
  whole = whole || !window.Presented;
  if (whole) Lay(window);
  // Where the window's surface or shared picture can hold the picture as it is, the form
  // composes it there, and it keeps it from one present to the next; else it is copied in.
  Form& form = *window.Owner;
  const WindowSurface::Lent lent =
      window.Surface.Lend(window.Window, form.ClientWidth, form.ClientHeight, window.Scale, window.Left, window.Top);
  if (lent.Pixels != nullptr) {
    form.LendPixels(lent.Pixels, lent.Kept);
    whole = whole || !lent.Kept;  // a surface made anew shows nothing yet
  } else {
    form.ReturnPixels();  // what was lent before may be gone already
  }
  std::vector<Rect>& areas = window.Areas;
  const Canvas& picture = form.ComposeChanges(areas);
  if (whole) areas.assign(1, Rect{0, 0, picture.Width, picture.Height});
  // Tried again on the next change or uncovering when the window has no surface just now.
  window.Presented = lent.Paintable;
  if (areas.empty() || !lent.Paintable) return;  // the same picture again, or nowhere to show it

  const bool around = whole && (window.Left > 0 || window.Top > 0);  // black around the picture
  window.Surface.Show(window.Window, picture, areas, window.Scale, window.Left, window.Top, around);
}

// Full screen through the window manager; with none to ask (a bare X server), the window itself
// goes borderless over the whole screen and back.
bool SdlApplication::Impl::SetFullScreen(ShownWindow& window, bool on) {
  if (window.FullScreen == on) return true;
  SDL_Window* w = window.Window;
  if (WindowManagerRuns(w)) {
    if (SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
  } else if (on) {
    SDL_Rect screen{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &screen) != 0) return false;
    SDL_GetWindowPosition(w, &window.Windowed.x, &window.Windowed.y);
    SDL_GetWindowSize(w, &window.Windowed.w, &window.Windowed.h);
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowSize(w, screen.w, screen.h);
    SDL_SetWindowPosition(w, screen.x, screen.y);
  } else {
    SDL_SetWindowSize(w, window.Windowed.w, window.Windowed.h);
    SDL_SetWindowPosition(w, window.Windowed.x, window.Windowed.y);
    SDL_SetWindowBordered(w, SDL_TRUE);
  }
  window.FullScreen = on;
  return true;
}

void SdlApplication::Impl::SwitchFullScreen() {
  ShownWindow& main = *Windows.front();
  const bool on = !main.FullScreen;
  if (!SetFullScreen(main, on)) return;
  Options.FullScreen = on;
  Present(main, true);
  if (FullScreenObserver) FullScreenObserver(on);
}

void SdlApplication::Impl::PresentChanged() {
  for (ShownWindow* window : Windows) Present(*window, false);
}

void SdlApplication::Impl::SetIcon(ShownWindow& window) {
  const PictureRef& iconRef = window.Owner->Icon;
  if (!iconRef || iconRef->Width <= 0 || iconRef->Height <= 0 ||
      iconRef->Pixels.size() < static_cast<std::size_t>(iconRef->Width) * iconRef->Height)
    return;
  const Picture& icon = *iconRef;  // the top byte of each of its pixels is the opacity
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Pixel*>(icon.Pixels.data()), icon.Width,
                                                            icon.Height, 32, icon.Width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (surface != nullptr) {
    SDL_SetWindowIcon(window.Window, surface);
    SDL_FreeSurface(surface);
  }
}

}  // namespace platform

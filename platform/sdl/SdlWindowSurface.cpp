#include "platform/sdl/SdlWindowSurface.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// A colour's 3-3-2 index: red and green in eight steps, blue in four, to the nearest step.
std::uint8_t Index332(Pixel p) {
  const unsigned r = ((p >> 16 & 0xFF) * 7 + 127) / 255, g = ((p >> 8 & 0xFF) * 7 + 127) / 255;
  const unsigned b = ((p & 0xFF) * 3 + 127) / 255;
  return static_cast<std::uint8_t>(r << 5 | g << 2 | b);
}

bool X11Of(SDL_Window* window, Display*& display, ::Window& xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return true;
}

// Cells of the screen's default colour map for the 256 colours of 3-3-2; where the map is full,
// the nearest colour it holds.
bool AllocateCells(SDL_Window* window, std::vector<std::uint8_t>& cells) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, xwindow, &attributes)) return false;
  const int screen = XScreenNumberOfScreen(attributes.screen);
  if (attributes.visual != DefaultVisual(display, screen)) return false;
  const Colormap map = DefaultColormap(display, screen);
  // The default map is the one shown without a window manager to install others.
  XSetWindowColormap(display, xwindow, map);
  const int size = std::min(DisplayCells(display, screen), 256);
  std::vector<XColor> held(static_cast<std::size_t>(size));
  bool queried = false;
  cells.assign(256, 0);
  for (unsigned i = 0; i < 256; ++i) {
    XColor colour{};
    colour.red = static_cast<unsigned short>((i >> 5) * 65535 / 7);
    colour.green = static_cast<unsigned short>((i >> 2 & 7) * 65535 / 7);
    colour.blue = static_cast<unsigned short>((i & 3) * 65535 / 3);
    colour.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(display, map, &colour)) {
      cells[i] = static_cast<std::uint8_t>(colour.pixel);
      continue;
    }
    if (!queried) {
      for (int c = 0; c < size; ++c) held[static_cast<std::size_t>(c)].pixel = static_cast<unsigned long>(c);
      XQueryColors(display, map, held.data(), size);
      queried = true;
    }
    long best = -1;
    for (const XColor& h : held) {
      const long dr = (h.red - colour.red) >> 8, dg = (h.green - colour.green) >> 8, db = (h.blue - colour.blue) >> 8;
      const long distance = dr * dr + dg * dg + db * db;
      if (best < 0 || distance < best) {
        best = distance;
        cells[i] = static_cast<std::uint8_t>(h.pixel);
      }
    }
  }
  return true;
}

}  // namespace

bool WindowManagerRuns(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return true;  // not X: SDL's own full screen
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &data) == Success &&
                     data != nullptr && count == 1;
  if (data != nullptr) XFree(data);
  return found;
}

unsigned long PaintableVisual(SDL_Window* window) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Of(window, display, xwindow)) return 0;
  XVisualInfo info;
  const int screen = DefaultScreen(display);
  for (int depth : {24, 32})
    if (XMatchVisualInfo(display, screen, depth, TrueColor, &info)) return info.visualid;
  // An 8-bit screen: SDL takes a direct-colour visual, whose colour map it keeps to itself; the
  // default visual's map is the one shown.
  Visual* visual = DefaultVisual(display, screen);
  XWindowAttributes attributes;
  if (visual->c_class == PseudoColor && XGetWindowAttributes(display, xwindow, &attributes) &&
      attributes.visual != visual)
    return XVisualIDFromVisual(visual);
  return 0;
}

std::string WindowSurface::Prepare(SDL_Window* window) {
  cells_.clear();
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return std::string("the window's surface cannot be had: ") + SDL_GetError();
  const Uint32 format = surface->format->format;
  const std::string name = SDL_GetPixelFormatName(format);
  if (format == SDL_PIXELFORMAT_XRGB8888) return {};
  if (format == SDL_PIXELFORMAT_INDEX8) {  // the screen's colour map, in cells of its own
    if (AllocateCells(window, cells_)) return {};
    return "the screen has a colour map (" + name + ") whose colours the game cannot set";
  }
  if (SDL_ISPIXELFORMAT_INDEXED(format))
    return "the screen's pixel format " + name + " is not one the game can draw in";
  const Pixel probe = 0x123456;
  std::uint8_t out[8] = {};
  if (SDL_ConvertPixels(1, 1, SDL_PIXELFORMAT_XRGB8888, &probe, 4, format, out, 8) != 0)
    return "the screen's pixel format " + name + " is not one the game can draw in";
  return {};
}

Pixel* WindowSurface::Lendable(SDL_Surface* surface, int width, int height, int scale, int left, int top, bool& kept) {
  kept = false;
  if (surface == nullptr || scale != 1 || left != 0 || top != 0 || surface->w != width || surface->h != height ||
      surface->format->format != SDL_PIXELFORMAT_XRGB8888 || surface->pitch != width * 4 || SDL_MUSTLOCK(surface) ||
      surface->pixels == nullptr) {
    lent_ = nullptr;
    return nullptr;
  }
  // A surface SDL makes anew can have the old one's addresses, but not its mark: its user data,
  // which SDL leaves alone.
  kept = lent_ == surface->pixels && surface->userdata == this;
  surface->userdata = this;
  lent_ = surface->pixels;
  return static_cast<Pixel*>(surface->pixels);
}

void WindowSurface::Show(SDL_Window* window, SDL_Surface* surface, const Canvas& picture,
                         const std::vector<Rect>& areas, int scale, int left, int top, bool around) {
  rects_.clear();
  if (around) {
    SDL_FillRect(surface, nullptr, cells_.empty() ? SDL_MapRGB(surface->format, 0, 0, 0) : cells_[0]);
    rects_.push_back(SDL_Rect{0, 0, surface->w, surface->h});
  } else {
    for (const Rect& a : areas)
      rects_.push_back(
          SDL_Rect{left + a.Left * scale, top + a.Top * scale, (a.Right - a.Left) * scale, (a.Bottom - a.Top) * scale});
  }
  if (picture.Pixels.data() != surface->pixels) {
    const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
    Copy(picture, areas,
         Target{static_cast<std::uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h,
                surface->format->BytesPerPixel, surface->format->format},
         scale, left, top);
    if (locked) SDL_UnlockSurface(surface);
  }
  SDL_UpdateWindowSurfaceRects(window, rects_.data(), static_cast<int>(rects_.size()));
}

void WindowSurface::Copy(const Canvas& picture, const std::vector<Rect>& areas, const Target& to, int scale, int left,
                         int top) {
  // The part of the picture that lands on the target.
  const Rect bounds =
      Intersection(Rect{0, 0, picture.Width, picture.Height},
                   Rect{-left / scale, -top / scale, (to.Width - left) / scale, (to.Height - top) / scale});
  for (const Rect& whole : areas) {
    const Rect area = Intersection(whole, bounds);
    if (area.Empty()) continue;
    const int width = (area.Right - area.Left) * scale;
    for (int y = area.Top; y < area.Bottom; ++y) {
      const Pixel* source = picture.Pixels.data() + static_cast<std::size_t>(y) * picture.Width + area.Left;
      std::uint8_t* target = to.Pixels + static_cast<std::size_t>(top + y * scale) * to.Pitch +
                             static_cast<std::size_t>(left + area.Left * scale) * to.Bytes;
      const Pixel* row = source;
      if (scale > 1) {  // each pixel `scale` times across, nearest neighbour
        row_.resize(static_cast<std::size_t>(width));
        Pixel* out = row_.data();
        for (int x = 0; x < area.Right - area.Left; ++x)
          for (int i = 0; i < scale; ++i) *out++ = source[x];
        row = row_.data();
      }
      if (to.Format == SDL_PIXELFORMAT_XRGB8888) {
        std::memcpy(target, row, static_cast<std::size_t>(width) * sizeof(Pixel));
      } else if (!cells_.empty()) {
        for (int x = 0; x < width; ++x) target[x] = cells_[Index332(row[x])];
      } else {
        SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_XRGB8888, row, width * 4, to.Format, target, to.Pitch);
      }
      for (int i = 1; i < scale; ++i)  // the same row again below, `scale` rows in all
        std::memcpy(target + static_cast<std::size_t>(i) * to.Pitch, target,
                    static_cast<std::size_t>(width) * to.Bytes);
    }
  }
}

}  // namespace platform

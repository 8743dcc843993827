// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sdl/SdlWindowSurface.h"

#ifndef _WIN32
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>  // _XSend: the requests sent, without reading
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

#undef min  // Xlibint.h's, in the way of std::min
#undef max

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

#ifndef _WIN32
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

// Shared memory reaches only a server on this machine: a display named ":N" or "unix:N".
bool LocalDisplay(Display* display) {
  const char* name = DisplayString(display);
  return name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

// Whether the window's screen takes the game's pixels as they are: 24 bits in 0x00RRGGBB, the
// server's byte order the machine's. A direct-colour visual counts: SDL sets its map to show each
// value as itself.
bool TakesGamePixels(Display* display, const XWindowAttributes& attributes) {
  const Visual* visual = attributes.visual;
  const int native = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
  return visual != nullptr && (visual->c_class == TrueColor || visual->c_class == DirectColor) &&
         attributes.depth == 24 && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
         visual->blue_mask == 0xFF && ImageByteOrder(display) == native;
}

bool attachFailed = false;
int NoteAttachError(Display* /*display*/, XErrorEvent* /*error*/) {
  attachFailed = true;
  return 0;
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

// The window's picture in memory shared with the X server, and the connection of its own that
// the presents go over.
struct WindowSurface::Shared {
  Display* Connection = nullptr;
  ::Window Window = 0;
  GC Context = nullptr;
  XImage* Image = nullptr;
  XShmSegmentInfo Segment{};
  int Width = 0, Height = 0;
  unsigned long LastPut = 0;  // the request of the last present that asked for a notice
  bool Unread = false;        // that request may not have been read yet
  unsigned Presents = 0;

  ~Shared() {
    if (Connection == nullptr) return;
    if (Image != nullptr) {
      XShmDetach(Connection, &Segment);
      Image->data = nullptr;  // the memory is the segment's, let go below
      XDestroyImage(Image);
      shmdt(Segment.shmaddr);
    }
    if (Context != nullptr) XFreeGC(Connection, Context);
    // Every present is done with before SDL, over its own connection, destroys the window: a
    // present the server came to after that would be an error, and Xlib ends a program on one.
    XSync(Connection, False);
    XCloseDisplay(Connection);
  }

  // Made for a window of width x height; null when the server cannot share the memory.
  static std::unique_ptr<Shared> Make(SDL_Window* window, int width, int height) {
    Display* input = nullptr;
    ::Window xwindow = 0;
    if (!X11Of(window, input, xwindow)) return nullptr;
    auto shared = std::make_unique<Shared>();
    Shared& s = *shared;
    s.Window = xwindow;
    // The window is SDL's, made over SDL's connection: the server has it before this connection
    // asks for it.
    XSync(input, False);
    s.Connection = XOpenDisplay(DisplayString(input));
    if (s.Connection == nullptr) return nullptr;
    // A server that will not share the memory (another machine after all, other rights) answers
    // with an error, which is taken here rather than ending the program.
    struct NotedErrors {
      XErrorHandler Before = XSetErrorHandler(NoteAttachError);
      NotedErrors() { attachFailed = false; }
      ~NotedErrors() { XSetErrorHandler(Before); }
    } noted;
    XWindowAttributes attributes;
    if (!XShmQueryExtension(s.Connection) || !XGetWindowAttributes(s.Connection, s.Window, &attributes) ||
        !TakesGamePixels(s.Connection, attributes))
      return nullptr;
    XImage* image = XShmCreateImage(s.Connection, attributes.visual, 24, ZPixmap, nullptr, &s.Segment,
                                    static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr) return nullptr;
    if (image->bits_per_pixel != 32 || image->bytes_per_line != width * 4) {
      XDestroyImage(image);
      return nullptr;
    }
    // Readable and writable by this user only; the server reads it as a client of the same user
    // or as root.
    s.Segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(width) * height * 4, IPC_CREAT | 0600);
    // shmat's failure is the address -1.
    void* const failed = reinterpret_cast<void*>(-1);  // NOLINT(performance-no-int-to-ptr): shmat's own answer
    void* memory = s.Segment.shmid < 0 ? failed : shmat(s.Segment.shmid, nullptr, 0);
    // Marked for removal as soon as this side holds it, before the server is asked to: the
    // segment then goes with the last side to let go of it, however either ends (killed, or the
    // server hung and killed while it attaches), and at no moment is there one for no one to
    // remove. Linux lets the server attach a segment so marked; a system that does not answers
    // the attach with an error, and SDL's surface is used.
    if (s.Segment.shmid >= 0) shmctl(s.Segment.shmid, IPC_RMID, nullptr);
    if (memory == failed) {
      XDestroyImage(image);
      return nullptr;
    }
    s.Segment.shmaddr = image->data = static_cast<char*>(memory);
    s.Segment.readOnly = False;
    const bool attached = XShmAttach(s.Connection, &s.Segment) != 0;
    s.Context = XCreateGC(s.Connection, s.Window, 0, nullptr);
    XSync(s.Connection, False);
    if (!attached || attachFailed) {
      image->data = nullptr;
      XDestroyImage(image);
      shmdt(memory);
      return nullptr;  // the context goes with the connection
    }
    s.Image = image;
    s.Width = width;
    s.Height = height;
    return shared;
  }

  bool Read() const { return static_cast<long>(XLastKnownRequestProcessed(Connection) - LastPut) >= 0; }

  // One present in kPresentsPerNotice asks the server for its notice that it has read the picture,
  // and before the picture is composed in again the notice is waited for: the server never falls
  // further behind than that. The presents between are not waited for, as a notice at each would
  // cost a good part of a frame (its reading is three system calls). A server that has not read a
  // present by the next tick, 10 ms on, can show the areas that tick redraws half redrawn, until it
  // reads that tick's present of the same areas: no worse than the tearing of any frame shown
  // without waiting for the screen's refresh, which these presents never were.
  static constexpr int kPresentsPerNotice = 8;

  // What has come on the connection is read (the notice, mostly, or Xlib has read it already while
  // sending), and only when the notice is not there either is the server waited for. The notices
  // are of no use beyond the request number they carry, which reading them has noted.
  void AwaitRead() {
    if (!Unread) return;
    Unread = false;
    if (!Read()) XEventsQueued(Connection, QueuedAfterReading);
    if (!Read()) XSync(Connection, False);
    XEvent event;
    while (XQLength(Connection) > 0) XNextEvent(Connection, &event);
  }

  void Put(const std::vector<Rect>& areas) {
    std::size_t last = areas.size();  // the last area with pixels on the picture
    for (std::size_t i = 0; i < areas.size(); ++i)
      if (!Intersection(areas[i], Rect{0, 0, Width, Height}).Empty()) last = i;
    if (last == areas.size()) return;
    const bool notice = ++Presents % kPresentsPerNotice == 0;
    for (std::size_t i = 0; i <= last; ++i) {
      const Rect a = Intersection(areas[i], Rect{0, 0, Width, Height});
      if (a.Empty()) continue;
      // Only the last area asks for the notice: one for all of them.
      if (notice && i == last) LastPut = NextRequest(Connection);
      XShmPutImage(Connection, Window, Context, Image, a.Left, a.Top, a.Left, a.Top,
                   static_cast<unsigned>(a.Right - a.Left), static_cast<unsigned>(a.Bottom - a.Top),
                   notice && i == last ? True : False);
    }
    if (notice) Unread = true;
    // Sent, and nothing read: XFlush would read the connection too, before the server can have
    // answered; its notice is read when the picture is next lent (AwaitRead).
    LockDisplay(Connection);
    _XSend(Connection, nullptr, 0);
    UnlockDisplay(Connection);
  }
};
#else
}  // namespace

// Windows: SDL's window surface, which SDL paints with the system's own calls; the window manager
// is always there to take a full screen, and SDL is asked for events at every tick.
bool WindowManagerRuns(SDL_Window*) { return true; }
unsigned long PaintableVisual(SDL_Window*) { return 0; }

// A picture shared with a display server is X's alone: never made here.
struct WindowSurface::Shared {
  struct Picture {
    char* data = nullptr;
  };
  Picture* Image = nullptr;
  int Width = 0, Height = 0;
  static std::unique_ptr<Shared> Make(SDL_Window*, int, int) { return nullptr; }
  void AwaitRead() {}
  void Put(const std::vector<Rect>&) {}
};
#endif

WindowSurface::WindowSurface() = default;
WindowSurface::~WindowSurface() = default;

void WindowSurface::Release() {
  if (shared_ && lent_ == shared_->Image->data) lent_ = nullptr;
  shared_.reset();
}

bool WindowSurface::InputMayWait() const {
#ifdef _WIN32
  return true;
#else
  if (input_ == nullptr) return true;
  if (XQLength(input_) > 0) return true;
  pollfd connection{ConnectionNumber(input_), POLLIN, 0};
  return ::poll(&connection, 1, 0) != 0;
#endif
}

std::string WindowSurface::Prepare(SDL_Window* window) {
  cells_.clear();
  shared_.reset();
  sharable_ = false;
  input_ = nullptr;
#ifndef _WIN32
  {
    // A screen that takes a shared picture needs nothing of SDL's surface, which is not made.
    Display* display = nullptr;
    ::Window xwindow = 0;
    XWindowAttributes attributes;
    if (X11Of(window, display, xwindow)) input_ = display;
    if (input_ != nullptr && LocalDisplay(display) && XShmQueryExtension(display) &&
        XGetWindowAttributes(display, xwindow, &attributes) && TakesGamePixels(display, attributes)) {
      sharable_ = true;
      return {};
    }
  }
#endif
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return std::string("the window's surface cannot be had: ") + SDL_GetError();
  const Uint32 format = surface->format->format;
  const std::string name = SDL_GetPixelFormatName(format);
  if (format == SDL_PIXELFORMAT_XRGB8888) return {};
  if (format == SDL_PIXELFORMAT_INDEX8) {  // the screen's colour map, in cells of its own
#ifndef _WIN32
    if (AllocateCells(window, cells_)) return {};
#endif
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

WindowSurface::Lent WindowSurface::Lend(SDL_Window* window, int width, int height, int scale, int left, int top) {
  Lent lent;
  surface_ = nullptr;
  int windowWidth = 0, windowHeight = 0;
  SDL_GetWindowSizeInPixels(window, &windowWidth, &windowHeight);
  if (sharable_ && scale == 1 && left == 0 && top == 0 && windowWidth == width && windowHeight == height) {
    if (!shared_ || shared_->Width != width || shared_->Height != height) {
      shared_.reset();
      shared_ = Shared::Make(window, width, height);
      if (!shared_) sharable_ = false;  // SDL's surface from now on
    }
    if (shared_) {
      shared_->AwaitRead();
      lent.Pixels = reinterpret_cast<Pixel*>(shared_->Image->data);
      lent.Kept = lent_ == lent.Pixels;
      lent.Paintable = true;
      lent_ = lent.Pixels;
      return lent;
    }
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  surface_ = surface;
  lent.Paintable = surface != nullptr;
  if (surface == nullptr || scale != 1 || left != 0 || top != 0 || surface->w != width || surface->h != height ||
      surface->format->format != SDL_PIXELFORMAT_XRGB8888 || surface->pitch != width * 4 || SDL_MUSTLOCK(surface) ||
      surface->pixels == nullptr) {
    lent_ = nullptr;
    return lent;
  }
  // A surface SDL makes anew can have the old one's addresses, but not its mark: its user data,
  // which SDL leaves alone.
  lent.Kept = lent_ == surface->pixels && surface->userdata == this;
  surface->userdata = this;
  lent_ = surface->pixels;
  lent.Pixels = static_cast<Pixel*>(surface->pixels);
  return lent;
}

void WindowSurface::Show(SDL_Window* window, const Canvas& picture, const std::vector<Rect>& areas, int scale, int left,
                         int top, bool around) {
  if (shared_ && surface_ == nullptr && picture.Pixels.data() == static_cast<const Pixel*>(lent_)) {
    shared_->Put(areas);
    return;
  }
  SDL_Surface* surface = surface_;
  if (surface == nullptr) return;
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

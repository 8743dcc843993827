// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/sdl/XInputBound.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/extensions/XInput2.h>

#include <array>
#include <cstdint>

namespace platform {

namespace {

using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

constexpr int kMaxQueuedInput = 4096;  // events waiting in the queue, beyond which input is dropped
constexpr long kStaleMs = 250;         // how late input may be read before it is dropped

constexpr std::array<int, 6> kInput = {KeyPress, KeyRelease, ButtonPress, ButtonRelease, MotionNotify, EnterNotify};

Display* boundDisplay = nullptr;
std::array<WireToEvent, LASTEvent> converters{};

// The shortest time seen from the server's stamp on an event to its reading here: how late an
// event is read is how much longer than that it took.
std::int64_t quickest = 0;
bool timed = false;

// Xlib's own conversion of the event, unless the queue is full of input already, or the event is
// input from more than kStaleMs ago: the game is working through a flood, and the close box and
// the input that comes after the flood go before old input. A release is kept, so no key or
// button stays held.
Bool Bounded(Display* display, XEvent* event, xEvent* wire) {
  const int type = wire->u.u.type & 0x7F;
  const WireToEvent convert = type < LASTEvent ? converters[static_cast<std::size_t>(type)] : nullptr;
  if (convert == nullptr || !convert(display, event, wire)) return False;
  if (QLength(display) >= kMaxQueuedInput) return False;
  // Keys, buttons, motion and crossings have their server time in the same place.
  const std::int64_t took = static_cast<std::int64_t>(SDL_GetTicks64()) - static_cast<std::int64_t>(event->xkey.time);
  if (!timed || took < quickest) {
    quickest = took;
    timed = true;
  }
  const bool release = type == KeyRelease || type == ButtonRelease;
  return took - quickest > kStaleMs && !release ? False : True;
}

// Asks X's input extension for none of its own events on the window: the core events that come
// instead are the ones this bound can drop, and carry all the game uses.
void DeselectXInput(Display* display, ::Window window) {
  int opcode = 0, firstEvent = 0, firstError = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError)) return;
  unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
  XIEventMask none{XIAllMasterDevices, static_cast<int>(sizeof mask), mask};
  XISelectEvents(display, window, &none, 1);
}

}  // namespace

void BoundXInputQueue(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  // SDL asks for the input extension's pointer motion (with touch) on each window it opens.
  DeselectXInput(display, info.info.x11.window);
  if (display == boundDisplay) return;
  boundDisplay = display;
  for (int type : kInput) converters[static_cast<std::size_t>(type)] = XESetWireToEvent(display, type, Bounded);
  // SDL asks for the pointer's raw motion on the whole screen, which it reads only in the relative
  // mouse mode the game never uses; every motion would come twice. It is not asked for.
  DeselectXInput(display, DefaultRootWindow(display));
}

}  // namespace platform

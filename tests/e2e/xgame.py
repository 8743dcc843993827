# SPDX-License-Identifier: GPL-2.0-or-later
"""Driving the real game in a real X window, for the window tests and the window measurements.

A Session starts its own Xvfb (the server picks a free display number through -displayfd, so
sessions run side by side), starts build/tamblix in it from a folder that holds Data/, and gives:
  - screenshots of what is on the screen (Xlib's XGetImage through ctypes, no extra packages),
  - the game's windows, found by the _NET_WM_PID that SDL sets on them,
  - pointer and keys through xdotool (XTEST: the events reach the focused window as a player's do),
  - the close box: the WM_DELETE_WINDOW message a window manager sends when it is clicked.
Every process it starts is ended when the session ends, and dies with the session's process
if that is killed (PR_SET_PDEATHSIG), so a timed-out test leaves nothing behind.
"""

import contextlib
import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PROJECT_ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Colours the game draws, as red, green, blue.
RING = (128, 255, 128)          # the hover rings, and the right player's lives
LIGHT_YELLOW = (255, 255, 128)  # the left player's lives; the about box's frame
RED = (255, 0, 0)               # the rally countdown
YELLOW = (255, 255, 0)          # the exit caption; the winner dialog's frame
DARK_GREY = (64, 64, 64)        # the about box's background

# The menu: hot spots (x, y, width, height) and the rings that mark them, items 0 to 3.
HOT_SPOTS = [(150, 21, 79, 79), (153, 102, 79, 79), (156, 180, 79, 79), (159, 267, 79, 79)]
RING_BOXES = [(153, 24, 73, 76), (156, 102, 73, 76), (159, 180, 73, 76), (162, 267, 73, 76)]
EXIT_CAPTION = (246, 309, 196, 37)
CAPTION_BOXES = [(234, 63, 196, 37), (234, 135, 196, 37), (234, 216, 196, 37), EXIT_CAPTION]  # the menu's labels
# The heads-up labels of a match, with room for two digits (the label grows with its text).
# Where a replay playing in the window says so ("replay x4", "end of replay"): the runner draws none.
REPLAY_CAPTION = (24, 54, 256, 40)
HUD_BOXES = {"left lives": ((39, 12, 40, 36), LIGHT_YELLOW),
             "countdown": ((285, 27, 40, 36), RED),
             "right lives": ((531, 12, 40, 36), RING)}


class Failed(Exception):
    """A check of a scenario did not hold."""


def check(condition, message):
    if not condition:
        raise Failed(message)


def need_tools(*names):
    missing = [name for name in names if shutil.which(name) is None]
    if missing:
        raise Failed("missing programs: %s (scripts/install-deps.sh --test installs them)" % " ".join(missing))


def _die_with_parent():
    # Runs in the child between fork and exec: end it if the test's process goes.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG


# --- Pictures ------------------------------------------------------------------------------------

class Image:
    """An RGB picture, 3 bytes a pixel, rows top to bottom."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, bytes(rgb)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def crop(self, box):
        x, y, w, h = box
        rows = [self.rgb[((y + r) * self.width + x) * 3:((y + r) * self.width + x + w) * 3] for r in range(h)]
        return Image(w, h, b"".join(rows))

    def count(self, colour, box=None):
        """Pixels of exactly `colour`, in `box` (x, y, width, height) or in all of the picture."""
        part = self.crop(box) if box else self
        needle = bytes(colour)
        data = part.rgb
        # Whole pixels only: a match must start on a pixel boundary.
        n, at = 0, data.find(needle)
        while at >= 0:
            if at % 3 == 0:
                n += 1
                at = data.find(needle, at + 3)
            else:
                at = data.find(needle, at + 1)
        return n

    def without(self, box):
        """The same picture with `box` blacked out, to compare the rest."""
        x, y, w, h = box
        rgb = bytearray(self.rgb)
        for r in range(y, y + h):
            rgb[(r * self.width + x) * 3:(r * self.width + x + w) * 3] = bytes(w * 3)
        return Image(self.width, self.height, rgb)

    def centroid(self, predicate, box, step=2):
        """Centre (x, y) and number of the pixels in `box` for which predicate(r, g, b) holds,
        sampled every `step` pixels each way; None when there are none."""
        x0, y0, w, h = box
        sx = sy = n = 0
        rgb, width = self.rgb, self.width
        for y in range(y0, y0 + h, step):
            row = y * width
            for x in range(x0, x0 + w, step):
                i = (row + x) * 3
                if predicate(rgb[i], rgb[i + 1], rgb[i + 2]):
                    sx += x
                    sy += y
                    n += 1
        return (sx / n, sy / n, n) if n else None

    def save_png(self, path):
        header = b"P6 %d %d 255\n" % (self.width, self.height)
        subprocess.run(["/usr/bin/convert", "ppm:-", "png:" + path], input=header + self.rgb, check=True)


def read_picture(path, width=640, height=480):
    """A picture file (PNG, BMP, JPEG) of the given size, decoded to an Image."""
    done = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True)
    return Image(width, height, done.stdout)


def centre(box):
    """The middle of a box (x, y, w, h), in whole pixels."""
    x, y, w, h = box
    return x + w // 2, y + h // 2


# --- Xlib through ctypes -------------------------------------------------------------------------

class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("client", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


_ERROR_HANDLER_TYPE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class XDisplay:
    """A connection of our own to the X server: screenshots, the windows and their properties."""

    IS_VIEWABLE = 2
    CLIENT_MESSAGE = 33

    def __init__(self, name):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.POINTER(_XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XWindowAttributes)]
        x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                            ctypes.c_int, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                            ctypes.POINTER(ctypes.c_ulong)]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                         ctypes.c_long, ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.POINTER(_XEvent)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._x = x
        # A window can go between two requests (a dialog closing): that is an answer, not a reason
        # for Xlib to end this process.
        self._errors = 0

        def on_error(_display, _event):
            self._errors += 1
            return 0

        self._on_error = _ERROR_HANDLER_TYPE(on_error)
        x.XSetErrorHandler(self._on_error)
        self._dpy = x.XOpenDisplay(name.encode())
        if not self._dpy:
            raise Failed("cannot open the X display %s" % name)
        self.root = x.XDefaultRootWindow(self._dpy)

    def close(self):
        if self._dpy:
            self._x.XCloseDisplay(self._dpy)
            self._dpy = None

    def _atom(self, name):
        return self._x.XInternAtom(self._dpy, name.encode(), 0)

    def _synced(self):
        """Round-trips and tells whether an error came back since the last call."""
        before = self._errors
        self._x.XSync(self._dpy, 0)
        return self._errors == before

    def grab(self, box=None):
        """What the screen shows in `box` (x, y, width, height, in screen pixels); all of it by default."""
        if box is None:
            attrs = self.attributes(self.root)
            box = (0, 0, attrs.width, attrs.height)
        x, y, w, h = box
        image = self._x.XGetImage(self._dpy, self.root, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise Failed("XGetImage of %r failed" % (box,))
        try:
            im = image.contents
            raw = ctypes.string_at(im.data, im.bytes_per_line * h)
            if im.bits_per_pixel != 32 or im.red_mask != 0xFF0000 or im.green_mask != 0xFF00 or im.blue_mask != 0xFF:
                return self._decode(im, raw, w, h)
            if im.bytes_per_line != w * 4:
                raw = b"".join(raw[r * im.bytes_per_line:r * im.bytes_per_line + w * 4] for r in range(h))
        finally:
            self._x.XDestroyImage(image)
        rgb = bytearray(w * h * 3)
        rgb[0::3] = raw[2::4]  # the pixels are B, G, R, unused
        rgb[1::3] = raw[1::4]
        rgb[2::3] = raw[0::4]
        return Image(w, h, rgb)

    def _decode(self, im, raw, w, h):
        """Any other screen format, pixel by pixel: a true-colour one by its masks, a paletted one
        (no masks) through the screen's colour map."""
        if im.bits_per_pixel not in (8, 16, 32):
            raise Failed("unexpected screen format: %d bits a pixel" % im.bits_per_pixel)
        size = im.bits_per_pixel // 8
        order = "little" if im.byte_order == 0 else "big"
        values = [int.from_bytes(raw[r * im.bytes_per_line + c * size:r * im.bytes_per_line + (c + 1) * size], order)
                  for r in range(h) for c in range(w)]
        colours = {}
        if im.red_mask == 0:
            colours = self._palette(set(values))
        else:
            def channel(mask):
                shift = (mask & -mask).bit_length() - 1
                top = mask >> shift
                return lambda v: ((v & mask) >> shift) * 255 // top
            r, g, b = channel(im.red_mask), channel(im.green_mask), channel(im.blue_mask)
            for v in set(values):
                colours[v] = bytes((r(v), g(v), b(v)))
        return Image(w, h, b"".join(colours[v] for v in values))

    def _palette(self, pixels):
        """The colours of paletted pixel values, from the default colour map (the one shown)."""
        class XColor(ctypes.Structure):
            _fields_ = [("pixel", ctypes.c_ulong), ("red", ctypes.c_ushort), ("green", ctypes.c_ushort),
                        ("blue", ctypes.c_ushort), ("flags", ctypes.c_char), ("pad", ctypes.c_char)]
        pixels = sorted(pixels)
        colours = (XColor * len(pixels))()
        for i, p in enumerate(pixels):
            colours[i].pixel = p
        self._x.XDefaultColormap.restype = ctypes.c_ulong
        self._x.XDefaultColormap.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self._x.XQueryColors.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int]
        self._x.XQueryColors(self._dpy, self._x.XDefaultColormap(self._dpy, 0), colours, len(pixels))
        return {c.pixel: bytes((c.red >> 8, c.green >> 8, c.blue >> 8)) for c in colours}

    def attributes(self, window):
        attrs = _XWindowAttributes()
        self._x.XGetWindowAttributes(self._dpy, window, ctypes.byref(attrs))
        return attrs if self._synced() else None

    def top_windows(self):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self._x.XQueryTree(self._dpy, self.root, ctypes.byref(root), ctypes.byref(parent),
                                  ctypes.byref(children), ctypes.byref(n)):
            return []
        result = [children[i] for i in range(n.value)]
        if children:
            self._x.XFree(children)
        return result

    def geometry(self, window):
        """(x, y, width, height) of the window's client area on the screen, or None when it is not
        shown (gone or unmapped)."""
        attrs = self.attributes(window)
        if attrs is None or attrs.map_state != self.IS_VIEWABLE:
            return None
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self._x.XTranslateCoordinates(self._dpy, window, self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                      ctypes.byref(child))
        if not self._synced():
            return None
        return (x.value, y.value, attrs.width, attrs.height)

    def _property(self, window, name):
        actual, fmt = ctypes.c_ulong(), ctypes.c_int()
        n, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = self._x.XGetWindowProperty(self._dpy, window, self._atom(name), 0, 1024, 0, 0, ctypes.byref(actual),
                                            ctypes.byref(fmt), ctypes.byref(n), ctypes.byref(after),
                                            ctypes.byref(data))
        if status != 0 or not data:
            return None, 0, 0
        try:
            if fmt.value == 32:  # Xlib hands 32-bit items back as longs
                return [ctypes.cast(data, ctypes.POINTER(ctypes.c_long))[i] for i in range(n.value)], 32, n.value
            return ctypes.string_at(data, n.value), fmt.value, n.value
        finally:
            self._x.XFree(data)

    def pid(self, window):
        values, fmt, _ = self._property(window, "_NET_WM_PID")
        return values[0] if fmt == 32 and values else None

    def name(self, window):
        value, fmt, _ = self._property(window, "_NET_WM_NAME")
        if fmt != 8:
            value, fmt, _ = self._property(window, "WM_NAME")
        return value.decode("utf-8", "replace") if fmt == 8 else None

    def wm_class(self, window):
        """The window's WM_CLASS as (instance, class), or None."""
        value, fmt, _ = self._property(window, "WM_CLASS")
        if fmt != 8:
            return None
        parts = value.decode("utf-8", "replace").split("\0")
        return (parts[0], parts[1]) if len(parts) >= 2 else None

    def shown_windows(self, pid=None):
        """The top-level windows on screen, [(window, (x, y, w, h))], of the process `pid` if given."""
        result = []
        for window in self.top_windows():
            if pid is not None and self.pid(window) != pid:
                continue
            box = self.geometry(window)
            if box is not None:
                result.append((window, box))
        return result

    def close_box(self, window):
        """What a window manager does when the window's close box is clicked: WM_DELETE_WINDOW."""
        event = _XEvent()
        event.client.type = self.CLIENT_MESSAGE
        event.client.window = window
        event.client.message_type = self._atom("WM_PROTOCOLS")
        event.client.format = 32
        event.client.l[0] = self._atom("WM_DELETE_WINDOW")
        event.client.l[1] = 0  # CurrentTime
        self._x.XSendEvent(self._dpy, window, 0, 0, ctypes.byref(event))
        self._x.XFlush(self._dpy)


# --- The session ---------------------------------------------------------------------------------

def wait_until(what, probe, timeout=5.0, interval=0.01):
    """Calls probe() until it gives something true, and returns it; Failed after `timeout` s."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failed("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


class Game:
    """One run of the game binary."""

    def __init__(self, session, process, out, err):
        self.session, self.process = session, process
        self._out, self._err = out, err
        self.window = None  # the main window, once shown
        self.box = None     # its client area on the screen

    @property
    def pid(self):
        return self.process.pid

    def stderr(self):
        self._err.flush()
        with open(self._err.name, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def wait_shown(self, timeout=5.0, size=(640, 480)):
        """Waits for the main window and its first frame (anything but black in the client area);
        `size`: the window's, when it is scaled."""
        x = self.session.x

        def shown():
            if self.process.poll() is not None:
                raise Failed("the game ended with status %s before showing its window; stderr:\n%s"
                             % (self.process.returncode, self.stderr()))
            for window, box in x.shown_windows(self.pid):
                if box[2:] == tuple(size) and x.grab(box).rgb.strip(b"\0"):
                    return window, box
            return None

        self.window, self.box = wait_until("the game's window and its first frame", shown, timeout)
        return self.window

    def shot(self):
        """What the player sees in the game's client area (a dialog over it included)."""
        return self.session.x.grab(self.box)

    def dialogs(self):
        return [(w, b) for w, b in self.session.x.shown_windows(self.pid) if w != self.window]

    def hover(self, x, y):
        self.session.xdotool("mousemove", "--window", str(self.window), str(x), str(y))

    def click(self, x, y):
        self.session.xdotool("mousemove", "--window", str(self.window), str(x), str(y), "click", "1")

    def key(self, *names):
        self.session.xdotool("key", *names)

    def keydown(self, name):
        self.session.xdotool("keydown", name)

    def keyup(self, name):
        self.session.xdotool("keyup", name)

    def wait_exit(self, timeout=5.0):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failed("the game did not end within %.1f s" % timeout)

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._out.close()
        self._err.close()


class Session:
    """An Xvfb of our own, and the games started in it. Use as a context manager.
    font_path: the server's core X fonts, its -fp (the machine's own by default); "built-ins"
    leaves only the two built into the server, as on a machine without xfonts-base or the X server
    of a Wayland-first desktop. depth: the screen's bits a pixel (8, 15, 16, 24 or 30).
    server_args: more of the server's options ("-extension", "MIT-SHM" turns shared memory off)."""

    def __init__(self, width=1024, height=768, font_path=None, depth=24, server_args=()):
        self.size = (width, height)
        self.depth = depth
        self.server_args = list(server_args)
        self.font_path = ["-fp", font_path] if font_path else []
        self.xvfb = None
        self.x = None
        self.display = None
        self.games = []
        self._tmp = tempfile.TemporaryDirectory(prefix="tamblix-e2e-")

    @property
    def tmp(self):
        return self._tmp.name

    def __enter__(self):
        need_tools("Xvfb", "xdotool")
        read_end, write_end = os.pipe()
        log = open(os.path.join(self.tmp, "xvfb.log"), "wb")
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx%d" % (*self.size, self.depth), "-nolisten", "tcp",
             "-noreset", *self.font_path, *self.server_args],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log, preexec_fn=_die_with_parent)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 10
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise Failed("Xvfb gave no display number within 10 s")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise Failed("Xvfb ended at start-up; its log:\n" + open(log.name, errors="replace").read())
                number += chunk
        except BaseException:
            self.__exit__(None, None, None)
            raise
        finally:
            os.close(read_end)
            log.close()
        self.display = ":" + number.decode().strip()
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY")}
        self.env["DISPLAY"] = self.display
        # The game keeps its settings, replays and recorded tunes in the player's own folders: a
        # session has its own.
        self.env["XDG_CONFIG_HOME"] = os.path.join(self.tmp, "config")
        self.env["XDG_DATA_HOME"] = os.path.join(self.tmp, "data")
        self.env["XDG_CACHE_HOME"] = os.path.join(self.tmp, "cache")
        self.x = XDisplay(self.display)
        return self

    def __exit__(self, *exc):
        for game in self.games:
            game.end()
        if self.x is not None:
            self.x.close()
        if self.xvfb is not None and self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(5)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()
        self._tmp.cleanup()
        return False

    def xdotool(self, *args):
        done = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, timeout=10)
        if done.returncode != 0:
            raise Failed("xdotool %s failed: %s" % (" ".join(args), done.stderr.decode(errors="replace")))
        return done.stdout.decode()

    def start(self, binary, cwd=PROJECT_ROOT, extra_env=None, args=()):
        env = dict(self.env)
        env.update(extra_env or {})
        out = tempfile.NamedTemporaryFile(dir=self.tmp, prefix="stdout-", delete=False)
        err = tempfile.NamedTemporaryFile(dir=self.tmp, prefix="stderr-", delete=False)
        process = subprocess.Popen([binary, *args], cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                   preexec_fn=_die_with_parent)
        game = Game(self, process, out, err)
        self.games.append(game)
        return game


def run(scenarios, deadline):
    """Runs each scenario (a function) in turn, printing its name; exit status 1 at the first
    failure. `deadline`: seconds for all of them, after which the run fails and cleans up."""

    def out_of_time(_signum, _frame):
        raise Failed("out of time: the scenarios took more than %d s" % deadline)

    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, lambda _s, _f: sys.exit(1))  # so that the sessions clean up
    signal.alarm(deadline)
    started = time.monotonic()
    for scenario in scenarios:
        t = time.monotonic()
        try:
            scenario()
        except Failed as failure:
            print("FAIL %s: %s" % (scenario.__name__, failure), flush=True)
            return 1
        print("ok   %s (%.2f s)" % (scenario.__name__, time.monotonic() - t), flush=True)
    print("all %d passed in %.2f s" % (len(scenarios), time.monotonic() - started), flush=True)
    return 0


def game_in(folder, binary):
    """The game `binary` as if built in `folder`/build, so that `folder`'s Data/ is the game's own:
    a hard link of it there (a copy where the file system has none), with its message catalogues."""
    build = os.path.join(folder, "build")
    os.makedirs(build, exist_ok=True)
    game = os.path.join(build, os.path.basename(binary))
    try:
        os.link(binary, game)
    except OSError:
        shutil.copy2(binary, game)
    locale = os.path.join(os.path.dirname(os.path.abspath(binary)), "locale")
    if os.path.isdir(locale):
        os.symlink(locale, os.path.join(build, "locale"))
    return game


@contextlib.contextmanager
def damaged_data(tmp, damage):
    """A folder holding a copy of Data/ that damage(data_folder) has broken; yields the folder. The
    game reads it when started as game_in(folder, binary)."""
    folder = tempfile.mkdtemp(dir=tmp, prefix="damaged-")
    data = os.path.join(folder, "Data")
    shutil.copytree(os.path.join(PROJECT_ROOT, "Data"), data)
    damage(data)
    try:
        yield folder
    finally:
        shutil.rmtree(folder, ignore_errors=True)

# SPDX-License-Identifier: GPL-2.0-or-later
"""A flood of input: the X server handed pointer motion and key presses far faster than any player
(XTEST from a process of its own, tens of thousands of events a second) for some seconds, on the
menu and in a match. The game must keep its memory bounded throughout, keep presenting, and end
through its close box within a second after the flood stops.

    python3 tests/e2e/flood_test.py build/tamblix        (from the project root)
"""

import ctypes
import ctypes.util
import multiprocessing
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import xgame as X  # noqa: E402

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/tamblix"
SECONDS = 4
MEMORY_GROWTH_MB = 40  # allowed over the whole flood: a queue that is not drained grows by hundreds


def built_with_address_sanitizer(binary):
    """AddressSanitizer keeps freed memory in its quarantine (256 MB by default), so the growth of a
    game built with it (scripts/sanitize.sh) says nothing about the queue: there the flood is run for
    the sanitizer's findings and the exit alone."""
    with open(binary, "rb") as f:
        return b"__asan_init" in f.read()


def flood(display, seconds, counter):
    """Pointer motion over the window and a key pressed and released, as fast as XTEST takes them."""
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    t = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    t.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    dpy = x.XOpenDisplay(display.encode())
    key = x.XKeysymToKeycode(dpy, 0xFF53)  # Right: walks the right player in a match
    end = time.monotonic() + seconds
    sent = 0
    while time.monotonic() < end:
        for i in range(500):
            t.XTestFakeMotionEvent(dpy, -1, 200 + (i % 200), 100 + (i % 150), 0)
            t.XTestFakeKeyEvent(dpy, key, i % 2 == 0, 0)
        sent += 1000
        x.XSync(dpy, 0)
    t.XTestFakeKeyEvent(dpy, key, 0, 0)
    x.XSync(dpy, 0)
    counter.value = sent


def rss_mb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0


def flooded(session, game, what):
    counter = multiprocessing.Value("l", 0)
    worker = multiprocessing.Process(target=flood, args=(session.display, SECONDS, counter))
    before = rss_mb(game.pid)
    peak = before
    worker.start()
    while worker.is_alive():
        peak = max(peak, rss_mb(game.pid))
        time.sleep(0.1)
    worker.join()
    rate = counter.value / SECONDS
    print("  %s: %.0f events a second for %d s; memory %.1f MB before, %.1f MB at most"
          % (what, rate, SECONDS, before, peak), flush=True)
    X.check(rate > 10000, "the flood was too slow to mean anything (%.0f events a second)" % rate)
    return peak - before


def scenario():
    with X.Session() as session:
        game = session.start(BINARY)
        game.wait_shown()
        growth = [flooded(session, game, "on the menu")]
        # Input that waited behind the flood is dropped as old; a player clicks again once the
        # game has caught up, which takes it well under a second.
        time.sleep(1)
        x, y, w, h = X.HOT_SPOTS[0]
        game.click(x + w // 2, y + h // 2)  # a one-player match
        box, colour = X.HUD_BOXES["right lives"]
        X.wait_until("the match", lambda: game.shot().count(colour, box) > 20)
        growth.append(flooded(session, game, "in a match"))
        # The game still presents: the bomb moves in the frames after the flood.
        first = game.shot()
        X.wait_until("a new frame after the flood", lambda: game.shot().rgb != first.rgb, timeout=2)
        stopped = time.monotonic()
        session.x.close_box(game.window)
        code = game.wait_exit(timeout=5)
        took = time.monotonic() - stopped
        print("  the close box ended the game in %.2f s, status %d" % (took, code), flush=True)
        X.check(code == 0, "the game ended with status %d" % code)
        X.check(took < 1.0, "the close box took %.2f s to end the game after the flood" % took)
        if not built_with_address_sanitizer(BINARY):
            X.check(max(growth) < MEMORY_GROWTH_MB, "memory grew by %.1f MB in a flood" % max(growth))


if __name__ == "__main__":
    sys.exit(X.run([scenario], deadline=60))

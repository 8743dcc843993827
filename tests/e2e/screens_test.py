# SPDX-License-Identifier: GPL-2.0-or-later
"""The game on screens of every depth an X server offers: 8 bits (a colour map), 15, 16, 24 and 30
bits, and at 24 bits on a server without shared memory (the window is then painted through SDL's
surface instead of a picture shared with the server). On each, the menu must show its picture in the right colours (the ring of item 0, the exit
caption, the picture around them) and, after item 0, the match its heads-up. The colours are
compared as far as the depth can tell them apart. On a screen smaller than the window, the
window's top-left corner is on the screen.

    python3 tests/e2e/depths_test.py build/tamblix        (from the project root)
"""

import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import xgame as X  # noqa: E402

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/tamblix"

# Per depth: how far (0..255, per channel) a colour may land from the one drawn.
DEPTHS = {8: 80, 15: 8, 16: 8, 24: 0, 30: 0}


def near(colour, tolerance):
    return lambda r, g, b: max(abs(r - colour[0]), abs(g - colour[1]), abs(b - colour[2])) <= tolerance


def found(image, colour, box, tolerance, what):
    hit = image.centroid(near(colour, tolerance), box, step=1)
    X.check(hit and hit[2] >= 40, "%s: too few pixels of %s in %r (%s)" % (what, colour, box, hit and hit[2]))


def scenario(depth, tolerance, shared_memory=True):
    def run():
        with X.Session(depth=depth, server_args=() if shared_memory else ("-extension", "MIT-SHM")) as session:
            game = session.start(BINARY)
            game.wait_shown()
            shot = X.wait_until("the menu's picture at %d bits" % depth,
                                lambda: game.shot() if len(set(game.shot().rgb)) > 8 else None)
            where = "%d-bit screen" % depth
            found(shot, X.RING, X.RING_BOXES[0], tolerance, where + ", the ring of item 0")
            found(shot, X.YELLOW, X.EXIT_CAPTION, tolerance, where + ", the exit caption")
            # The picture around them is not one flat colour (black, say).
            X.check(len(set(shot.crop((0, 0, 640, 480)).rgb[0::3])) > 4, where + ": the menu is flat")
            x, y, w, h = X.HOT_SPOTS[0]
            game.click(x + w // 2, y + h // 2)  # item 0: a one-player match
            box, colour = X.HUD_BOXES["right lives"]

            def hud():
                image = game.shot()
                hit = image.centroid(near(colour, tolerance), box, step=1)
                return image if hit and hit[2] >= 20 else None

            X.wait_until("the heads-up of a match at %d bits" % depth, hud)
            code = game.process.poll()
            X.check(code is None, "the game ended with status %s at %d bits: %s" % (code, depth, game.stderr()))
            X.check("error" not in game.stderr().lower(), "stderr at %d bits: %s" % (depth, game.stderr()))
    run.__name__ = "depth_%d" % depth + ("" if shared_memory else "_no_shared_memory")
    return run


def small_screen():
    with X.Session(width=400, height=300) as session:
        game = session.start(BINARY)

        def shown():
            for window, box in session.x.shown_windows(game.pid):
                if box[2:] == (640, 480):
                    return box
            return None

        box = X.wait_until("the game's window on a 400 x 300 screen", shown)
        X.check(box[0] >= 0 and box[1] >= 0, "the window's top-left corner is off the screen: %r" % (box,))
        X.check(game.process.poll() is None, "the game ended: %s" % game.stderr())


if __name__ == "__main__":
    only = [int(d) for d in sys.argv[2:]]  # some depths only, for a look at one
    scenarios = [scenario(d, t) for d, t in DEPTHS.items() if not only or d in only]
    more = [] if only else [scenario(24, 0, shared_memory=False), small_screen]
    sys.exit(X.run(scenarios + more, deadline=120))

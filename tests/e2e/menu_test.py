# SPDX-License-Identifier: GPL-2.0-or-later
"""The menu in the real window: it shows centred with the ring of item 0, the ring follows the
pointer over the hot spots and stays when the pointer leaves them, the about box opens centred
over the menu (the same each time) and closes with Enter and with Escape leaving the menu as it was, the arrow keys
move the ring round the items, item 3 ends the game with status 0, and with --lang en the
captions are English on the same art.

    python3 tests/e2e/menu_test.py build/tamblix        (from the project root)
"""

import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import xgame as X  # noqa: E402

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/tamblix"
RING_SHOWN = 300  # pixels of exactly the ring's colour in its box when it is drawn (444 here)


def rings(image):
    return [image.count(X.RING, box) for box in X.RING_BOXES]


def shown_ring(image):
    """The index of the one ring drawn, checking that no other is."""
    counts = rings(image)
    lit = [i for i, n in enumerate(counts) if n >= RING_SHOWN]
    dark = [i for i, n in enumerate(counts) if n == 0]
    if len(lit) == 1 and len(dark) == 3:
        return lit[0]
    return None


class Menu:
    session = None
    game = None
    start_image = None
    about_image = None  # the about box as it showed first: each time it opens it shows the same


def starts_on_the_menu():
    game = Menu.game = Menu.session.start(BINARY)
    game.wait_shown()
    x, y, w, h = game.box
    X.check((w, h) == (640, 480), "client area %dx%d, not 640x480" % (w, h))
    X.check((x, y) == ((1024 - 640) // 2, (768 - 480) // 2), "window at (%d, %d), not centred on 1024x768" % (x, y))
    name = Menu.session.x.name(game.window)
    X.check(name == "Tamblix", "caption %r" % name)
    image = Menu.start_image = game.shot()
    X.check(shown_ring(image) == 0, "start-up rings %s: only item 0's should be drawn" % rings(image))
    X.check(image.count(X.YELLOW, X.EXIT_CAPTION) > 100, "no yellow exit caption")
    for label, (box, colour) in X.HUD_BOXES.items():
        X.check(image.count(colour, box) == 0, "the %s label shows on the menu" % label)


def ring_follows_the_pointer():
    game = Menu.game
    for item in (1, 2, 3, 0, 2):
        game.hover(*X.centre(X.HOT_SPOTS[item]))
        X.wait_until("the ring of item %d alone" % item, lambda: shown_ring(game.shot()) == item, 3)
    # Leaving the hot spots changes nothing: the ring of the item last touched stays.
    game.hover(600, 460)
    game.hover(300, 240)
    X.check(shown_ring(game.shot()) == 2, "the ring moved when the pointer left the hot spots")


def about_box(close_key):
    game, x = Menu.game, Menu.session.x
    before = game.shot()
    game.click(*X.centre(X.HOT_SPOTS[2]))
    dialogs = X.wait_until("the about box", game.dialogs, 3)
    X.check(len(dialogs) == 1, "%d dialogs opened" % len(dialogs))
    window, (dx, dy, dw, dh) = dialogs[0]
    gx, gy = game.box[:2]
    X.check((dw, dh) == (599, 213), "about box %dx%d, not 599x213" % (dw, dh))
    X.check((dx - gx, dy - gy) == ((640 - 599) // 2, (480 - 213) // 2),
            "about box at (%d, %d) over the game, not centred" % (dx - gx, dy - gy))

    def drawn():
        box = x.grab((dx, dy, dw, dh))
        return box.count(X.DARK_GREY) > dw * dh // 2 and box.count(X.LIGHT_YELLOW, (3, 3, 592, 3)) > 500

    X.wait_until("the about box's dark grey face and light yellow frame", drawn, 3)
    if Menu.about_image is None:
        Menu.about_image = x.grab((dx, dy, dw, dh))
    else:  # a window of its own each time, painted whole
        X.wait_until("the about box as it showed the first time",
                     lambda: x.grab((dx, dy, dw, dh)).rgb == Menu.about_image.rgb, 2)
    # The menu takes no pointer while the box is up: hovering item 0 (above the box) moves no ring.
    game.hover(*X.centre(X.HOT_SPOTS[0]))
    game.key(close_key)
    X.wait_until("the about box to close on %s" % close_key, lambda: not game.dialogs(), 3)
    after = X.wait_until("the menu repainted", lambda: (lambda im: im if im.rgb == before.rgb else None)(game.shot()), 2)
    X.check(shown_ring(after) == 2, "the ring moved while the about box was up")
    X.check(game.process.poll() is None, "the game ended with the about box")


def about_box_closes_with_enter():
    about_box("Return")


def about_box_closes_with_escape():
    about_box("Escape")


def ring_follows_the_arrow_keys():
    game = Menu.game
    for key, item in (("Down", 3), ("Down", 0), ("Up", 3), ("Up", 2)):
        game.key(key)
        X.wait_until("the ring of item %d after %s" % (item, key), lambda: shown_ring(game.shot()) == item, 3)


def english_captions():
    """The same menu but for the caption boxes, where English letters stand instead (and the rings,
    which follow wherever the pointer was left)."""
    game = Menu.session.start(BINARY, args=("--lang", "en"))
    game.wait_shown()
    image = game.shot()
    russian = Menu.start_image
    captions = [(x - 2, y, w + 12, h) for x, y, w, h in X.CAPTION_BOXES]

    def in_captions(x, y):
        return any(cx <= x < cx + cw and cy <= y < cy + ch for cx, cy, cw, ch in captions + list(X.RING_BOXES))

    outside = [(x, y) for y in range(0, 480, 2) for x in range(0, 640, 2)
               if not in_captions(x, y) and image.pixel(x, y) != russian.pixel(x, y)]
    X.check(not outside, "%d pixels differ outside the captions, such as %s" % (len(outside), outside[:3]))
    for box in captions:
        X.check(image.crop(box).rgb != russian.crop(box).rgb, "the caption at %s did not change" % (box,))
    X.check(image.count(X.YELLOW, X.EXIT_CAPTION) > 100, "no yellow exit caption")
    game.key("Escape")
    game.click(*X.centre(X.HOT_SPOTS[3]))
    X.check(game.wait_exit(3) == 0, "exit status not 0; stderr:\n" + game.stderr())


def item_3_ends_the_game():
    game = Menu.game
    game.click(*X.centre(X.HOT_SPOTS[3]))
    status = game.wait_exit(3)
    X.check(status == 0, "exit status %d after item 3; stderr:\n%s" % (status, game.stderr()))
    X.check("tamblix:" not in game.stderr(), "an error was reported:\n" + game.stderr())


def main():
    with X.Session() as session:
        Menu.session = session
        return X.run([starts_on_the_menu, ring_follows_the_pointer, about_box_closes_with_enter,
                      about_box_closes_with_escape, ring_follows_the_arrow_keys, item_3_ends_the_game,
                      english_captions], deadline=60)


if __name__ == "__main__":
    sys.exit(main())

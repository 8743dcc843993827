# SPDX-License-Identifier: GPL-2.0-or-later
"""A match in the real window: item 0 switches to the match screen with the heads-up numbers, the
arrow keys walk the right player to the net and to the wall and make him jump, Escape brings back
the menu exactly as it was at start-up, and the close box ends the game with status 0.

    python3 tests/e2e/match_test.py build/tamblix       (from the project root)
"""

import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import xgame as X  # noqa: E402

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/tamblix"

# Where the right player can be: below the heads-up labels, anywhere across the window.
PLAYFIELD = (0, 100, 640, 380)
# The floor band under the floor line: nothing moving ever reaches it (the net's foot aside).
FLOOR_BANDS = [(0, 456, 300, 24), (332, 456, 308, 24)]


def decode(path, width, height):
    X.need_tools("/usr/bin/convert")
    return X.read_picture(path, width, height)


def body(r, g, b):
    """The right player's saturated green (the left player is orange, the bomb dark)."""
    return g >= 120 and r <= 110 and b <= 130 and g - r >= 70


class Match:
    session = None
    game = None
    menu_image = None
    background = None
    offset = None  # where the green body's centre lies from the sprite's centre


def measure_sprite():
    """The body's centre in the standing frame, from the sprite's centre: the frame is drawn
    centred on the player's position, so the body on screen lies this far from it."""
    frame = decode(X.PROJECT_ROOT + "/Data/Char20000T.bmp", 100, 100)
    x, y, _ = frame.centroid(body, (0, 0, 100, 100), step=1)
    return x - 50, y - 50


def right_player(image):
    """The right player's position (x, y), from the centre of his green body on screen: pixels
    of that green that the background does not have there; None when too little of him shows."""
    background = Match.background.rgb
    width = image.width
    x0, y0, w, h = PLAYFIELD
    sx = sy = n = 0
    rgb = image.rgb
    for y in range(y0, y0 + h, 2):
        for x in range(x0, x0 + w, 2):
            i = (y * width + x) * 3
            r, g, b = rgb[i], rgb[i + 1], rgb[i + 2]
            if body(r, g, b) and (r, g, b) != (background[i], background[i + 1], background[i + 2]):
                sx, sy, n = sx + x, sy + y, n + 1
    if n < 200:  # about 380 samples when he is whole
        return None
    return sx / n - Match.offset[0], sy / n - Match.offset[1]


def near(x, y, tolerance=10):
    """A probe: the right player is within `tolerance` pixels of (x, y) on the next screenshot."""
    def probe():
        where = right_player(Match.game.shot())
        return where if where and abs(where[0] - x) <= tolerance and abs(where[1] - y) <= tolerance else None
    return probe


def item_0_shows_the_match():
    game = Match.game = Match.session.start(BINARY)
    game.wait_shown()
    Match.menu_image = game.shot()
    game.click(190, 60)

    def match_screen():
        image = game.shot()
        hud = all(image.count(colour, box) >= 30 for box, colour in X.HUD_BOXES.values())
        floor = all(image.crop(band).rgb == Match.background.crop(band).rgb for band in FLOOR_BANDS)
        return image if hud and floor else None

    image = X.wait_until("the match screen: its background and the three heads-up numbers", match_screen, 3)
    X.check(all(image.count(X.RING, box) == 0 for box in X.RING_BOXES), "a menu ring shows in the match")
    X.check(image.count(X.YELLOW, X.EXIT_CAPTION) == 0, "the exit caption shows in the match")
    # The bomb is drawn over the players and can hide part of him on one frame: wait for a clear one.
    X.wait_until("the right player standing at (500, 400)", near(500, 400), 3)


def hold(key, what, probe):
    """Holds `key` until probe() holds."""
    game = Match.game
    game.keydown(key)
    try:
        return X.wait_until(what, probe, 3)
    finally:
        game.keyup(key)


def arrows_move_the_right_player():
    # Walking speed stays until the key comes up, and the net (x 315 + radius 50) and the wall
    # (630 - 50) stop him there; a new rally puts him back at 500, and he walks on from there.
    hold("Left", "the right player stopped by the net at x 365", near(365, 400))
    hold("Right", "the right player stopped by the wall at x 580", near(580, 400))
    # A jump, wherever he stands by then (a new rally may have put him back at 500).
    game = Match.game
    game.key("Up")
    X.wait_until("the right player in the air", lambda: (lambda p: p and p[1] < 330)(right_player(game.shot())), 3)
    X.wait_until("the right player back on the floor",
                 lambda: (lambda p: p and abs(p[1] - 400) <= 10)(right_player(game.shot())), 5)


def escape_returns_to_the_menu():
    game = Match.game
    game.key("Escape")
    # The menu comes back as it was at start-up: the same picture, the ring of item 0, no labels.
    X.wait_until("the start-up menu after Escape", lambda: game.shot().rgb == Match.menu_image.rgb, 3)


def close_box_ends_the_game():
    game = Match.game
    game.click(190, 140)  # item 1: a two-player match
    X.wait_until("the match screen",
                 lambda: game.shot().count(X.RED, X.HUD_BOXES["countdown"][0]) >= 30, 3)
    Match.session.x.close_box(game.window)
    status = game.wait_exit(3)
    X.check(status == 0, "exit status %d after the close box; stderr:\n%s" % (status, game.stderr()))
    X.check("tamblix:" not in game.stderr(), "an error was reported:\n" + game.stderr())


def main():
    Match.background = decode(X.PROJECT_ROOT + "/Data/Fback.jpg", 640, 480)
    Match.offset = measure_sprite()
    with X.Session() as session:
        Match.session = session
        return X.run([item_0_shows_the_match, arrows_move_the_right_player, escape_returns_to_the_menu,
                      close_box_ends_the_game], deadline=45)


if __name__ == "__main__":
    sys.exit(main())

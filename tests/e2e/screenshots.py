# SPDX-License-Identifier: GPL-2.0-or-later
"""Takes the README's screenshots from the real window under Xvfb (not a test):

    python3 tests/e2e/screenshots.py build/tamblix docs          (from the project root)
    python3 tests/e2e/screenshots.py build/tamblix docs scaled   (only the last two)

writes menu.png (the menu with its ring), match.png (a one-player rally with the bomb in the air),
about.png (the about box over the menu) and winner.png (the winner dialog over the match: the right
player is left alone until the computer has won, a minute or so); then match-2x.png (a rally in the
window at --scale 2) and fullscreen.png (a rally in full screen on a 1920 x 1080 screen).
"""

import sys
import time

sys.dont_write_bytecode = True
import xgame as X  # noqa: E402

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/tamblix"
FOLDER = sys.argv[2] if len(sys.argv) > 2 else "docs"


def bomb_in_the_air(image, back):
    """How well the shot shows the bomb in flight: the number of its dark blue pixels (none that
    the background has) when they lie clear of the floor and the labels, else 0."""
    rgb, base = image.rgb, back.rgb
    xs, ys, n = 0, 0, 0
    for y in range(60, 330, 2):
        for x in range(0, 640, 2):
            i = (y * 640 + x) * 3
            r, g, b = rgb[i], rgb[i + 1], rgb[i + 2]
            if max(r, g, b) < 120 and b - r >= 20 and rgb[i:i + 3] != base[i:i + 3]:
                xs, ys, n = xs + x, ys + y, n + 1
    if n == 0:
        return 0
    cx, cy = xs / n, ys / n
    return n if 120 <= cy <= 260 and 60 <= cx <= 580 and abs(cx - 315) > 60 else 0


def picture_in(image, scale, origin):
    """The 640 x 480 picture shown `scale` times from `origin` inside a shot: one pixel of each block."""
    rows = b"".join(image.rgb[((origin[1] + y * scale) * image.width + origin[0]) * 3:
                              ((origin[1] + y * scale) * image.width + origin[0] + 640 * scale) * 3]
                    for y in range(480))
    rgb = bytearray(640 * 480 * 3)
    for channel in range(3):
        rgb[channel::3] = rows[channel::scale * 3]
    return X.Image(640, 480, rgb)


def rally_shot(game, back, scale=1, origin=(0, 0)):
    """The best shot of a few seconds of a one-player rally, by how well the bomb shows in flight
    (judged on the 640 x 480 picture inside the shot)."""
    best, best_score = None, 0
    end = time.monotonic() + 6
    while time.monotonic() < end:
        image = game.shot()
        score = bomb_in_the_air(picture_in(image, scale, origin) if scale != 1 else image, back)
        if score > best_score:
            best, best_score = image, score
        time.sleep(0.03)
    if best is None:
        raise X.Failed("no shot with the bomb in the air")
    return best


def scaled_shots(back):
    """A rally at --scale 2, and one in full screen: the picture at the largest whole scale that
    fits 1920 x 1080 (2), centred, black around it."""
    with X.Session(width=1920, height=1080) as session:
        game = session.start(BINARY, args=["--scale", "2"])
        game.wait_shown(size=(1280, 960))
        game.hover(380, 120)
        game.click(380, 120)  # one player
        time.sleep(1.5)
        rally_shot(game, back, 2).save_png(FOLDER + "/match-2x.png")
        session.x.close_box(game.window)
        game.wait_exit(3)

        game = session.start(BINARY, args=["--fullscreen"])
        game.wait_shown(size=(1920, 1080))
        game.hover(320 + 380, 60 + 120)
        game.click(320 + 380, 60 + 120)
        time.sleep(1.5)
        rally_shot(game, back, 2, (320, 60)).save_png(FOLDER + "/fullscreen.png")
        game.key("Escape")
        session.x.close_box(game.window)
        game.wait_exit(3)
    print("wrote %s/match-2x.png fullscreen.png" % FOLDER)


def main():
    back = X.read_picture(X.PROJECT_ROOT + "/Data/Fback.jpg")
    if sys.argv[3:] == ["scaled"]:
        scaled_shots(back)
        return 0
    with X.Session() as session:
        game = session.start(BINARY)
        game.wait_shown()
        game.hover(190, 60)
        time.sleep(0.3)
        game.shot().save_png(FOLDER + "/menu.png")

        game.click(195, 219)
        X.wait_until("the about box", game.dialogs, 3)
        time.sleep(0.3)
        game.shot().save_png(FOLDER + "/about.png")
        game.key("Return")
        X.wait_until("the about box to close", lambda: not game.dialogs(), 3)

        game.click(190, 60)  # one player; nobody steers the right player from here on
        time.sleep(1.5)
        rally_shot(game, back).save_png(FOLDER + "/match.png")

        X.wait_until("the winner dialog", game.dialogs, 240, 0.2)
        time.sleep(0.3)
        game.shot().save_png(FOLDER + "/winner.png")
        game.key("Return")
        X.wait_until("the winner dialog to close", lambda: not game.dialogs(), 3)
        game.key("Escape")
        game.click(198, 306)
        game.wait_exit(3)
    print("wrote %s/menu.png about.png match.png winner.png" % FOLDER)
    scaled_shots(back)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except X.Failed as failure:
        print("screenshots: %s" % failure, file=sys.stderr)
        sys.exit(1)

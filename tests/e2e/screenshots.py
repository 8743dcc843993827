"""Takes the README's screenshots from the real window under Xvfb (not a test):

    python3 tests/e2e/screenshots.py build/tamblix docs     (from the project root)

writes menu.png (the menu with its ring), match.png (a one-player rally with the bomb in the air),
about.png (the about box over the menu) and winner.png (the winner dialog over the match: the right
player is left alone until the computer has won, a minute or so).
"""

import subprocess
import sys
import time

sys.dont_write_bytecode = True
import xgame as X  # noqa: E402

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/tamblix"
FOLDER = sys.argv[2] if len(sys.argv) > 2 else "docs"


def background():
    done = subprocess.run(["/usr/bin/convert", X.PROJECT_ROOT + "/Data/Fback.jpg", "-depth", "8", "rgb:-"],
                          capture_output=True, check=True)
    return X.Image(640, 480, done.stdout)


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


def main():
    back = background()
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
        best, best_score = None, 0
        end = time.monotonic() + 6
        while time.monotonic() < end:
            image = game.shot()
            score = bomb_in_the_air(image, back)
            if score > best_score:
                best, best_score = image, score
            time.sleep(0.03)
        if best is None:
            raise X.Failed("no shot with the bomb in the air")
        best.save_png(FOLDER + "/match.png")

        X.wait_until("the winner dialog", game.dialogs, 240, 0.2)
        time.sleep(0.3)
        game.shot().save_png(FOLDER + "/winner.png")
        game.key("Return")
        X.wait_until("the winner dialog to close", lambda: not game.dialogs(), 3)
        game.key("Escape")
        game.click(198, 306)
        game.wait_exit(3)
    print("wrote %s/menu.png about.png match.png winner.png" % FOLDER)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except X.Failed as failure:
        print("screenshots: %s" % failure, file=sys.stderr)
        sys.exit(1)

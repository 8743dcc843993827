# SPDX-License-Identifier: GPL-2.0-or-later
"""Scaling and full screen in the real window: `--scale 2` opens a window twice the size whose
pixels are the 640 x 480 picture's, each shown 2 x 2 (crisp, nearest neighbour); hovering and
clicking at scaled positions move the ring and choose the item as at scale 1, and the about box
opens twice the size, centred over the window. `--fullscreen` on a 1920 x 1080 screen shows the
picture at the largest whole scale that fits (2), centred, black around it; F11 goes back to the
window and Alt+Enter to full screen again; from the window, F11 shows the whole picture in full
screen and again in the window. A scale too large for the screen gives the largest that fits, with
one line on stderr, and the settings file keeps the scale written in it; under a window manager the
window's frame counts too.

    python3 tests/e2e/scale_test.py build/tamblix        (from the project root)
"""

import os
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import xgame as X  # noqa: E402

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/tamblix"


def scaled(image, n):
    """The picture with each pixel n x n times."""
    rows = []
    for y in range(image.height):
        row = image.rgb[y * image.width * 3:(y + 1) * image.width * 3]
        wide = b"".join(row[x * 3:x * 3 + 3] * n for x in range(image.width))
        rows.extend([wide] * n)
    return X.Image(image.width * n, image.height * n, b"".join(rows))


def scaled_box(box, n, origin=(0, 0)):
    x, y, w, h = box
    return (origin[0] + x * n, origin[1] + y * n, w * n, h * n)


def ring_shown(image, index, n, origin=(0, 0)):
    return image.count(X.RING, scaled_box(X.RING_BOXES[index], n, origin)) >= 300 * n * n


def menu_picture():
    with X.Session() as session:
        game = session.start(BINARY)
        game.wait_shown()
        return X.wait_until("the menu at scale 1", lambda: game.shot() if ring_shown(game.shot(), 0, 1) else None)


def twice(reference):
    def window_at_scale_2():
        with X.Session(width=1600, height=1200) as session:
            game = session.start(BINARY, args=["--scale", "2"])
            game.wait_shown(size=(1280, 960))
            shot = X.wait_until("the menu at scale 2", lambda: game.shot() if ring_shown(game.shot(), 0, 2) else None)
            X.check(shot.rgb == scaled(reference, 2).rgb, "the 2x window is not the 1x picture with each pixel 2 x 2")

            x, y = X.centre(X.HOT_SPOTS[2])
            game.hover(2 * x, 2 * y)
            X.wait_until("the ring of item 2 at scale 2", lambda: ring_shown(game.shot(), 2, 2))
            X.check(not ring_shown(game.shot(), 0, 2), "the ring of item 0 stayed")
            game.click(2 * x, 2 * y)  # the about box
            dialogs = X.wait_until("the about box", game.dialogs)
            _, box = dialogs[0]
            centre = X.centre(box)
            window_centre = (game.box[0] + 640, game.box[1] + 480)
            X.check(abs(centre[0] - window_centre[0]) <= 1 and abs(centre[1] - window_centre[1]) <= 1,
                    "the about box %r is not centred over the window %r" % (box, game.box))
            X.check(box[2] % 2 == 0 and box[3] % 2 == 0 and box[2] > 640, "the about box is not scaled: %r" % (box,))
            game.key("Escape")
            X.wait_until("the about box to close", lambda: not game.dialogs())
    return window_at_scale_2


def full_screen(reference):
    def on_a_1920_screen():
        with X.Session(width=1920, height=1080) as session:
            game = session.start(BINARY, args=["--fullscreen"])
            game.wait_shown(size=(1920, 1080))
            origin = ((1920 - 1280) // 2, (1080 - 960) // 2)
            shot = X.wait_until("the menu in full screen",
                                lambda: game.shot() if ring_shown(game.shot(), 0, 2, origin) else None)
            X.check(shot.crop((*origin, 1280, 960)).rgb == scaled(reference, 2).rgb,
                    "full screen does not show the 1x picture at scale 2, centred")
            for band in ((0, 0, 1920, origin[1]), (0, 0, origin[0], 1080), (origin[0] + 1280, 0, origin[0], 1080)):
                X.check(shot.count((0, 0, 0), band) == band[2] * band[3], "not black around the picture: %r" % (band,))
            x, y = X.centre(X.HOT_SPOTS[1])
            game.hover(origin[0] + 2 * x, origin[1] + 2 * y)
            X.wait_until("the ring of item 1 in full screen", lambda: ring_shown(game.shot(), 1, 2, origin))

            game.key("F11")  # back to the window
            window = X.wait_until("the window after F11", lambda: [b for _, b in session.x.shown_windows(game.pid)
                                                                   if b[2:] == (640, 480)])
            game.box = window[0]
            X.wait_until("the menu in the window", lambda: ring_shown(game.shot(), 1, 1))
            game.key("alt+Return")  # and full screen again
            X.wait_until("full screen after Alt+Enter", lambda: [b for _, b in session.x.shown_windows(game.pid)
                                                                 if b[2:] == (1920, 1080)])
    return on_a_1920_screen


def to_full_screen_and_back(reference):
    """From the window to full screen and back, the window's surface made anew each time at the
    new size: the picture shows whole each time, as it was."""
    def and_back():
        with X.Session(width=1920, height=1080) as session:
            game = session.start(BINARY)
            game.wait_shown()
            X.wait_until("the menu in the window", lambda: game.shot().rgb == reference.rgb)
            origin = ((1920 - 1280) // 2, (1080 - 960) // 2)
            wide = scaled(reference, 2).rgb
            game.key("F11")
            X.wait_until("the whole menu in full screen", lambda: session.x.grab((*origin, 1280, 960)).rgb == wide)
            game.key("F11")
            window = X.wait_until("the window after F11", lambda: [b for _, b in session.x.shown_windows(game.pid)
                                                                   if b[2:] == (640, 480)])
            game.box = window[0]
            X.wait_until("the whole menu in the window again", lambda: game.shot().rgb == reference.rgb)
    return and_back


def too_large_for_the_screen():
    for screen, args, size, line in (
            ((1920, 1080), ["--scale", "3"], (1280, 960), "scale 3: the window would not fit the screen's usable "
                                                          "area of 1920 x 1080; it opens at scale 2"),
            ((1024, 768), [], (640, 480), "scale 2: the window would not fit the screen's usable area of 1024 x 768; "
                                          "it opens at scale 1")):
        with X.Session(*screen) as session:
            settings = os.path.join(session.env["XDG_CONFIG_HOME"], "tamblix", "settings.ini")
            os.makedirs(os.path.dirname(settings))
            with open(settings, "w") as f:
                f.write("[window]\nscale = 2\n")
            game = session.start(BINARY, args=args)
            game.wait_shown(size=size)
            X.wait_until("the menu", lambda: ring_shown(game.shot(), 0, size[0] // 640))
            lines = [l for l in game.stderr().splitlines() if "fit" in l]
            X.check(lines == ["tamblix: " + line + " (the setting stays as it is)"], "stderr said %r" % lines)
            game.key("m")  # the settings are written again
            X.wait_until("music = off in the settings", lambda: "music = off" in open(settings).read())
            X.check("scale = 2" in open(settings).read(), "the scale in the settings changed:\n" + open(settings).read())


def too_large_with_its_frame():
    """On a 1400 x 965 screen the 1280 x 960 picture fits, but not with the title bar a window
    manager puts above it (its height depends on the theme and the fonts there are, 18 pixels and
    more): the window opens at scale 1, and says so."""
    X.need_tools("openbox", "xprop")
    with X.Session(1400, 965) as session:
        wm = subprocess.Popen(["openbox"], env=session.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        try:
            def managing():
                done = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=session.env,
                                      capture_output=True, timeout=10)
                return b"window id" in done.stdout
            X.wait_until("the window manager", managing, 10)
            game = session.start(BINARY, args=["--scale", "2"])
            line = ("tamblix: scale 2: the window would not fit the screen's usable area of 1400 x 965; it opens at "
                    "scale 1 (the setting stays as it is)")
            X.wait_until("the line saying so", lambda: line in game.stderr(), 10)
        finally:
            wm.kill()
            wm.wait()


if __name__ == "__main__":
    picture = menu_picture()
    sys.exit(X.run([twice(picture), full_screen(picture), to_full_screen_and_back(picture), too_large_for_the_screen,
                    too_large_with_its_frame], deadline=90))

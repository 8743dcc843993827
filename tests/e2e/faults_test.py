# SPDX-License-Identifier: GPL-2.0-or-later
"""Broken data under a real display: the game shows its error report's window, titled "Tamblix",
with the file and the reason in it, and stays up until it is dismissed (Return, Escape, Space, a
click on OK or the close box, as a player would); then it ends with status 1 and one line on
stderr naming the file and the reason. The X server has no core fonts (as a machine without
xfonts-base), where SDL's own message box cannot be shown: the report's window needs none.

Each case runs the game from a folder holding a copy of Data/ with one fault: a sprite frame
missing (found in InitGame), a corrupt "menu.jpg" (the last step of start-up), "Fback.jpg" missing
(found in play, when item 0 is chosen). The window is compared pixel for pixel with the same
report composed headlessly (compose-error-report). Then the two ends of the report: no window can
open at all (a visual that does not exist), where SDL's message box is tried and fails on this
server, and shows on one that has a core font (one the test makes); and an exception that is not
one of the game's failures (operator new failing, through the test library of FAILING_NEW),
reported the same way, never a SIGABRT.

    python3 tests/e2e/faults_test.py build/tamblix build/tests/compose-error-report \\
        build/tests/libtamblix_failing_new.so      (from the project root)
"""

import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import xgame as X  # noqa: E402

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/tamblix"
COMPOSE = sys.argv[2] if len(sys.argv) > 2 else "build/tests/compose-error-report"
FAILING_NEW = sys.argv[3] if len(sys.argv) > 3 else "build/tests/libtamblix_failing_new.so"

# The OK button: 75 x 23 pixels, centred, 12 pixels above the bottom of the window.
OK_FROM_BOTTOM = 12 + 23 // 2


class Faults:
    session = None


def remove(name):
    return lambda data: os.remove(os.path.join(data, name))


def scramble(name):
    def damage(data):
        path = os.path.join(data, name)
        with open(path, "r+b") as f:  # a JPEG header, then noise where the picture was
            head = f.read(20)
            f.seek(0)
            f.truncate()
            f.write(head + bytes((i * 37 + 11) % 256 for i in range(3000)))
    return damage


def report_windows(game):
    """The game's windows named "Tamblix" other than its 640 x 480 main window."""
    x = Faults.session.x
    return [(w, b) for w, b in x.shown_windows(game.pid) if x.name(w) == "Tamblix" and b[2:] != (640, 480)]


def headless_report(text):
    """The report's window for `text`, composed without a display."""
    ppm = subprocess.run([COMPOSE, "Tamblix", text], capture_output=True, check=True, timeout=10).stdout
    header, rgb = ppm.split(b"\n", 1)
    magic, width, height, _ = header.split()
    X.check(magic == b"P6", "compose-error-report wrote no PPM")
    return X.Image(int(width), int(height), rgb)


def report_line(game, subject):
    """The stderr line of the report, "tamblix: <...subject>: <reason>", once it is written."""
    pattern = re.compile(r"^tamblix: (\S*%s): (.+)$" % re.escape(subject), re.M)
    return X.wait_until("the report's line on stderr", lambda: pattern.search(game.stderr()), 3)


def press_return(game, window, box):
    game.key("Return")


def press_escape(game, window, box):
    game.key("Escape")


def press_space(game, window, box):
    game.key("space")


def click_ok(game, window, box):
    Faults.session.xdotool("mousemove", "--window", str(window), str(box[2] // 2), str(box[3] - OK_FROM_BOTTOM),
                           "click", "1")


def close_box(game, window, box):
    Faults.session.x.close_box(window)


def reported(game, subject, dismiss, before=None):
    """Waits for the report's window, checks that it shows exactly the report of the stderr line
    and that the game waits for it, dismisses it and checks the ending: status 1 and that one line.
    Gives the reason."""
    if before:
        before(game)
    window, box = X.wait_until("the error report's window", lambda: report_windows(game), 5)[0]
    line = report_line(game, subject)
    expected = headless_report("%s: %s" % (line.group(1), line.group(2)))
    X.check(box[2:] == (expected.width, expected.height),
            "the report's window is %d x %d, composed it is %d x %d" % (box[2], box[3], expected.width,
                                                                          expected.height))
    X.wait_until("the report's window to show the message of \"%s\"" % line.group(0),
                 lambda: Faults.session.x.grab(box).rgb == expected.rgb, 3)
    X.check(game.process.poll() is None, "the game ended before its report was dismissed")
    dismiss(game, window, box)
    status = game.wait_exit(3)
    err = game.stderr()
    X.check(status == 1, "exit status %d, not 1; stderr:\n%s" % (status, err))
    X.check(err == line.group(0) + "\n", "stderr holds more than the report's one line:\n" + err)
    return line.group(2)


def fault(name, damage, file_name, dismiss, before=None):
    def scenario():
        with X.damaged_data(Faults.session.tmp, damage) as folder:
            game = Faults.session.start(X.game_in(folder, os.path.abspath(BINARY)), cwd=folder)
            print("     %s: %s" % (file_name, reported(game, file_name, dismiss, before)))
    scenario.__name__ = name
    return scenario


def choose_item_0(game):
    game.wait_shown()
    game.click(190, 60)


def no_window_can_open():
    """No window opens at all: the report tries SDL's message box, which this server cannot show
    for want of core fonts, and says so; the game still ends at once with status 1."""
    game = Faults.session.start(os.path.abspath(BINARY), extra_env={"SDL_VIDEO_X11_WINDOW_VISUALID": "0x7fffffff"})
    status = game.wait_exit(5)
    err = game.stderr()
    X.check(status == 1, "exit status %d, not 1; stderr:\n%s" % (status, err))
    lines = err.splitlines()
    X.check(len(lines) == 3 and lines[0].startswith("tamblix: window: cannot open the window \"Tamblix\"")
            and lines[1].startswith("tamblix: window: cannot open the window \"Tamblix\"")
            and lines[2].startswith("tamblix: SDL's message box cannot be shown either: "),
            "not the report, its window's failure and the message box's:\n" + err)
    X.check(not Faults.session.x.shown_windows(), "a window is on the screen")
    print("     " + lines[2])


def box_font(folder):
    """A core X font of the game's own making in `folder` (hollow boxes for every printable ASCII
    character, named to match what SDL's message box asks for), so that the box can be shown on a
    server that has no fonts of its own."""
    os.makedirs(folder, exist_ok=True)
    glyph = "\n".join(["00", "FC"] + ["84"] * 7 + ["FC", "00", "00"])
    blank = "\n".join(["00"] * 12)
    chars = "".join("STARTCHAR c%d\nENCODING %d\nSWIDTH 500 0\nDWIDTH 6 0\nBBX 6 12 0 -2\nBITMAP\n%s\nENDCHAR\n"
                    % (code, code, blank if code == 32 else glyph) for code in range(32, 127))
    name = "-tamblix-box-medium-r-normal--12-120-75-75-c-60-iso8859-1"
    with open(os.path.join(folder, "box.bdf"), "w") as f:
        f.write("STARTFONT 2.1\nFONT %s\nSIZE 12 75 75\nFONTBOUNDINGBOX 6 12 0 -2\nSTARTPROPERTIES 3\n"
                "FONT_ASCENT 10\nFONT_DESCENT 2\nDEFAULT_CHAR 32\nENDPROPERTIES\nCHARS 95\n%sENDFONT\n" % (name, chars))
    with open(os.path.join(folder, "fonts.dir"), "w") as f:
        f.write("1\nbox.bdf %s\n" % name)
    return folder


def sdl_box_when_no_window_can_open():
    """Where a server has core fonts, SDL's message box is the report when no window of the game's
    can open: it shows, the game waits for it, Return closes it, status 1."""
    with X.Session(font_path=box_font(os.path.join(Faults.session.tmp, "fonts")) + ",built-ins") as session:
        game = session.start(os.path.abspath(BINARY), extra_env={"SDL_VIDEO_X11_WINDOW_VISUALID": "0x7fffffff",
                                                                  "LC_ALL": "C"})  # the font is ISO 8859-1

        def sdl_boxes():
            return [(w, b) for w, b in session.x.shown_windows()
                    if session.x.name(w) == "Tamblix" and session.x.pid(w) != game.pid]

        box = X.wait_until("SDL's message box", sdl_boxes, 5)[0][0]
        X.check(game.process.poll() is None, "the game ended before SDL's message box was dismissed")
        session.xdotool("key", "--window", str(box), "Return")  # it takes no focus without a window manager
        status = game.wait_exit(3)
        lines = game.stderr().splitlines()
        X.check(status == 1, "exit status %d, not 1; stderr:\n%s" % (status, game.stderr()))
        X.check(len(lines) == 2 and all(line.startswith("tamblix: window: cannot open the window") for line in lines),
                "not the report and its window's failure:\n" + game.stderr())


def out_of_memory():
    """std::bad_alloc at start-up (every request above 256 KiB fails: the first picture decoded)."""
    game = Faults.session.start(os.path.abspath(BINARY), extra_env={
        "LD_PRELOAD": os.path.abspath(FAILING_NEW), "TAMBLIX_FAIL_NEW_ABOVE": str(256 * 1024),
        # A sanitizer's runtime must come first among the libraries; this one only takes operator new.
        "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"})
    X.check(reported(game, "the game", press_return) == "out of memory", "not reported as out of memory")


def main():
    with X.Session(font_path="built-ins") as session:
        Faults.session = session
        return X.run([
            fault("missing_sprite_frame", remove("Char20003M.bmp"), "Char20003M.bmp", press_return),
            fault("corrupt_menu_picture", scramble("menu.jpg"), "menu.jpg", press_escape),
            fault("missing_match_background_in_play", remove("Fback.jpg"), "Fback.jpg", press_return, choose_item_0),
            fault("dismissed_by_space", remove("Net.bmp"), "Net.bmp", press_space),
            fault("dismissed_by_a_click", remove("Net.bmp"), "Net.bmp", click_ok),
            fault("dismissed_by_the_close_box", remove("Net.bmp"), "Net.bmp", close_box),
            no_window_can_open,
            sdl_box_when_no_window_can_open,
            out_of_memory,
        ], deadline=100)


if __name__ == "__main__":
    sys.exit(main())

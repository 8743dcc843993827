# SPDX-License-Identifier: GPL-2.0-or-later
"""A command that should start the game, checked as a player would see it: the command runs with
DISPLAY on an Xvfb of its own, a 640 x 480 window named "Tamblix" must appear and show its first
frame, a click on the menu's exit item must close it, and the command must end with status 0.
With --wm-class, the window's class (WM_CLASS) must be CLASS, the one its desktop entry names.
The window is found by its name and size, not by the process (the command may start the game in
a fresh system of scripts/fresh-debian.sh, whose processes have numbers of their own). CI runs
the README's play command and the installed package this way.

    python3 tests/e2e/play_check.py [--timeout SECONDS] [--wm-class CLASS] COMMAND [ARGUMENT...]
    python3 tests/e2e/play_check.py --timeout 900 scripts/fresh-debian.sh scripts/play.sh
"""

import os
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import xgame as X  # noqa: E402


def game_window(session, process):
    """The shown 640 x 480 window named "Tamblix" with its first frame drawn, or None."""
    if process.poll() is not None:
        raise X.Failed("the command ended with status %s before the game's window showed" % process.returncode)
    for window, box in session.x.shown_windows():
        if box[2:] == (640, 480) and session.x.name(window) == "Tamblix" and session.x.grab(box).rgb.strip(b"\0"):
            return window, box
    return None


def main(argv):
    timeout = 600.0
    wm_class = None
    while len(argv) > 2 and argv[1] in ("--timeout", "--wm-class"):
        if argv[1] == "--timeout":
            timeout = float(argv[2])
        else:
            wm_class = argv[2]
        argv = argv[:1] + argv[3:]
    command = argv[1:]
    if not command:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with X.Session() as session:
        started = time.monotonic()
        # The command's own output goes to ours: in CI it is the log of an install and a build.
        # A process group of its own, so that all of it can be ended (a fresh system's run included).
        process = subprocess.Popen(command, env=session.env, stdin=subprocess.DEVNULL, start_new_session=True)
        try:
            window, box = X.wait_until('a 640 x 480 window named "Tamblix"', lambda: game_window(session, process),
                                       timeout, interval=0.2)
            shown = time.monotonic() - started
            if wm_class is not None:
                found = session.x.wm_class(window)
                X.check(found is not None and found[1] == wm_class,
                        "the window's class is %s, not %s as its desktop entry says" % (found, wm_class))
            x, y = X.centre(X.HOT_SPOTS[3])
            session.xdotool("mousemove", "--window", str(window), str(x), str(y), "click", "1")
            try:
                status = process.wait(120)
            except subprocess.TimeoutExpired:
                raise X.Failed("the command did not end within 120 s of a click on the exit item")
            X.check(status == 0, "the command ended with status %d after the exit item" % status)
        except X.Failed as failure:
            print("FAIL %s: %s" % (" ".join(command), failure), flush=True)
            return 1
        finally:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(60)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
        print("ok   %s: the window showed after %.1f s, the exit item ended it with status 0"
              % (" ".join(command), shown), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

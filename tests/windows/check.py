# SPDX-License-Identifier: GPL-2.0-or-later
"""The Windows build proven under Wine (wine64), from the project root after
`scripts/build-windows.sh --package`:

  - every runner transcript of tests/scripts/ through tamblix-trace.exe, byte for byte the one
    Linux prints, with the same exit status;
  - the file-safety rules with Windows' own calls: tamblix-trace.exe from a folder holding a copy of
    Data\ with one file missing, a folder in its place, one too large or empty, ends with status 1
    and one line on stderr naming the file and the reason; a shot is written as a PNG file, and
    refused into the data folder through a link to it;
  - the game from the unzipped tamblix-1.0-windows-x64.zip on an Xvfb of its own: its 640 x 480
    window named "Tamblix" shows the menu, and the exit item ends it with status 0;
  - the same folder without Data\\Net.bmp: the game's error window (named "Tamblix") shows, and
    Return ends the game with status 1;
  - the installer run silently (/S) installs into the user's %LOCALAPPDATA%\\Programs\\Tamblix with
    its Start-menu entry, the installed game starts and ends the same way, and the uninstaller
    removes it.

    python3 tests/windows/check.py [BUILD-FOLDER]      (build-windows by default)

WINEPREFIX names the Wine prefix (made on first use; CI keeps it between runs); by default one in
~/.cache/tamblix-wine.
"""

import glob
import os
import shutil
import subprocess
import sys
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import xgame as X  # noqa: E402

PROJECT = os.path.abspath(os.path.join(HERE, "..", ".."))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(PROJECT, "build-windows"))
PACKAGE = "tamblix-1.0-windows-x64"
WINE = shutil.which("wine64") or "/usr/lib/wine/wine64"  # Debian puts it off the PATH
WINESERVER = shutil.which("wineserver") or "/usr/lib/wine/wineserver64"
PREFIX = os.environ.get("WINEPREFIX") or os.path.join(os.path.expanduser("~"), ".cache", "tamblix-wine")


class Check:
    session = None


def wine_env(extra=None):
    env = dict(Check.session.env if Check.session else os.environ)
    env.update({"WINEPREFIX": PREFIX, "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="})
    env.update(extra or {})
    return env


def make_prefix():
    """The Wine prefix, made once: its first start takes most of a minute."""
    if os.path.exists(os.path.join(PREFIX, "system.reg")):
        return
    os.makedirs(PREFIX, exist_ok=True)
    started = time.monotonic()
    subprocess.run([WINE, "wineboot", "--init"], env=wine_env(), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=600, check=True)
    subprocess.run([WINESERVER, "--wait"], env=wine_env(), timeout=600)
    print("     the Wine prefix %s made in %.0f s" % (PREFIX, time.monotonic() - started), flush=True)


def transcripts():
    scripts = sorted(glob.glob(os.path.join(PROJECT, "tests", "scripts", "*.trace")))
    X.check(scripts, "no scripts in tests/scripts")
    runner = os.path.join(BUILD, "tamblix-trace.exe")
    for script in scripts:
        name = os.path.splitext(script)[0]
        with open(name + ".expected", "rb") as f:
            expected = f.read()
        status = 0
        if os.path.exists(name + ".status"):
            with open(name + ".status") as f:
                status = int(f.read().split()[0])
        done = subprocess.run([WINE, runner, os.path.relpath(script, PROJECT)], cwd=PROJECT, env=wine_env(),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
        X.check(done.returncode == status, "%s: exit status %d, not %d; stderr:\n%s"
                % (os.path.basename(script), done.returncode, status, done.stderr.decode(errors="replace")))
        if done.stdout != expected:
            lines, want = done.stdout.split(b"\n"), expected.split(b"\n")
            first = next((i for i in range(max(len(lines), len(want)))
                          if i >= len(lines) or i >= len(want) or lines[i] != want[i]), 0)
            raise X.Failed("%s: the transcript differs from line %d on:\n  windows: %r\n  linux:   %r"
                           % (os.path.basename(script), first + 1, lines[first] if first < len(lines) else b"",
                              want[first] if first < len(want) else b""))
    print("     %d transcripts the same as on Linux" % len(scripts), flush=True)


def spoil(name, how):
    def damage(data):
        path = os.path.join(data, name)
        os.remove(path)
        if how == "folder":
            os.mkdir(path)
        elif how == "large":
            with open(path, "wb") as f:
                f.truncate(17 << 20)  # past the 16 MiB any data file of the game can be
        elif how == "empty":
            open(path, "wb").close()
    return damage


def damaged_data():
    cases = [
        ("Net.bmp", "missing", "file not found"),
        ("Fback.jpg", "folder", "is a folder, not a file"),
        ("menu.jpg", "large", "more than the 16777216 a data file of this game can be"),
        ("Net.bmp", "empty", "file is empty"),
    ]
    runner = os.path.join(BUILD, "tamblix-trace.exe")
    script = os.path.join(PROJECT, "tests", "scripts", "menu_flow.trace")
    for name, how, reason in cases:
        folder = os.path.join(Check.session.tmp, "damaged-%s-%s" % (how, name))
        shutil.copytree(os.path.join(PROJECT, "Data"), os.path.join(folder, "Data"))
        spoil(name, how)(os.path.join(folder, "Data"))
        done = subprocess.run([WINE, runner, script], cwd=folder, env=wine_env(), stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120)
        err = done.stderr.decode(errors="replace")
        X.check(done.returncode == 1, "%s %s: exit status %d, not 1; stderr:\n%s" % (name, how, done.returncode, err))
        lines = err.splitlines()
        X.check(len(lines) == 1 and lines[0].startswith("tamblix-trace: ") and
                "/Data/%s: " % name in lines[0] and lines[0].endswith(reason),
                "%s %s: stderr is not one line naming the file and \"%s\":\n%s" % (name, how, reason, err))
    print("     %d damaged copies of Data\\ refused by name and reason" % len(cases), flush=True)


def shots():
    """A shot is written as a PNG file, and never into the data folder, a link to it included."""
    folder = os.path.join(Check.session.tmp, "shots")
    shutil.copytree(os.path.join(PROJECT, "Data"), os.path.join(folder, "Data"))
    os.symlink(os.path.join(folder, "Data"), os.path.join(folder, "into"))
    runner = os.path.join(BUILD, "tamblix-trace.exe")
    for script, status in (("shot menu.png\n", 0), ("shot into/menu.png\n", 5)):
        with open(os.path.join(folder, "s.trace"), "w") as f:
            f.write(script)
        done = subprocess.run([WINE, runner, "s.trace"], cwd=folder, env=wine_env(), stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=120)
        X.check(done.returncode == status, "%r: exit status %d, not %d; stderr:\n%s"
                % (script, done.returncode, status, done.stderr.decode(errors="replace")))
    with open(os.path.join(folder, "menu.png"), "rb") as f:
        X.check(f.read(8) == b"\x89PNG\r\n\x1a\n", "the shot is no PNG file")
    X.check(not os.path.exists(os.path.join(folder, "Data", "menu.png")), "a shot was written into the data folder")


def unzipped(damage=None):
    """A fresh copy of the zip's folder in the session's temporary folder."""
    folder = os.path.join(Check.session.tmp, "zip-%d" % len(os.listdir(Check.session.tmp)))
    with zipfile.ZipFile(os.path.join(BUILD, PACKAGE + ".zip")) as z:
        z.extractall(folder)
    game = os.path.join(folder, PACKAGE)
    if damage:
        damage(game)
    return game


def windows(size=None, other_than=None):
    """The shown windows named "Tamblix" (of `size`, or of any size but `other_than`)."""
    x = Check.session.x
    found = []
    for window, box in x.shown_windows():
        if x.name(window) != "Tamblix":
            continue
        if size and box[2:] != size:
            continue
        if other_than and box[2:] == other_than:
            continue
        found.append((window, box))
    return found


def start(program, cwd):
    env = wine_env()
    log = open(os.path.join(Check.session.tmp, "wine-%d.log" % time.monotonic_ns()), "wb")
    return subprocess.Popen([WINE, program], cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=log,
                            stderr=subprocess.STDOUT)


def ended(process, within):
    try:
        return process.wait(within)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise X.Failed("the game did not end within %d s" % within)


def menu_then_exit(program, cwd):
    game = start(program, cwd)

    def shown():
        if game.poll() is not None:
            raise X.Failed("the game ended with status %d before its window showed" % game.returncode)
        for window, box in windows(size=(640, 480)):
            if Check.session.x.grab(box).rgb.strip(b"\0"):
                return window, box
        return None

    window, box = X.wait_until('the 640 x 480 window named "Tamblix"', shown, 60, interval=0.2)
    # The menu: the exit item's picture is drawn where the layout puts it (not the black of an
    # empty window), then a click on it ends the game.
    x, y = X.centre(X.HOT_SPOTS[3])
    X.wait_until("the menu", lambda: Check.session.x.grab((box[0] + x - 4, box[1] + y - 4, 8, 8)).rgb.strip(b"\0"),
                 10)
    Check.session.xdotool("mousemove", "--window", str(window), str(x), str(y), "click", "1")
    status = ended(game, 60)
    X.check(status == 0, "the exit item ended the game with status %d, not 0" % status)


def zip_game():
    folder = unzipped()
    menu_then_exit(os.path.join(folder, "tamblix.exe"), os.path.expanduser("~"))


def zip_game_without_net_bmp():
    folder = unzipped(lambda game: os.remove(os.path.join(game, "Data", "Net.bmp")))
    game = start(os.path.join(folder, "tamblix.exe"), folder)

    def report():
        if game.poll() is not None:
            raise X.Failed("the game ended with status %d before its error window showed" % game.returncode)
        return windows(other_than=(640, 480))

    window, box = X.wait_until('the error window named "Tamblix"', report, 60, interval=0.2)[0]
    X.wait_until("the error window to show its message", lambda: Check.session.x.grab(box).rgb.strip(b"\0"), 10)
    X.check(game.poll() is None, "the game ended before its error window was dismissed")
    # No window manager runs: the report is given the focus, as a desktop gives a new window.
    Check.session.xdotool("windowfocus", "--sync", str(window))
    Check.session.xdotool("key", "Return")
    status = ended(game, 30)
    X.check(status == 1, "Return on the error window ended the game with status %d, not 1" % status)


def user_folder(*parts):
    found = glob.glob(os.path.join(PREFIX, "drive_c", "users", "*", *parts))
    return found[0] if found else None


def installer():
    setup = os.path.join(BUILD, PACKAGE + "-setup.exe")
    done = subprocess.run([WINE, setup, "/S"], env=wine_env(), capture_output=True, timeout=300)
    X.check(done.returncode == 0, "the installer ended with status %d" % done.returncode)
    folder = user_folder("AppData", "Local", "Programs", "Tamblix")
    X.check(folder and os.path.exists(os.path.join(folder, "tamblix.exe")),
            "no tamblix.exe in %LOCALAPPDATA%\\Programs\\Tamblix after the installer")
    X.check(user_folder("AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs", "Tamblix.lnk"),
            "no Start-menu entry after the installer")
    menu_then_exit(os.path.join(folder, "tamblix.exe"), os.path.expanduser("~"))
    subprocess.run([WINE, os.path.join(folder, "uninstall.exe"), "/S"], env=wine_env(), capture_output=True,
                   timeout=300)
    # The uninstaller runs on from a copy of itself and is done when the folder has gone.
    X.wait_until("the uninstaller to remove the game", lambda: not os.path.exists(folder), 60, interval=0.2)


def main():
    X.need_tools("Xvfb", "xdotool")
    for name in ("tamblix.exe", "tamblix-trace.exe", PACKAGE + ".zip", PACKAGE + "-setup.exe"):
        if not os.path.exists(os.path.join(BUILD, name)):
            print("check: %s is missing: run scripts/build-windows.sh --package first" % os.path.join(BUILD, name),
                  file=sys.stderr)
            return 2
    make_prefix()
    with X.Session() as session:
        Check.session = session
        try:
            return X.run([transcripts, damaged_data, shots, zip_game, zip_game_without_net_bmp, installer], deadline=1200)
        finally:
            subprocess.run([WINESERVER, "--kill"], env=wine_env(), timeout=60)


if __name__ == "__main__":
    sys.exit(main())

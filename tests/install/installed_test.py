# SPDX-License-Identifier: GPL-2.0-or-later
"""The game installed by `cmake --install` into a prefix of its own: each file is where a desktop
and `man` look for it; the desktop entry names the installed game by its whole path and the
window's class; the installed program, started as that entry says from another folder (one that
holds an unrelated Data/, as a home folder may), takes its own Data/ and its English catalogue from
the share folder and shows its window; and the installed runner, started in a folder with no Data/,
plays the installed one and writes its shot where it was started.

    python3 tests/install/installed_test.py build        (from the project root)
"""

import os
import shlex
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import play_check  # noqa: E402

DESKTOP_ID = "io.github.tamblix.Tamblix"
ENTRY = "share/applications/%s.desktop" % DESKTOP_ID
INSTALLED = ["games/tamblix", "games/tamblix-trace", "share/tamblix/Data/menu.jpg", "share/tamblix/Data/Menu.mid",
             ENTRY, "share/metainfo/%s.metainfo.xml" % DESKTOP_ID,
             "share/man/man6/tamblix.6.gz", "share/man/man6/tamblix-trace.6.gz",
             "share/doc/tamblix/copyright", "share/doc/tamblix/changelog.gz", "share/doc/tamblix/runner.md",
             "share/locale/ru/LC_MESSAGES/tamblix.mo", "share/locale/en/LC_MESSAGES/tamblix.mo"] + \
            ["share/icons/hicolor/%dx%d/apps/tamblix.png" % (s, s) for s in (16, 32, 48, 64, 128, 256)]


def entry_values(path):
    with open(path, encoding="utf-8") as f:
        return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line and not line.startswith("#"))


def runner_plays_installed_data(prefix, folder):
    """The installed runner started in `folder`, which holds no Data/: None, or what went wrong."""
    os.makedirs(folder)
    done = subprocess.run([os.path.join(prefix, "games/tamblix-trace")], cwd=folder, input="tick\nshot shot.png\n",
                          capture_output=True, text=True, timeout=60)
    if done.returncode != 0 or "background menu.jpg\n" not in done.stdout:
        return "the installed runner in a folder with no Data/: status %d, %s" % (done.returncode, done.stderr)
    if not os.path.isfile(os.path.join(folder, "shot.png")):
        return "the installed runner did not write its shot where it was started"
    return None


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    with tempfile.TemporaryDirectory(prefix="tamblix-installed-") as tmp:
        prefix = os.path.join(tmp, "prefix")
        done = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True)
        if done.returncode != 0:
            print("FAIL cmake --install: %s" % done.stderr)
            return 1
        missing = [path for path in INSTALLED if not os.path.isfile(os.path.join(prefix, path))]
        if missing:
            print("FAIL not installed: %s" % " ".join(missing))
            return 1
        data = sorted(os.listdir(os.path.join(prefix, "share/tamblix/Data")))
        if data != sorted(os.listdir("Data")):
            print("FAIL the installed Data/ is not the project's: %s" % data)
            return 1
        print("ok   %d files where a desktop looks for them, and all of Data/" % (len(INSTALLED) + len(data)))
        entry = entry_values(os.path.join(prefix, ENTRY))
        if shlex.split(entry["Exec"]) != [os.path.join(prefix, "games/tamblix")]:
            print("FAIL the installed desktop entry starts %s, not the installed game" % entry["Exec"])
            return 1
        problem = runner_plays_installed_data(prefix, os.path.join(tmp, "elsewhere"))
        if problem:
            print("FAIL %s" % problem)
            return 1
        print("ok   the installed runner plays the installed Data/ from a folder with none")
        home = os.path.join(tmp, "home")
        os.makedirs(os.path.join(home, "Data"))
        return play_check.main(["play_check", "--timeout", "20", "--wm-class", entry["StartupWMClass"], "bash", "-c",
                                'cd "$1" && exec "$2" --lang en', "play_check", home, shlex.split(entry["Exec"])[0]])


if __name__ == "__main__":
    sys.exit(main())

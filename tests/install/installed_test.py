"""The game installed by `cmake --install` into a prefix of its own: each file is where a desktop
and `man` look for it, and the installed program, started from another folder (one that holds an
unrelated Data/, as a home folder may), takes its own Data/ and its English catalogue from the share
folder, and shows its window.

    python3 tests/install/installed_test.py build        (from the project root)
"""

import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "e2e"))
import play_check  # noqa: E402

DESKTOP_ID = "io.github.tamblix.Tamblix"
INSTALLED = ["bin/tamblix", "bin/tamblix-trace", "share/tamblix/Data/menu.jpg", "share/tamblix/Data/Menu.mid",
             "share/applications/%s.desktop" % DESKTOP_ID, "share/metainfo/%s.metainfo.xml" % DESKTOP_ID,
             "share/man/man6/tamblix.6", "share/man/man6/tamblix-trace.6",
             "share/locale/ru/LC_MESSAGES/tamblix.mo", "share/locale/en/LC_MESSAGES/tamblix.mo"] + \
            ["share/icons/hicolor/%dx%d/apps/tamblix.png" % (s, s) for s in (16, 32, 48, 64, 128, 256)]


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
        home = os.path.join(tmp, "home")
        os.makedirs(os.path.join(home, "Data"))
        return play_check.main(["play_check", "--timeout", "20", "bash", "-c",
                                'cd "$1" && exec "$2" --lang en', "play_check", home, os.path.join(prefix, "bin/tamblix")])


if __name__ == "__main__":
    sys.exit(main())

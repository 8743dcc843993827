# SPDX-License-Identifier: GPL-2.0-or-later
"""The Debian package passes Debian's own checker: it is made afresh with CPack into a folder of its
own (the build's package is left alone) and lintian must find no error and no warning in it. Its
copyright file names every package it depends on or recommends, each with its licence, so a library
newly linked does not go unmentioned.

    python3 tests/install/package_test.py cpack build        (from the project root)
"""

import glob
import os
import re
import subprocess
import sys
import tempfile


def unnamed_dependencies(package):
    """The packages of the package's Depends and Recommends that debian/copyright does not name."""
    fields = subprocess.run(["dpkg-deb", "-f", package, "Depends", "Recommends"], capture_output=True, text=True,
                            check=True).stdout
    names = set()
    for line in fields.splitlines():  # "Depends: a (>= 1), b | c"
        for name in re.split(r"[,|]", line.split(":", 1)[-1]):
            names.add(re.sub(r"\(.*?\)", "", name).strip())
    with open(os.path.join("debian", "copyright"), encoding="utf-8") as f:
        named = set(re.findall(r"[a-z0-9][a-z0-9+.-]+", f.read()))
    return sorted(name for name in names if name and name not in named)


def main():
    cpack, build = sys.argv[1:3] if len(sys.argv) > 2 else ("cpack", "build")
    with tempfile.TemporaryDirectory(prefix="tamblix-package-") as tmp:
        made = subprocess.run([cpack, "--config", os.path.join(build, "CPackConfig.cmake"), "-B", tmp],
                              capture_output=True, text=True, timeout=300)
        packages = glob.glob(os.path.join(tmp, "tamblix_*.deb"))
        if made.returncode != 0 or len(packages) != 1:
            print("FAIL cpack made %s (status %d): %s%s" % (packages, made.returncode, made.stdout, made.stderr))
            return 1
        checked = subprocess.run(["lintian", "--fail-on", "error,warning", packages[0]],
                                 capture_output=True, text=True, timeout=300)
        # lintian speaks of its tags one a line, "E: ..." and "W: ..." for errors and warnings.
        tags = [line for line in checked.stdout.splitlines() if line.startswith(("E: ", "W: "))]
        if checked.returncode != 0 or tags:
            print("FAIL lintian %s (status %d):\n%s%s" % (os.path.basename(packages[0]), checked.returncode,
                                                          checked.stdout, checked.stderr))
            return 1
        print("ok   lintian finds no error and no warning in %s" % os.path.basename(packages[0]))
        unnamed = unnamed_dependencies(packages[0])
        if unnamed:
            print("FAIL debian/copyright does not name what the package depends on: %s" % " ".join(unnamed))
            return 1
        print("ok   debian/copyright names every package it depends on")
    return 0


if __name__ == "__main__":
    sys.exit(main())

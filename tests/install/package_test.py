"""The Debian package passes Debian's own checker: it is made afresh with CPack into a folder of its
own (the build's package is left alone) and lintian must find no error and no warning in it.

    python3 tests/install/package_test.py cpack build        (from the project root)
"""

import glob
import os
import subprocess
import sys
import tempfile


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
    return 0


if __name__ == "__main__":
    sys.exit(main())

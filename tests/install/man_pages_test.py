# SPDX-License-Identifier: GPL-2.0-or-later
"""The man pages keep up with the programs: every option that `tamblix --help` and
`tamblix-trace --help` list is described in the program's page in docs/man/.

    python3 tests/install/man_pages_test.py build/tamblix build/tamblix-trace   (from the project root)
"""

import os
import re
import subprocess
import sys


def options(binary):
    """The options a --help lists: the words starting with - or -- at the start of its lines."""
    text = subprocess.run([binary, "--help"], capture_output=True, text=True, timeout=10, check=True).stdout
    found = set()
    for line in text.splitlines():
        found.update(re.findall(r"^\s+((?:--?[a-z][a-z-]*(?:,\s*)?)+)", line))
    return sorted({o for group in found for o in re.split(r",\s*", group) if o})


def main(binaries):
    failed = 0
    for binary in binaries:
        page = os.path.join("docs", "man", os.path.basename(binary) + ".6")
        with open(page, encoding="utf-8") as f:
            text = f.read().replace("\\-", "-")
        listed = options(binary)
        missing = [o for o in listed if not re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(o), text)]
        if missing:
            failed = 1
            print("FAIL %s does not describe %s (listed by %s --help)" % (page, " ".join(missing), binary))
        else:
            print("ok   %s describes all %d options of %s --help" % (page, len(listed), binary))
    return failed


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

# SPDX-License-Identifier: GPL-2.0-or-later
"""Hostile data under a real display: a copy of Data/ with one file that is no file (a named
pipe, a device), claims to be huge, is damaged where its decoder only warns, contradicts itself, or
is valid but far larger than the window. (A missing Data/ is no fault of the window: the game then
takes the one beside the program; the runner's fault table names the missing folder.) Each case must answer within seconds
with the error report's window naming the file (or the folder) and the reason, and end with status
1 once it is dismissed: never a window frozen on a pipe, a grey or sheared picture, or minutes of
reading. The report itself is checked as faults_test.py checks it.

    python3 tests/e2e/hostile_data_test.py build/tamblix build/tests/compose-error-report
"""

import os
import struct
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import xgame as X  # noqa: E402
import faults_test as F  # noqa: E402

F.BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/tamblix"
F.COMPOSE = sys.argv[2] if len(sys.argv) > 2 else "build/tests/compose-error-report"


def named_pipe(name):
    def damage(data):
        os.remove(os.path.join(data, name))
        os.mkfifo(os.path.join(data, name))
    return damage


def link_to(name, target):
    def damage(data):
        os.remove(os.path.join(data, name))
        os.symlink(target, os.path.join(data, name))
    return damage


def sparse(name, size):
    return lambda data: os.truncate(os.path.join(data, name), size)


def edit(name, change):
    def damage(data):
        path = os.path.join(data, name)
        with open(path, "rb") as f:
            b = bytearray(f.read())
        change(b)
        with open(path, "wb") as f:
            f.write(b)
    return damage


def scan_markers(b):
    """Restart markers in the middle of the scan data of a picture without restart intervals."""
    middle = (b.find(b"\xff\xda") + len(b)) // 2
    for i in range(16):
        b[middle + 2 * i:middle + 2 * i + 2] = bytes((0xFF, 0xD0 + i % 8))


def cut_keeping_end(b):
    del b[len(b) // 2:]
    b += b"\xff\xd9"


def absurd_bitmap(name):
    """A valid 1-bit bitmap of 4096 x 4096."""
    def damage(data):
        side, offset = 4096, 14 + 40 + 8
        pixels = bytes(side // 8 * side)
        header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 1, 0, len(pixels), 0, 0, 2, 0)
        with open(os.path.join(data, name), "wb") as f:
            f.write(header + info + b"\0\0\0\0\xff\xff\xff\0" + pixels)
    return damage


def case(name, damage, subject, reason, before=None):
    def scenario():
        with X.damaged_data(F.Faults.session.tmp, damage) as folder:
            game = F.Faults.session.start(X.game_in(folder, os.path.abspath(F.BINARY)), cwd=folder)
            said = F.reported(game, subject, F.press_return, before)
            X.check(reason in said, "the reason \"%s\" does not say \"%s\"" % (said, reason))
            print("     %s: %s" % (subject, said))
    scenario.__name__ = name
    return scenario


def main():
    with X.Session(font_path="built-ins") as session:
        F.Faults.session = session
        return X.run([
            case("net_is_a_named_pipe", named_pipe("Net.bmp"), "Net.bmp", "is a named pipe, not a file"),
            case("match_background_is_a_named_pipe", named_pipe("Fback.jpg"), "Fback.jpg",
                 "is a named pipe, not a file", F.choose_item_0),
            case("frame_is_a_device", link_to("Char10000T.bmp", "/dev/zero"), "Char10000T.bmp",
                 "is a device, not a file"),
            case("menu_of_100_GB", sparse("menu.jpg", 100 << 30), "menu.jpg", "is 107374182400 bytes"),
            case("menu_cut_with_its_end_marker_back", edit("menu.jpg", cut_keeping_end), "menu.jpg", "corrupt JPEG"),
            case("match_background_scan_damaged", edit("Fback.jpg", scan_markers), "Fback.jpg", "corrupt JPEG",
                 F.choose_item_0),
            case("pixels_inside_the_header", edit("bomb0002T.bmp", lambda b: b.__setitem__(slice(10, 14),
                                                                                        struct.pack("<I", 20))),
                 "bomb0002T.bmp", "starts inside the headers"),
            case("frame_of_4096_by_4096", absurd_bitmap("Char20000T.bmp"), "Char20000T.bmp",
                 "4096 x 4096 is larger than the 640 x 480"),
        ], deadline=90)


if __name__ == "__main__":
    sys.exit(main())

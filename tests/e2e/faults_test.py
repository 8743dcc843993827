"""Broken data under a real display: the game shows the error report's message box, stays up
until it is dismissed (Return, as a player would press it), then ends with status 1 and a line on
stderr naming the file and the reason. Each case runs the game from a folder holding a copy of
Data/ with one fault: a sprite frame missing (found in InitGame), a corrupt "menu.jpg" (the last
step of start-up), and "Fback.jpg" missing (found in play, when item 0 is chosen).

    python3 tests/e2e/faults_test.py build/tamblix      (from the project root)
"""

import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import xgame as X  # noqa: E402

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/tamblix"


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


def message_boxes(game):
    """Windows named "Tamblix" that are not the game's own: the error report's message box."""
    x = Faults.session.x
    return [(w, b) for w, b in x.shown_windows() if x.name(w) == "Tamblix" and x.pid(w) != game.pid]


def reported(game, file_name, before_box=None):
    """Waits for the message box, checks that the game waits for it, dismisses it and checks the
    ending: status 1 and a line naming the file with a reason."""
    if before_box:
        before_box(game)
    boxes = X.wait_until("the error report's message box", lambda: message_boxes(game), 5)
    X.check(game.process.poll() is None, "the game ended before its message box was dismissed")
    # The message box takes no focus of its own without a window manager: the key goes to it.
    Faults.session.xdotool("key", "--window", str(boxes[0][0]), "Return")
    status = game.wait_exit(3)
    err = game.stderr()
    X.check(status == 1, "exit status %d, not 1; stderr:\n%s" % (status, err))
    line = re.search(r"^tamblix: (\S*%s): (.+)$" % re.escape(file_name), err, re.M)
    X.check(line is not None, "no line \"tamblix: ...%s: <reason>\" on stderr:\n%s" % (file_name, err))
    X.check("X Error" not in err, "an X error on stderr:\n" + err)
    return line.group(2)


def fault(name, damage, file_name, before_box=None):
    def scenario():
        with X.damaged_data(Faults.session.tmp, damage) as folder:
            game = Faults.session.start(os.path.abspath(BINARY), cwd=folder)
            reason = reported(game, file_name, before_box)
            print("     %s: %s" % (file_name, reason))
    scenario.__name__ = name
    return scenario


def choose_item_0(game):
    game.wait_shown()
    game.click(190, 60)


def main():
    with X.Session() as session:
        Faults.session = session
        return X.run([
            fault("missing_sprite_frame", remove("Char20003M.bmp"), "Char20003M.bmp"),
            fault("corrupt_menu_picture", scramble("menu.jpg"), "menu.jpg"),
            fault("missing_match_background_in_play", remove("Fback.jpg"), "Fback.jpg", choose_item_0),
        ], deadline=45)


if __name__ == "__main__":
    sys.exit(main())

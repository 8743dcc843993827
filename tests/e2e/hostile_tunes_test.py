# SPDX-License-Identifier: GPL-2.0-or-later
"""Hostile tunes under a real display, the music playing (SDL's dummy audio device): a menu tune in
SMPTE time, a match tune that is a storm of notes no synthesizer keeps up with, a match tune of
instruments the soundfont lacks. The game must go on as ever: the menu shows, a match starts and
Escape goes back, and the close box or the exit item end the game at once with status 0, with at
most a line or two on stderr naming the tune; never a frozen window, a busy audio thread holding
the exit, or megabytes of the synthesizer's warnings.

    python3 tests/e2e/hostile_tunes_test.py build/tamblix
"""

import os
import struct
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import xgame as X  # noqa: E402

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/tamblix"
MUSIC = {"SDL_AUDIODRIVER": "dummy"}


class Tunes:
    session = None


def smpte(name):
    """The tune's own events, its time division made 25 frames a second of 40 ticks."""
    def damage(data):
        path = os.path.join(data, name)
        with open(path, "r+b") as f:
            f.seek(12)
            f.write(bytes([0xE7, 0x28]))
    return damage


def storm(name):
    """16 notes struck on 16 channels every tick (960 a beat), never released: 240 000 of them."""
    def damage(data):
        events = bytearray()
        for tick in range(15000):
            for i in range(16):
                events += bytes([1 if i == 0 else 0, 0x90 | i, 24 + (i * 7 + tick) % 80, 127])
        events += b"\x00\xff\x2f\x00"
        with open(os.path.join(data, name), "wb") as f:
            f.write(b"MThd" + struct.pack(">IHHH", 6, 1, 1, 960) + b"MTrk" + struct.pack(">I", len(events)) + events)
    return damage


def unknown_instruments(name):
    """Every channel asks for bank 99, program 127, which the soundfont does not have."""
    def damage(data):
        events = bytearray()
        for c in range(16):
            events += bytes([0, 0xB0 | c, 0, 99, 0, 0xC0 | c, 127, 0, 0x90 | c, 60, 100])
        events += bytes([0x83, 0x60, 0x80, 60, 0]) + b"\x00\xff\x2f\x00"
        with open(os.path.join(data, name), "wb") as f:
            f.write(b"MThd" + struct.pack(">IHHH", 6, 1, 1, 96) + b"MTrk" + struct.pack(">I", len(events)) + events)
    return damage


def on_menu(game):
    return game.shot().count(X.YELLOW, X.EXIT_CAPTION) > 100


def wait_screen(game, menu, what):
    X.wait_until(what, lambda: on_menu(game) == menu, 5)


def case(name, damage, ending):
    def scenario():
        with X.damaged_data(Tunes.session.tmp, damage) as folder:
            game = Tunes.session.start(X.game_in(folder, os.path.abspath(BINARY)), cwd=folder, extra_env=MUSIC)
            game.wait_shown()
            for busy in (1.0, 0.5):
                game.click(*X.centre(X.HOT_SPOTS[0]))  # a match: the match tune starts
                wait_screen(game, False, "the match screen")
                time.sleep(busy)                     # the synthesizer busy with it
                game.key("Escape")                   # back to the menu and its tune
                wait_screen(game, True, "the menu after Escape")
            if ending == "close box":
                Tunes.session.x.close_box(game.window)
            else:
                game.click(*X.centre(X.HOT_SPOTS[3]))
            started = time.monotonic()
            status = game.wait_exit(5)
            took = time.monotonic() - started
            err = game.stderr()
            X.check(status == 0, "exit status %d; stderr:\n%s" % (status, err))
            X.check(took < 2, "the game took %.1f s to end" % took)
            lines = err.splitlines()
            X.check(len(lines) <= 3 and len(err) < 1000, "stderr says too much:\n" + err[:2000])
            for line in lines:
                print("     %s" % line)
    scenario.__name__ = name
    return scenario


def main():
    with X.Session() as session:
        Tunes.session = session
        return X.run([case("smpte_menu_tune", smpte("Menu.mid"), "close box"),
                      case("smpte_match_tune", smpte("Game.mid"), "exit item"),
                      case("storm_of_notes", storm("Game.mid"), "close box"),
                      case("instruments_the_soundfont_lacks", unknown_instruments("Game.mid"), "exit item")], 90)


if __name__ == "__main__":
    sys.exit(main())

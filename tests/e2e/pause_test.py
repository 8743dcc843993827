# SPDX-License-Identifier: GPL-2.0-or-later
"""Pause and the notes in the real window. A two-player match paused with P stays still, dimmed
under its caption, and goes on with a click; the Pause key and the window losing the keyboard pause
it too. The replay of a match with a pause in it holds only the ticks that ran: the runner, paused
at its end, draws the very picture the paused window showed, and `--replay` plays it back to the
runner's picture of its last tick. M shows its note on the menu, which goes by itself; a settings
file with a damaged line shows it on the menu; a setting that cannot be kept is said once, beside
M's note.

    python3 tests/e2e/pause_test.py build/tamblix        (from the project root)
"""

import glob
import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import xgame as X  # noqa: E402

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/tamblix"
RUNNER = os.path.join(os.path.dirname(os.path.abspath(BINARY)), "tamblix-trace")

PLAQUE = (180, 176, 280, 108)   # the pause caption's plaque
DIM_RED = (135, 0, 0)           # the countdown's red under the pause's veil
MUSIC_NOTE = (420, 56, 194, 34)  # where M's note shows
UNSAVED_NOTE = (440, 94, 174, 60)  # the right-hand end of the note that a setting was not kept, in a match
GOLD = (232, 182, 70)              # the notes' frames


def wait(what, probe, timeout=10):
    """X.wait_until, with room for a loaded machine."""
    return X.wait_until(what, probe, timeout)


def runner_picture(script, folder, name):
    path = os.path.join(folder, name)
    done = subprocess.run([RUNNER], input=(script + "shot %s\n" % path).encode(), capture_output=True,
                          cwd=X.PROJECT_ROOT, timeout=60)
    X.check(done.returncode == 0, "the runner failed (%d): %s" % (done.returncode, done.stderr.decode()))
    return X.read_picture(path)


def paused(shot):
    return (shot.count(X.RED, X.HUD_BOXES["countdown"][0]) == 0 and shot.count(DIM_RED, X.HUD_BOXES["countdown"][0]) > 30
            and shot.count(X.YELLOW, PLAQUE) > 200)


def playing(shot):
    return shot.count(X.RED, X.HUD_BOXES["countdown"][0]) > 30 and shot.count(X.YELLOW, PLAQUE) == 0


def still(game, seconds=0.4):
    """The picture, once it has not changed for `seconds`."""
    first = game.shot()
    time.sleep(seconds)
    return first if game.shot().rgb == first.rgb else None


def a_paused_match_replays_exactly():
    with X.Session() as s:
        game = s.start(BINARY)
        game.wait_shown()
        game.click(190, 140)  # two players
        wait("the match", lambda: playing(game.shot()))
        game.keydown("Left")
        time.sleep(0.3)
        game.key("p")
        wait("the paused match", lambda: paused(game.shot()))
        wait("the paused match standing still", lambda: still(game))
        game.keyup("Left")  # let go while paused: the match sees it
        game.key("d")       # pressed while paused: it never does
        X.check(still(game, 0.5) is not None and paused(game.shot()), "the match moved while paused")
        game.click(320, 400)
        wait("the match going on after a click", lambda: playing(game.shot()))
        for key, held in (("a", 0.3), ("w", 0.05), ("Right", 0.4)):
            game.keydown(key)
            time.sleep(held)
            game.keyup(key)
        game.key("Pause")
        last = wait("the match paused by the Pause key", lambda: paused(game.shot()) and still(game))
        game.key("Escape")
        wait("the menu after Escape", lambda: game.shot().count(X.YELLOW, X.EXIT_CAPTION) > 30)
        s.x.close_box(game.window)
        X.check(game.wait_exit(3) == 0, "exit status not 0; stderr:\n" + game.stderr())

        replays = glob.glob(os.path.join(s.env["XDG_DATA_HOME"], "tamblix", "replays", "*.replay"))
        X.check(len(replays) == 1, "expected one replay, found %r" % replays)
        text = open(replays[0]).read()
        for line in ("keydown 80", "keydown 19", "keydown 68"):
            X.check(line not in text.split("# the match\n")[1], "the replay holds %r" % line)
        X.check(runner_picture(text + "pause\n", s.tmp, "paused.png").rgb == last.rgb,
                "the runner, paused at the replay's end, does not draw what the paused window showed")

        end = runner_picture(text, s.tmp, "end.png")
        player = s.start(BINARY, args=["--replay", replays[0], "--speed", "4"])
        player.wait_shown()
        X.wait_until("the playback's last picture",
                     lambda: player.shot().without(X.REPLAY_CAPTION).rgb == end.without(X.REPLAY_CAPTION).rgb, 15, 0.05)


def the_pause_key_and_another_window_pause():
    with X.Session() as s:
        game = s.start(BINARY, args=["--lang", "en"])
        game.wait_shown()
        game.click(190, 60)  # one player
        wait("the match", lambda: playing(game.shot()))
        s.xdotool("windowfocus", str(s.x.root))  # the keyboard goes elsewhere
        wait("the match paused when the window lost the keyboard", lambda: paused(game.shot()))
        game.key("p")  # to the window under the pointer, the focus being the screen's
        wait("the match going on after P", lambda: playing(game.shot()))
        game.key("p")
        wait("paused by P", lambda: paused(game.shot()))
        game.key("Escape")  # leaves the paused match
        wait("the menu after Escape", lambda: game.shot().count(X.YELLOW, X.EXIT_CAPTION) > 30)


def settings_file(s, text):
    """The session's settings.ini, holding `text`; its folder."""
    folder = os.path.join(s.env["XDG_CONFIG_HOME"], "tamblix")
    os.makedirs(folder)
    with open(os.path.join(folder, "settings.ini"), "w") as f:
        f.write(text)
    return folder


def notes_show_and_go():
    with X.Session() as s:
        settings_file(s, "[window]\nscale = huge\n")
        game = s.start(BINARY)
        game.wait_shown()
        gold = (232, 182, 70)
        wait("the settings' problem on the menu", lambda: game.shot().count(gold, (0, 380, 640, 100)) > 200)
        X.check("settings.ini:2: scale 'huge'" in game.stderr(), "the problem is not on stderr:\n" + game.stderr())
        before = game.shot()
        game.key("m")
        wait("M's note", lambda: game.shot().count(gold, MUSIC_NOTE) > 200)
        X.wait_until("M's note gone by itself", lambda: game.shot().count(gold, MUSIC_NOTE) == 0, 6)
        X.check(game.shot().crop((0, 0, 640, 370)).rgb == before.crop((0, 0, 640, 370)).rgb,
                "the menu is not as it was after the note")


def start_read_only(s, folder, args=()):
    """The game, with `folder` read-only to it: root writes in any folder, so there the folder is
    mounted read-only, in a mount namespace of the game's own."""
    if os.geteuid() != 0:
        os.chmod(folder, 0o555)
        return s.start(BINARY, args=args)
    return s.start("unshare", args=["--mount", "sh", "-c", 'mount --bind -o ro "$0" "$0" && exec "$@"', folder,
                                    os.path.abspath(BINARY), *args])


def a_setting_not_kept_is_said_once():
    with X.Session() as s:
        game = start_read_only(s, settings_file(s, "[music]\nmusic = on\n"), ["--lang", "en"])
        game.wait_shown()
        game.click(190, 60)  # one player
        wait("the match", lambda: playing(game.shot()))
        game.key("m")
        unkept = "settings.ini: cannot be written: "
        wait("M's note and, under it, that the music's setting was not kept",
             lambda: game.shot().count(GOLD, MUSIC_NOTE) > 200 and game.shot().count(GOLD, UNSAVED_NOTE) > 200)
        X.check(unkept in game.stderr() and "; the settings are not kept" in game.stderr(),
                "no line on stderr:\n" + game.stderr())
        wait("M's note gone first", lambda: game.shot().count(GOLD, MUSIC_NOTE) < 30)
        X.check(game.shot().count(GOLD, UNSAVED_NOTE) > 200, "the note went with M's")
        X.wait_until("the note gone by itself", lambda: game.shot().count(GOLD, UNSAVED_NOTE) < 30, 8)
        game.key("Escape")
        wait("the menu", lambda: game.shot().count(X.YELLOW, X.EXIT_CAPTION) > 30)
        game.key("m", "m")  # on again, as the file says, then off: not kept a second time
        wait("the second line on stderr", lambda: game.stderr().count(unkept) == 2)
        for _ in range(10):
            X.check(game.shot().count(GOLD, (0, 380, 640, 100)) < 30, "the note shows a second time")
            time.sleep(0.05)


if __name__ == "__main__":
    sys.exit(X.run([a_paused_match_replays_exactly, the_pause_key_and_another_window_pause, notes_show_and_go,
                    a_setting_not_kept_is_said_once], deadline=130))

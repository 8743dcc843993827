# SPDX-License-Identifier: GPL-2.0-or-later
"""The game run in hostile ways: a signal (a terminal closing is SIGHUP) or the X server killed
mid-match still keeps the match as a replay; started with its standard streams closed, the game
still warns, plays and ends (a warning must not go into the X connection); started from a folder
with a Data/ of its own, the game still reads its own and names the folder whole; --help and
--version to a full device fail, naming standard output.

    python3 tests/e2e/endings_test.py build/tamblix       (from the project root)
"""

import glob
import os
import re
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import xgame as X  # noqa: E402

BINARY = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/tamblix")
SHM_PROBE = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "build/tests/libtamblix_shm_probe.so")


def replays(session):
    return set(glob.glob(os.path.join(session.env["XDG_DATA_HOME"], "tamblix", "replays", "*.replay")))


def lives_shown(game):
    picture = game.shot()
    return tuple(picture.count(colour, box) for box, colour in (X.HUD_BOXES["left lives"], X.HUD_BOXES["right lives"]))


def start_match(game):
    """A two-player match, played until a life is lost (a match left before that is not kept)."""
    game.wait_shown()
    game.hover(190, 140)
    game.click(190, 140)  # item 1: two players
    X.wait_until("the match screen", lambda: game.shot().count(X.RED, X.HUD_BOXES["countdown"][0]) >= 30, 5)
    start = lives_shown(game)
    for key in ("Left", "d"):  # both players towards the net, away from the bomb
        game.keydown(key)
    time.sleep(0.4)
    for key in ("Left", "d"):
        game.keyup(key)
    since = [None]

    def lost():  # the labels read otherwise for half a second on end (the bomb flies past them for less)
        if lives_shown(game) == start:
            since[0] = None
            return False
        since[0] = since[0] or time.monotonic()
        return time.monotonic() - since[0] >= 0.5

    X.wait_until("a life lost", lost, 20, 0.05)


def the_match_is_kept(how, want_status):
    def scenario():
        with X.Session() as s:
            game = s.start(BINARY)
            start_match(game)
            before = replays(s)
            if how == "the X server killed":
                s.x.close()  # the test's own connection, which would end this process with it
                s.x = None
                s.xvfb.kill()
                s.xvfb.wait()
            else:
                os.kill(game.pid, how)
            status = game.wait_exit(5)
            X.check(status == want_status, "exit status %d, not %d; stderr:\n%s" % (status, want_status, game.stderr()))
            kept = replays(s) - before
            X.check(len(kept) == 1, "the match was not kept (%r); stderr:\n%s" % (kept, game.stderr()))
            X.check("# the match" in open(kept.pop()).read(), "the replay holds no match")
    scenario.__name__ = "the match is kept: %s" % (how if isinstance(how, str) else signal.Signals(how).name)
    return scenario


def closed_streams_are_held(closed):
    """Some of 0, 1 and 2 closed, and the settings and replays with nowhere to go: the warnings
    (one before the display opens, one after, one at M) go nowhere, and the window plays and ends
    as ever."""
    def scenario():
        with X.Session() as s:
            env = dict(s.env, XDG_CONFIG_HOME="/dev/null/config", XDG_DATA_HOME="/dev/null/data")

            def close_streams():
                X._die_with_parent()
                for fd in closed:
                    os.close(fd)

            process = subprocess.Popen([BINARY], cwd=X.PROJECT_ROOT, env=env, preexec_fn=close_streams)
            game = X.Game(s, process, open(os.devnull, "w"), open(os.devnull, "w"))
            try:
                game.wait_shown()
                game.key("m")  # the music off, and the settings cannot be kept
                game.hover(190, 140)
                game.click(190, 140)
                X.wait_until("the match screen",
                             lambda: game.shot().count(X.RED, X.HUD_BOXES["countdown"][0]) >= 30, 5)
                os.kill(game.pid, signal.SIGTERM)
                X.check(game.wait_exit(5) == 0, "exit status %d" % process.returncode)
            finally:
                game.end()
    scenario.__name__ = "closed_streams_are_held: %s closed" % " ".join(map(str, closed))
    return scenario


def its_own_data_folder_first():
    """Started from a folder with an empty Data/, the game still plays from its own; a game whose
    own Data/ is empty names the file it misses whole, whatever folder it was started from."""
    with X.Session() as s:
        elsewhere = os.path.join(s.tmp, "elsewhere")
        os.makedirs(os.path.join(elsewhere, "Data"))
        game = s.start(BINARY, cwd=elsewhere)
        game.wait_shown()
        game.end()

        own = os.path.join(s.tmp, "own")
        os.makedirs(os.path.join(own, "Data"))
        game = s.start(X.game_in(own, BINARY), cwd=elsewhere)
        line = X.wait_until("the report of a missing file", lambda: re.search(r"^tamblix: (.*): file not found$",
                                                                               game.stderr(), re.M), 5)
        X.check(line.group(1).startswith(os.path.realpath(own) + "/Data/"), "the report names %r" % line.group(1))
        game.end()


def segments_of(pid):
    """The shared memory segments that process `pid` made and that are still there."""
    with open("/proc/sysvipc/shm") as table:
        header = table.readline().split()
        rows = [dict(zip(header, line.split())) for line in table]
    return [row for row in rows if row.get("cpid") == str(pid)]


def the_shared_picture_never_leaks():
    """The picture shared with the X server is marked for removal before the server attaches it,
    so a kill at any moment leaves nothing; after SIGKILL no segment of the game is left."""
    with X.Session() as s:
        probe = os.path.join(s.tmp, "shm-probe")
        game = s.start(BINARY, extra_env={
            "LD_PRELOAD": SHM_PROBE, "TAMBLIX_SHM_PROBE": probe,
            # A sanitizer's runtime must come first among the libraries; this one only takes XShmAttach.
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"})
        game.wait_shown()
        X.check(os.path.exists(probe), "the game painted without a picture shared with the server")
        said = open(probe).read().split()
        X.check(said == ["marked"], "when the server was asked to attach it, the segment was %r" % said)
        held = segments_of(game.pid)
        X.check([row["nattch"] for row in held] == ["2"], "not one segment held by both sides: %r" % held)
        pid = game.pid
        game.process.kill()
        game.process.wait()
        X.wait_until("the game's segments gone", lambda: not segments_of(pid), 5)


def help_that_cannot_be_written():
    """And to a closed standard output: help that cannot be written is a failure."""
    for option in ("--help", "--version"):
        for closed, said in ((False, "cannot be written: No space left on device"), (True, "is closed")):
            with open("/dev/full", "w") as full:
                done = subprocess.run([BINARY, option], stdout=full, stderr=subprocess.PIPE, timeout=10,
                                      preexec_fn=(lambda: os.close(1)) if closed else None)
            err = done.stderr.decode(errors="replace")
            X.check(done.returncode == 1, "%s, stdout %s: exit status %d" % (option, said, done.returncode))
            X.check("tamblix: standard output: " + said in err, "%s, stdout %s: says %r" % (option, said, err))


def main():
    return X.run([help_that_cannot_be_written, closed_streams_are_held([2]), closed_streams_are_held([0, 1, 2]),
                  its_own_data_folder_first, the_shared_picture_never_leaks,
                  the_match_is_kept(signal.SIGHUP, 0), the_match_is_kept(signal.SIGQUIT, 0),
                  the_match_is_kept(signal.SIGTERM, 0), the_match_is_kept(signal.SIGINT, 0),
                  the_match_is_kept("the X server killed", 1)], deadline=55)


if __name__ == "__main__":
    sys.exit(main())

# SPDX-License-Identifier: GPL-2.0-or-later
"""Replays from the real window: a session driven by xdotool (a two-player match with both
players' keys held, let go and jumped) is recorded when Escape ends the match; the runner, given
the recording, reaches the very picture the window showed last and the lives the file is named for;
`--replay` plays it back in the window to the picture of its last tick, at four times the speed; a
damaged replay is refused naming its line. A session that uses every way in (the menu by keys, the
about box, M and F11 in a match, then a match chosen by the mouse) plays back likewise, each match;
and its replays play from the menu's replays dialog (R) to the same pictures. Around it: the settings file of a first run holds the defaults, M
switches the music off and the file keeps it, and a key bound in the file takes the place of the
game's own.

    python3 tests/e2e/replay_test.py build/tamblix       (from the project root)
"""

import glob
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import xgame as X  # noqa: E402

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/tamblix"
RUNNER = os.path.join(os.path.dirname(os.path.abspath(BINARY)), "tamblix-trace")


class State:
    session = None
    replay = None        # the recorded file
    last_frame = None    # what the window showed when the match ended
    end_picture = None   # the runner's picture of the replay's last tick


def runner(script):
    done = subprocess.run([RUNNER], input=script.encode(), capture_output=True, cwd=X.PROJECT_ROOT, timeout=60)
    X.check(done.returncode == 0, "the runner failed (%d): %s" % (done.returncode, done.stderr.decode()))
    return done.stdout.decode().splitlines()


def with_shots(text, last, folder):
    """The replay with a `shot` after each of its last `last` ticks; returns the script and the
    shots' paths, the last tick's last."""
    lines = text.splitlines()
    total = sum(int((line.split() + ["1"])[1]) if line.split()[:1] == ["tick"] else 0 for line in lines if line.strip())
    out, shots, t = [], [], 0
    for line in lines:
        words = line.split()
        if words[:1] != ["tick"]:
            out.append(line)
            continue
        n = int(words[1]) if len(words) > 1 else 1
        before = max(0, min(n, total - last - t))
        if before:
            out.append("tick %d" % before)
        for _ in range(n - before):
            out.append("tick")
            shots.append(os.path.join(folder, "tick-%d.png" % len(shots)))
            out.append("shot " + shots[-1])
        t += n
    return "\n".join(out) + "\n", shots


def lives_shown(picture):
    return tuple(picture.count(colour, box) for box, colour in (X.HUD_BOXES["left lives"], X.HUD_BOXES["right lives"]))


def until_a_life_is_lost(game, keys):
    """Holds `keys` a moment (both players away from the bomb, towards the net), then waits for a
    life lost: a match left before that is not kept."""
    before = lives_shown(game.shot())
    for key in keys:
        game.keydown(key)
    time.sleep(0.4)
    for key in keys:
        game.keyup(key)
    # The labels read otherwise for a second on end: the bomb flying past covers them for less.
    since = [None]

    def lost():
        if lives_shown(game.shot()) == before:
            since[0] = None
            return False
        since[0] = since[0] or time.monotonic()
        return time.monotonic() - since[0] >= 1.0

    X.wait_until("a life lost", lost, 20, 0.05)


def a_session_is_recorded():
    s = State.session
    game = s.start(BINARY)
    game.wait_shown()
    settings = os.path.join(s.env["XDG_CONFIG_HOME"], "tamblix", "settings.ini")
    X.check(os.path.exists(settings), "no settings file written on the first run")
    X.check("left-player-left = A" in open(settings).read(), "the settings file lacks the default keys")

    # M switches the music off, and the settings keep it; the game never sees the key.
    game.key("m")
    X.wait_until("music = off in the settings", lambda: "music = off" in open(settings).read(), 5)

    game.hover(190, 140)
    game.click(190, 140)  # item 1: two players
    X.wait_until("the match screen", lambda: game.shot().count(X.RED, X.HUD_BOXES["countdown"][0]) >= 30, 5)
    until_a_life_is_lost(game, ("Left", "d"))
    for key, held in (("Left", 0.4), ("a", 0.3), ("Up", 0.05), ("d", 0.5), ("w", 0.05), ("Right", 0.6),
                      ("Left", 0.2), ("w", 0.05), ("Up", 0.05)):
        game.keydown(key)
        time.sleep(held)
        game.keyup(key)
        time.sleep(0.1)
    time.sleep(1.0)
    # Stop the game to take the picture it shows; Escape waits for it, and ends the match once it
    # runs again (a tick or two may come first: the runner's last pictures are compared).
    os.kill(game.pid, signal.SIGSTOP)
    try:
        State.last_frame = game.shot()
        game.key("Escape")
    finally:
        os.kill(game.pid, signal.SIGCONT)
    X.wait_until("the menu after Escape", lambda: game.shot().count(X.YELLOW, X.EXIT_CAPTION) > 30, 5)
    s.x.close_box(game.window)
    status = game.wait_exit(3)
    X.check(status == 0, "exit status %d; stderr:\n%s" % (status, game.stderr()))
    replays = glob.glob(os.path.join(s.env["XDG_DATA_HOME"], "tamblix", "replays", "*.replay"))
    X.check(len(replays) == 1, "expected one replay, found %r" % replays)
    State.replay = replays[0]
    name = os.path.basename(State.replay)
    X.check(re.fullmatch(r"\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_2p_\d+-\d+\.replay", name), "replay named " + name)
    text = open(State.replay).read()
    X.check(text.startswith("# Tamblix ") and "keydown 65" in text and "keyup 39" in text and "click 1" in text,
            "the replay lacks what was played:\n" + text[:2000])
    X.check("keydown 77" not in text, "the music key was recorded")


def keys_from_the_settings_take_the_place_of_the_games():
    """The right player's walk left on J: J comes to the game as the left arrow, which itself no
    longer walks; the replay, which holds what the game saw, tells."""
    s = State.session
    config = os.path.join(s.tmp, "rebound")
    os.makedirs(os.path.join(config, "tamblix"))
    with open(os.path.join(config, "tamblix", "settings.ini"), "w") as f:
        f.write("[keys]\nright-player-left = J\n[music]\nmusic = off\nvolume = 250\n")
    data = os.path.join(s.tmp, "rebound-data")
    game = s.start(BINARY, extra_env={"XDG_CONFIG_HOME": config, "XDG_DATA_HOME": data})
    game.wait_shown()
    game.click(190, 60)
    X.wait_until("the match screen", lambda: game.shot().count(X.RED, X.HUD_BOXES["countdown"][0]) >= 30, 5)
    game.key("j")
    game.key("Left")
    until_a_life_is_lost(game, ("d",))
    game.key("Escape")
    X.wait_until("the menu after Escape", lambda: game.shot().count(X.YELLOW, X.EXIT_CAPTION) > 30, 5)
    s.x.close_box(game.window)
    X.check(game.wait_exit(3) == 0, "exit status not 0")
    X.check("settings.ini:5: volume '250' is not a whole number from 0 to 100; the default 100 is used"
            in game.stderr(), "the damaged volume was not reported:\n" + game.stderr())
    replays = glob.glob(os.path.join(data, "tamblix", "replays", "*.replay"))
    X.check(len(replays) == 1, "expected one replay, found %r" % replays)
    match = open(replays[0]).read().split("# the match\n")[1]
    keys = re.findall(r"^key(?:down|up) (?!68$)\d+$", match, re.M)  # the left player's walk aside
    X.check(keys == ["keydown 37", "keyup 37"], "the game saw %r for J and the left arrow" % keys)


def the_runner_reaches_what_the_window_showed():
    text = open(State.replay).read()
    script, shots = with_shots(text, 30, State.session.tmp)
    lines = [line for line in runner(script) if line.startswith("t=")]
    pictures = [X.read_picture(path) for path in shots]
    State.end_picture = pictures[-1]
    same = [i for i, picture in enumerate(pictures) if picture.rgb == State.last_frame.rgb]
    X.check(same, "none of the runner's last %d pictures is the window's last one" % len(shots))
    # The picture taken was of one of the very last ticks recorded (the X server may show a frame
    # or two late on a loaded machine, and a tick may come between the stop and the Escape).
    X.check(same[-1] >= len(shots) - 10, "the window's last picture is %d ticks before the replay's end"
            % (len(shots) - 1 - same[-1]))
    # The lives of the last tick are the score the file is named for, and the labels show them.
    last = lines[-1]
    left = int(re.search(r" L=(?:[^,]*,){6}(-?\d+)", last).group(1))
    right = int(re.search(r" R=(?:[^,]*,){6}(-?\d+)", last).group(1))
    labels = re.search(r" P=(\d+),(\d+),", last).groups()
    X.check(os.path.basename(State.replay).endswith("_%d-%d.replay" % (left, right)),
            "the file's score is not the last tick's lives %d-%d" % (left, right))
    X.check(labels == (str(left), str(right)), "the labels show %r, the lives are %d-%d" % (labels, left, right))


def replay_plays_back_in_the_window():
    s = State.session
    game = s.start(BINARY, args=["--replay", State.replay, "--speed", "4"])
    game.wait_shown()
    # It ends on the picture of the match's last tick, as the runner draws it, and stays there
    # under its caption.
    end = State.end_picture.without(X.REPLAY_CAPTION).rgb
    final = X.wait_until("the window showing the replay's last picture",
                         lambda: game.shot().without(X.REPLAY_CAPTION).rgb == end or None, 15, 0.05)
    time.sleep(0.3)
    X.check(game.shot().without(X.REPLAY_CAPTION).rgb == end, "the picture moved after the replay's end")
    X.check(final, "no picture")
    game.key("Escape")
    status = game.wait_exit(3)
    X.check(status == 0, "exit status %d after Escape; stderr:\n%s" % (status, game.stderr()))
    replays = glob.glob(os.path.join(s.env["XDG_DATA_HOME"], "tamblix", "replays", "*.replay"))
    X.check(len(replays) == 1, "playing a replay recorded another: %r" % replays)


def plays_back_as_the_runner_draws_it(path):
    """`--replay` ends on the runner's picture of the replay's last tick, and stays there."""
    s = State.session
    folder = tempfile.mkdtemp(dir=s.tmp)
    script, shots = with_shots(open(path).read(), 1, folder)
    runner(script)
    end = X.read_picture(shots[-1]).without(X.REPLAY_CAPTION).rgb
    game = s.start(BINARY, args=["--replay", path, "--speed", "8"])
    game.wait_shown()
    X.wait_until("the window showing the last picture of " + os.path.basename(path),
                 lambda: game.shot().without(X.REPLAY_CAPTION).rgb == end or None, 15, 0.05)
    time.sleep(0.3)
    X.check(game.shot().without(X.REPLAY_CAPTION).rgb == end, "the picture moved after the end of "
            + os.path.basename(path))
    game.key("Escape")
    X.check(game.wait_exit(3) == 0, "exit status not 0 after Escape; stderr:\n" + game.stderr())


def every_way_of_playing_plays_back():
    """The menu by keys (the ring moved, the about box opened and closed by Enter, two players
    chosen by Enter), M and F11 twice during that match, Escape, then a match chosen by the mouse
    in the same session: each replay plays back in the window to the runner's last picture."""
    s = State.session
    data = os.path.join(s.tmp, "inputs-data")
    game = s.start(BINARY, extra_env={"XDG_DATA_HOME": data})
    game.wait_shown()
    in_match = lambda: game.shot().count(X.RED, X.HUD_BOXES["countdown"][0]) >= 30  # noqa: E731
    on_menu = lambda: game.shot().count(X.YELLOW, X.EXIT_CAPTION) > 30  # noqa: E731
    game.key("Down", "Down", "Return")  # the about box
    X.wait_until("the about box", game.dialogs, 5)
    game.key("Return")
    X.wait_until("the about box closed", lambda: not game.dialogs(), 5)
    game.key("Up", "Return")
    X.wait_until("the match chosen by Enter", in_match, 5)
    until_a_life_is_lost(game, ("Left", "d"))
    for key, held in (("a", 0.3), ("w", 0.05), ("Right", 0.4), ("m", 0.05), ("Up", 0.05), ("F11", 0.05),
                      ("d", 0.4), ("F11", 0.05), ("Left", 0.3), ("m", 0.05)):
        game.keydown(key)
        time.sleep(held)
        game.keyup(key)
        time.sleep(0.15)
    game.box = X.wait_until("the window after F11", lambda: [b for _, b in s.x.shown_windows(game.pid)
                                                              if b[2:] == (640, 480)])[0]
    time.sleep(0.5)
    game.key("Escape")
    X.wait_until("the menu after Escape", on_menu, 5)
    game.click(190, 60)  # one player
    X.wait_until("the match chosen by the mouse", in_match, 5)
    until_a_life_is_lost(game, ("Left",))
    for key, held in (("Left", 0.5), ("Up", 0.05), ("Right", 0.3)):
        game.keydown(key)
        time.sleep(held)
        game.keyup(key)
    time.sleep(0.5)
    game.key("Escape")
    X.wait_until("the menu after Escape", on_menu, 5)
    s.x.close_box(game.window)
    X.check(game.wait_exit(3) == 0, "exit status not 0; stderr:\n" + game.stderr())
    replays = sorted(glob.glob(os.path.join(data, "tamblix", "replays", "*.replay")))
    X.check([re.search(r"_(\dp)_", r).group(1) for r in replays] == ["2p", "1p"], "the replays: %r" % replays)
    first = open(replays[0]).read()
    X.check("keydown 13" in first.split("# the match\n")[1] and "click" not in first,
            "the first match was not chosen by Enter:\n" + first[:1500])
    for path in replays:
        plays_back_as_the_runner_draws_it(path)


def replays_from_the_menu():
    """R on the menu lists the replays of the session before, newest first. A damaged one says why
    in the list; the next one plays at eight times the speed (+ three times) to the runner's last
    picture, under "end of replay"; Escape goes back to the list, Escape again to the menu; Delete
    and Enter remove the damaged one. Watching records nothing."""
    s = State.session
    data = os.path.join(s.tmp, "inputs-data")
    folder = os.path.join(data, "tamblix", "replays")
    kept = sorted(glob.glob(os.path.join(folder, "*.replay")))
    newest = kept[-1]
    damaged = os.path.join(folder, "2099-01-01_00-00-00_1p_15-0.replay")
    with open(damaged, "w") as f:
        f.write("".join(line for line in open(newest) if not line.startswith("random")))
    script, shots = with_shots(open(newest).read(), 1, tempfile.mkdtemp(dir=s.tmp))
    runner(script)
    end = X.read_picture(shots[-1]).without(X.REPLAY_CAPTION).rgb

    game = s.start(BINARY, extra_env={"XDG_DATA_HOME": data})
    game.wait_shown()
    game.key("r")
    X.wait_until("the replays dialog", game.dialogs, 5)
    dialog = lambda: s.x.grab(game.dialogs()[0][1])  # noqa: E731
    red = (255, 96, 96)
    X.check(dialog().count(red) == 0, "a problem shown before any was met")
    game.key("Return")  # the damaged one, newest
    X.wait_until("why it cannot be played, in the list", lambda: game.dialogs() and dialog().count(red) > 100, 5)
    game.key("Down", "Return")
    X.wait_until("the replays dialog closed", lambda: not game.dialogs(), 5)
    game.key("plus", "plus", "plus")
    X.wait_until("the replay's last picture", lambda: game.shot().without(X.REPLAY_CAPTION).rgb == end, 20, 0.05)
    X.check(game.shot().crop(X.REPLAY_CAPTION).count(X.YELLOW) > 50, "no \"end of replay\" caption")
    game.key("Escape")
    X.wait_until("the replays dialog again", game.dialogs, 5)
    game.key("Up", "Delete", "Return")
    X.wait_until("the damaged replay removed", lambda: not os.path.exists(damaged), 5)
    game.key("Escape")
    X.wait_until("the menu again", lambda: not game.dialogs()
                 and game.shot().count(X.YELLOW, X.EXIT_CAPTION) > 30, 5)
    s.x.close_box(game.window)
    X.check(game.wait_exit(3) == 0, "exit status not 0; stderr:\n" + game.stderr())
    X.check(sorted(glob.glob(os.path.join(folder, "*.replay"))) == kept, "watching changed the replays kept")


def a_damaged_replay_is_refused_by_line():
    s = State.session
    bad = os.path.join(s.tmp, "bad.replay")
    target = os.path.join(s.tmp, "written.png")
    with open(bad, "w") as f:
        f.write(open(State.replay).read().replace("# the match\n", "# the match\nshot %s\n" % target, 1))
    line = open(bad).read().splitlines().index("shot " + target) + 1
    game = s.start(BINARY, args=["--replay", bad])
    status = game.wait_exit(5)
    X.check(status != 0, "a replay with a shot in it was played")
    X.check("bad.replay, line %d: 'shot' is not allowed in a replay" % line in game.stderr(),
            "the message does not name the line:\n" + game.stderr())
    X.check(not os.path.exists(target), "the damaged replay wrote a file")


def main():
    with X.Session() as session:
        State.session = session
        return X.run([a_session_is_recorded, the_runner_reaches_what_the_window_showed,
                      replay_plays_back_in_the_window, a_damaged_replay_is_refused_by_line,
                      keys_from_the_settings_take_the_place_of_the_games, every_way_of_playing_plays_back,
                      replays_from_the_menu],
                     deadline=110)


if __name__ == "__main__":
    sys.exit(main())

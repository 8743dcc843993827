# SPDX-License-Identifier: GPL-2.0-or-later
"""Online play in the real window, over the loopback address. `tamblix --host PORT` waits under
its banner; a runner joins it with a script of the right player's keys while the window's player
walks the left one with the keys; Escape in the window leaves the match on both sides, the window
is back on its menu with the match kept as a replay, and that replay is the runner's record of the
very same match: the same random values and the same keys of both players at the same ticks.
Two windows play a rally: P on one pauses both, P on the other resumes them, and each window's
last frame is the runner's picture of the match's replay. A guest that goes silent (stopped) brings the banner up, and after 5 s it is dropped: the window is
back on its menu with a note, and the match is kept. A guest that leaves is heard at once.

    python3 tests/e2e/online_test.py build/tamblix        (from the project root)
"""

import glob
import os
import signal
import socket
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import xgame as X  # noqa: E402

BINARY = sys.argv[1] if len(sys.argv) > 1 else "build/tamblix"
RUNNER = os.path.join(os.path.dirname(os.path.abspath(BINARY)), "tamblix-trace")

BANNER = (120, 96, 400, 70)  # where the banner hangs, its yellow first line
COUNTDOWN = X.HUD_BOXES["countdown"][0]
PLAQUE = (180, 176, 280, 108)  # the pause's plaque


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def script_lines(text):
    """A replay's commands, without its comments."""
    return [line for line in text.splitlines() if line and not line.startswith("#")]


SHOTS = os.environ.get("TAMBLIX_SHOTS")
NOTE = (8, 380, 400, 92)  # the menu's note, in its bottom left-hand corner


def shot(game, name):
    if SHOTS:
        game.shot().save_png(os.path.join(SHOTS, name))


def host_and_guest(session, name, guest_script):
    """A window hosting on a free port and a runner joined to it, once the match shows."""
    port = free_port()
    game = session.start(BINARY, args=("--host", str(port), "--no-music"))
    game.wait_shown(10)
    record = os.path.join(session.tmp, name + ".replay")
    guest = subprocess.Popen([RUNNER, "--join", "127.0.0.1:%d" % port, "--record", record], stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=X.PROJECT_ROOT)
    guest.stdin.write(guest_script.encode())
    guest.stdin.close()
    guest.stdin = None
    X.wait_until("the match on the host's window", lambda: game.shot().count(X.RED, COUNTDOWN) > 30, 10)
    return game, guest


def kept_replays(session):
    return glob.glob(os.path.join(session.env["XDG_DATA_HOME"], "tamblix", "replays", "*_2p_*.replay"))


def silent_and_leaving_guests(session):
    before = len(kept_replays(session))
    game, guest = host_and_guest(session, "silent", "tick 100000\n")
    try:
        time.sleep(0.5)
        os.kill(guest.pid, signal.SIGSTOP)
        X.wait_until("the banner for a silent guest", lambda: game.shot().count(X.YELLOW, BANNER) > 100, 5)
        shot(game, "online-silent.png")
        X.wait_until("the silent guest dropped", lambda: game.shot().count(X.RED, COUNTDOWN) == 0, 10)
        X.check(game.shot().count(X.YELLOW, BANNER) == 0, "the banner stays on the menu")
        X.check(game.shot().count((255, 255, 255), NOTE) > 200, "no note on the menu says why")
        shot(game, "online-dropped.png")
        X.check(len(kept_replays(session)) == before + 1, "the dropped guest's match is not kept")
        X.check("5 seconds" in game.stderr(), "stderr does not say why: " + game.stderr())
    finally:
        guest.kill()
        guest.wait()
        game.end()

    game, guest = host_and_guest(session, "leaving", "tick 100000\n")
    try:
        time.sleep(0.5)
        guest.terminate()
        X.wait_until("the host back on its menu", lambda: game.shot().count(X.RED, COUNTDOWN) == 0, 3)
        X.check(game.shot().count((255, 255, 255), NOTE) > 200, "no note on the menu says the guest left")
        X.check("the other player left" in game.stderr(), "stderr does not say the guest left: " + game.stderr())
        shot(game, "online-peer-left.png")
    finally:
        guest.kill()
        guest.wait()
        game.end()


def online_dialog(session):
    """N on the menu opens the dialog; Escape goes back; an address typed and Enter joins (the banner
    says it looks for the host, Escape gives up); an empty address is refused in the dialog; Host
    waits under the banner that gives the address to join."""
    game = session.start(BINARY, args=("--no-music",))
    try:
        game.wait_shown(10)
        game.key("n")
        X.wait_until("the online dialog", lambda: len(game.dialogs()) == 1, 5)
        if SHOTS:
            session.x.grab().save_png(os.path.join(SHOTS, "online-dialog.png"))
        game.key("Escape")
        X.wait_until("the dialog gone", lambda: not game.dialogs(), 5)

        game.key("n")
        X.wait_until("the online dialog again", lambda: len(game.dialogs()) == 1, 5)
        game.key("Return")  # Join with no address: the dialog stays, saying why
        time.sleep(0.3)
        X.check(len(game.dialogs()) == 1, "Join with no address closed the dialog")
        port = free_port()  # no one listens there
        session.xdotool("type", "--delay", "20", "127.0.0.1:%d" % port)
        time.sleep(0.3)
        if SHOTS:
            session.x.grab().save_png(os.path.join(SHOTS, "online-dialog-typed.png"))
        game.key("Return")
        X.wait_until("the dialog gone after Join", lambda: not game.dialogs(), 5)
        X.wait_until("the joining banner", lambda: game.shot().count(X.YELLOW, BANNER) > 60, 5)
        shot(game, "online-joining.png")
        game.key("Escape")
        X.wait_until("the banner gone", lambda: game.shot().count(X.YELLOW, BANNER) == 0, 5)

        game.key("n")
        X.wait_until("the online dialog a third time", lambda: len(game.dialogs()) == 1, 5)
        window, box = game.dialogs()[0]
        session.xdotool("mousemove", "--window", str(window), "86", "181", "click", "1")  # Host
        X.wait_until("the host's banner", lambda: game.shot().count(X.YELLOW, BANNER) > 100, 5)
        shot(game, "online-hosting.png")
        game.key("Escape")
        X.wait_until("the menu again", lambda: game.shot().count(X.YELLOW, BANNER) == 0, 5)
        game.key("Escape")
    finally:
        game.end()


def two_windows():
    """Two windows under one X server play a rally online, each with its own keys. Once the host
    is stopped, each window stands at its last tick (the guest stalled short of the host's keys
    it lacks) and equals, but for the banner and the round trip's corner, the runner's picture of
    the guest's replay at one tick near its end."""
    with X.Session(width=1300, height=520) as session:
        port = free_port()
        host = session.start(BINARY, args=("--host", str(port), "--no-music"))
        host.wait_shown(10)
        session.xdotool("windowmove", str(host.window), "0", "0")
        guest = session.start(BINARY, args=("--join", "127.0.0.1:%d" % port, "--no-music"))
        guest.wait_shown(10)
        session.xdotool("windowmove", str(guest.window), "650", "0")
        try:
            for game in (host, guest):
                game.wait_shown(5)  # where it is now
                X.wait_until("the match in both windows", lambda g=game: g.shot().count(X.RED, COUNTDOWN) > 30, 10)
            # The keyboard going to the other window pauses both sides (by the one that lost it);
            # P on the other resumes both. Each player then plays a little.
            for game, other, keys in ((host, guest, ("d", "w")), (guest, host, ("Left", "Up"))):
                session.xdotool("windowfocus", "--sync", str(game.window))
                for g in (host, guest):
                    X.wait_until("the pause on both sides", lambda g=g: g.shot().count(X.YELLOW, PLAQUE) > 200, 5)
                before = [g.shot().crop(COUNTDOWN).rgb for g in (host, guest)]
                time.sleep(1.2)
                X.check([g.shot().crop(COUNTDOWN).rgb for g in (host, guest)] == before, "a paused match ran on")
                shot(game, "online-paused-by-other.png")
                game.key("p")
                for g in (host, guest):
                    X.wait_until("the match going on", lambda g=g: g.shot().count(X.YELLOW, PLAQUE) == 0, 5)
                game.keydown(keys[0])
                time.sleep(0.5)
                game.keyup(keys[0])
                game.key(keys[1])
            time.sleep(1.5)  # no key for a while: what each side guessed of the other is so
            os.kill(host.pid, signal.SIGSTOP)
            time.sleep(1.0)
            frames = {"host": host.shot(), "guest": guest.shot()}
            if SHOTS:
                session.x.grab().save_png(os.path.join(SHOTS, "online-two-windows.png"))
            X.wait_until("the guest's match kept", lambda: kept_replays(session), 10)
        finally:
            os.kill(host.pid, signal.SIGCONT)
            host.end()
            guest.end()
        with open(kept_replays(session)[0]) as f:
            lines = f.read().splitlines()
        quiet = int(lines[-1].split()[1])
        X.check(lines[-1].startswith("tick ") and quiet > 100, "the replay ends on a short quiet stretch")
        # The runner's pictures of the last 60 ticks of the replay and of 40 more (no keys in them).
        script = lines[:-1] + ["tick %d" % (quiet - 60)]
        for i in range(100):
            script += ["tick 1", "shot %s" % os.path.join(session.tmp, "at%d.png" % i)]
        done = subprocess.run([RUNNER], input="\n".join(script).encode() + b"\n", capture_output=True,
                              cwd=X.PROJECT_ROOT, timeout=120)
        X.check(done.returncode == 0, "the runner failed: " + done.stderr.decode())
        masked = lambda image: image.without((100, 90, 440, 84)).without((560, 450, 80, 30))
        pictures = [masked(X.read_picture(os.path.join(session.tmp, "at%d.png" % i))).rgb for i in range(100)]
        for side, frame in frames.items():
            X.check(masked(frame).rgb in pictures, "the %s's last frame is none of the runner's pictures" % side)


def main():
    X.need_tools("Xvfb", "xdotool")
    port = free_port()
    with X.Session() as session:
        game = session.start(BINARY, args=("--host", str(port), "--no-music"))
        game.wait_shown(10)
        X.wait_until("the host's banner", lambda: game.shot().count(X.YELLOW, BANNER) > 100, 10)
        X.check(game.shot().count(X.RED, COUNTDOWN) == 0, "a match runs before the guest came")
        if os.environ.get("TAMBLIX_SHOTS"):
            game.shot().save_png(os.path.join(os.environ["TAMBLIX_SHOTS"], "online-waiting.png"))

        record = os.path.join(session.tmp, "guest.replay")
        guest_script = "tick 50\nkeydown 37\ntick 40\nkeyup 37\nkeydown 38\ntick 5\nkeyup 38\ntick 100000\n"
        guest = subprocess.Popen([RUNNER, "--join", "127.0.0.1:%d" % port, "--record", record],
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 cwd=X.PROJECT_ROOT)
        guest.stdin.write(guest_script.encode())
        guest.stdin.close()
        guest.stdin = None
        try:
            X.wait_until("the match on the host's window",
                         lambda: game.shot().count(X.RED, COUNTDOWN) > 30 and game.shot().count(X.YELLOW, BANNER) == 0,
                         10)
            if os.environ.get("TAMBLIX_SHOTS"):
                game.shot().save_png(os.path.join(os.environ["TAMBLIX_SHOTS"], "online-match.png"))
            game.keydown("d")
            time.sleep(0.4)
            game.keyup("d")
            game.key("w")
            time.sleep(1.0)
            game.key("Escape")
            out, err = guest.communicate(timeout=20)
        finally:
            if guest.poll() is None:
                guest.kill()
                guest.wait()
        err = err.decode()
        X.check(guest.returncode == 6 and "the other player left" in err,
                "the guest did not hear the host leave (%d): %s" % (guest.returncode, err))
        X.wait_until("the host's menu", lambda: game.shot().count(X.RED, COUNTDOWN) == 0, 5)
        if os.environ.get("TAMBLIX_SHOTS"):
            game.shot().save_png(os.path.join(os.environ["TAMBLIX_SHOTS"], "online-left.png"))

        kept = kept_replays(session)
        X.check(len(kept) == 1, "the host kept %d replays" % len(kept))
        with open(kept[0]) as f:
            host_replay = script_lines(f.read())
        with open(record) as f:
            guest_replay = script_lines(f.read())
        # Each side stopped at its own last confirmed tick: all but the last quiet stretch agree.
        X.check(host_replay[:-1] == guest_replay[:-1] and host_replay[-1].startswith("tick ")
                and guest_replay[-1].startswith("tick "), "the two sides' replays differ")
        X.check(any(line in ("keydown 68", "keydown 87") for line in host_replay), "the host's keys are not in it")
        X.check("keydown 37" in host_replay, "the guest's keys are not in it")

        # The host's replay plays through the runner to its end.
        done = subprocess.run([RUNNER, kept[0]], capture_output=True, cwd=X.PROJECT_ROOT, timeout=60)
        X.check(done.returncode == 0, "the runner cannot play the host's replay: %s" % done.stderr.decode())
        game.end()
        silent_and_leaving_guests(session)
        online_dialog(session)
    two_windows()
    print("online: ok")


if __name__ == "__main__":
    main()

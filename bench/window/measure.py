"""The game's figures in a real window under Xvfb: start-up to the first frame, CPU on the menu and in
a match, peak memory, the timer's evenness; and the same figures of Debian's slimevolley (another
small SDL arcade game) where it is installed, for comparison. It measures; it asserts nothing.
Run through bench/measure.sh, from the project root.

CPU is the time the kernel counts for the process (all its threads: /proc/PID/task/*/schedstat,
in nanoseconds) over a window of wall time, as a share of one core. The X server's own CPU over the
same window is shown beside it: presenting frames costs the server work too.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import xgame as X  # noqa: E402


def cpu_seconds(pid):
    """CPU time of every thread of the process, in seconds."""
    total = 0
    task = "/proc/%d/task" % pid
    for tid in os.listdir(task):
        try:
            with open("%s/%s/schedstat" % (task, tid)) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended just now
    return total / 1e9


def status_kb(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return None


def cpu_share(pid, xvfb_pid, seconds, during=None):
    """Share of one core used by `pid` and by the X server over `seconds` of wall time; `during`
    is called now and then meanwhile (to press keys)."""
    c0, x0, t0 = cpu_seconds(pid), cpu_seconds(xvfb_pid), time.monotonic()
    end = t0 + seconds
    while time.monotonic() < end:
        if during:
            during(time.monotonic() - t0)
        time.sleep(min(0.05, max(0.0, end - time.monotonic())))
    t = time.monotonic() - t0
    return (cpu_seconds(pid) - c0) / t * 100, (cpu_seconds(xvfb_pid) - x0) / t * 100


def first_frame(session, argv, env=None, cwd=X.PROJECT_ROOT, size=None):
    """Seconds from starting the program to its first frame on screen (its window shown with
    anything but black in it), and the process."""
    t0 = time.monotonic()
    process = subprocess.Popen(argv, cwd=cwd, env=env or session.env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    x = session.x
    deadline = t0 + 10
    while time.monotonic() < deadline:
        for window, box in x.shown_windows(process.pid):
            if (size is None or box[2:] == size) and x.grab(box).rgb.strip(b"\0"):
                return time.monotonic() - t0, process, window, box
        if process.poll() is not None:
            break
        time.sleep(0.0005)
    process.kill()
    process.wait()
    raise X.Failed("no first frame from %s" % " ".join(argv))


def end(process):
    if process.poll() is None:
        process.kill()
        process.wait()


def holding_keys(session):
    """A player at the keys: walks left and right in turn, a second each way, and jumps twice a
    second. The keys are held down (the server repeats them as a keyboard does)."""
    state = {"held": None, "jumps": 0}

    def press(elapsed):
        want = "Left" if int(elapsed) % 2 == 0 else "Right"
        if state["held"] != want:
            if state["held"]:
                session.xdotool("keyup", state["held"])
            session.xdotool("keydown", want)
            state["held"] = want
        if elapsed * 2 >= state["jumps"]:
            session.xdotool("key", "Up")
            state["jumps"] += 1

    def release():
        if state["held"]:
            session.xdotool("keyup", state["held"])
            state["held"] = None

    return press, release


def measure_tamblix(args, out):
    game_binary = os.path.join(args.build, "tamblix")
    with X.Session() as session:
        # Start-up: the first run finds the files on disk cold or warm as they are; the rest warm.
        times = []
        for _ in range(args.starts):
            t, process, _, _ = first_frame(session, [game_binary], size=(640, 480))
            times.append(t * 1000)
            end(process)
        out("tamblix: start-up to the first frame: first run %.0f ms; median of %d runs %.0f ms (min %.0f, max %.0f)"
            % (times[0], len(times), statistics.median(times), min(times), max(times)))

        for label, extra in (("silent (no audio device)", {}), ("with music (SDL's dummy audio device)",
                                                                 {"SDL_AUDIODRIVER": "dummy"})):
            if extra and not args.music:
                continue
            env = dict(session.env)
            env.pop("SDL_AUDIODRIVER", None)
            env.update(extra)
            _, process, window, box = first_frame(session, [game_binary], env=env, size=(640, 480))
            time.sleep(1)  # let start-up settle
            menu, menu_x = cpu_share(process.pid, session.xvfb.pid, args.seconds)
            menu_hwm = status_kb(process.pid, "VmHWM")
            session.xdotool("mousemove", "--window", str(window), "190", "60", "click", "1")  # item 0: one player
            press, release = holding_keys(session)
            time.sleep(0.5)
            match, match_x = cpu_share(process.pid, session.xvfb.pid, args.seconds, press)
            release()
            hwm, rss = status_kb(process.pid, "VmHWM"), status_kb(process.pid, "VmRSS")
            end(process)
            out("tamblix, %s:" % label)
            out("  idle on the menu over %d s: %.2f %% of one core (X server %.2f %%)" % (args.seconds, menu, menu_x))
            out("  one-player match over %d s, keys held: %.2f %% of one core (X server %.2f %%)"
                % (args.seconds, match, match_x))
            out("  peak memory (VmHWM): %.1f MB on the menu, %.1f MB after the match (VmRSS then %.1f MB)"
                % (menu_hwm / 1024, hwm / 1024, rss / 1024))

        timer_bench = os.path.join(args.build, "tamblix-timer-bench")
        if os.path.exists(timer_bench):
            done = subprocess.run([timer_bench, str(args.seconds)], cwd=X.PROJECT_ROOT, env=session.env,
                                  capture_output=True, text=True, timeout=4 * args.seconds + 30)
            out("tamblix-timer-bench (Timer1 in the real window; %d s on the menu, then %d s in a match):"
                % (args.seconds, args.seconds))
            for line in (done.stdout + done.stderr).splitlines():
                out("  " + line)
        else:
            out("tamblix-timer-bench: not built (%s)" % timer_bench)


def measure_slimevolley(args, out):
    binary = shutil.which("slimevolley") or "/usr/games/slimevolley"
    if not os.path.exists(binary):
        out("slimevolley: not installed (apt-get install slimevolley), no comparison")
        return
    with X.Session() as session:
        env = dict(session.env)
        home = os.path.join(session.tmp, "home")  # its settings file goes here, not in the user's home
        os.makedirs(home)
        env["HOME"] = home
        argv = [binary]
        if shutil.which("unshare") and os.geteuid() == 0:
            argv = ["unshare", "-n", binary]  # no network: it is a network game too
        times = []
        for _ in range(args.starts):
            t, process, _, _ = first_frame(session, argv, env=env, cwd=home)
            times.append(t * 1000)
            end(process)
        out("slimevolley: start-up to the first frame: first run %.0f ms; median of %d runs %.0f ms (min %.0f, max %.0f)"
            % (times[0], len(times), statistics.median(times), min(times), max(times)))
        _, process, window, _ = first_frame(session, argv, env=env, cwd=home)
        time.sleep(1)
        menu, menu_x = cpu_share(process.pid, session.xvfb.pid, args.seconds)
        session.xdotool("key", "--window", str(window), "Return")  # Play...
        time.sleep(0.3)
        session.xdotool("key", "--window", str(window), "Return")  # Start game: two local players
        press, release = holding_keys(session)
        time.sleep(0.5)
        play, play_x = cpu_share(process.pid, session.xvfb.pid, args.seconds, press)
        release()
        hwm = status_kb(process.pid, "VmHWM")
        end(process)
        out("slimevolley (%s):" % " ".join(argv))
        out("  idle on its menu over %d s: %.2f %% of one core (X server %.2f %%)" % (args.seconds, menu, menu_x))
        out("  in play over %d s, keys held: %.2f %% of one core (X server %.2f %%)" % (args.seconds, play, play_x))
        out("  peak memory (VmHWM): %.1f MB" % (hwm / 1024))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build", help="the build folder holding tamblix (default: build)")
    parser.add_argument("--seconds", type=int, default=10, help="length of each CPU and timer window (default 10)")
    parser.add_argument("--starts", type=int, default=10, help="start-ups to time (default 10)")
    parser.add_argument("--no-music", dest="music", action="store_false", help="skip the runs with music")
    parser.add_argument("--no-slimevolley", dest="slimevolley", action="store_false", help="skip the comparison")
    args = parser.parse_args()
    X.need_tools("Xvfb", "xdotool")

    def out(line):
        print(line, flush=True)

    out("machine: %s, %d cores; %s" % (os.uname().machine, os.cpu_count(),
                                       subprocess.run(["uname", "-r"], capture_output=True, text=True).stdout.strip()))
    measure_tamblix(args, out)
    if args.slimevolley:
        measure_slimevolley(args, out)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except X.Failed as failure:
        print("measure: %s" % failure, file=sys.stderr)
        sys.exit(1)

# SPDX-License-Identifier: GPL-2.0-or-later
"""The game's figures in a real window under Xvfb, beside Debian's slimevolley (another small SDL
arcade game) measured in the same run: start-up to the first frame, CPU on the menu (silent and
with the menu tune), CPU in a match with keys held and the X server's share at the frames a second
shown, peak memory (silent and with music), and the evenness of Timer1. Each figure is the median
of --runs runs, printed with its ratio to slimevolley's. It measures; it asserts nothing. Run
through bench/measure.sh, from the project root.

CPU is the time the kernel counts for the process (all its threads: /proc/PID/task/*/schedstat,
in nanoseconds) over a window of wall time, as a share of one core; the X server's own CPU over
the same window is shown beside it, since presenting frames costs the server work too. Frames a
second are counted on the X server's side: its DAMAGE extension reports each time the window's
pixels change after the last report was taken.

Music: the container or CI machine has no sound card, so "with music" runs use SDL's dummy audio
driver, which pulls the samples at the real rate and throws them away: the music costs what it
costs with a sound card. "Silent" runs have no audio driver at all. The game records each tune
once on a machine into its cache folder and streams it from there: the music runs have a cache
folder of their own, empty for the first ("cold": the tunes are synthesized and recorded as they
first play) and filled by it for the second ("warm": every run after the first on a machine).
The table's "with music" figures are the warm ones; the cold ones follow it.
"""

import argparse
import ctypes
import ctypes.util
import os
import re
import select
import shutil
import statistics
import subprocess
import sys
import threading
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


class FrameCounter:
    """Counts the frames a window shows: a DAMAGE object on it, reporting when its damage becomes
    non-empty; each report is answered by emptying the damage again, so every present after the
    last answer counts once. Runs in a thread of its own on a connection of its own."""

    REPORT_NON_EMPTY = 3

    def __init__(self, display, window):
        self.frames = 0
        self._stop = False
        self._ready = threading.Event()
        self._error = None
        self._thread = threading.Thread(target=self._run, args=(display, window), daemon=True)
        self._thread.start()
        self._ready.wait(5)
        if self._error:
            raise X.Failed(self._error)

    def _run(self, display, window):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        try:
            d = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
        except OSError:
            self._error = "libXdamage.so.1 is missing (scripts/install-deps.sh --test installs libxdamage1)"
            self._ready.set()
            return
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        d.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        d.XDamageCreate.restype = ctypes.c_ulong
        d.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        d.XDamageSubtract.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
        dpy = x.XOpenDisplay(display.encode())
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not dpy or not d.XDamageQueryExtension(dpy, ctypes.byref(event_base), ctypes.byref(error_base)):
            self._error = "the X server has no DAMAGE extension"
            self._ready.set()
            return
        damage = d.XDamageCreate(dpy, window, self.REPORT_NON_EMPTY)
        d.XDamageSubtract(dpy, damage, 0, 0)
        x.XFlush(dpy)
        self._ready.set()
        event = (ctypes.c_long * 24)()
        fd = x.XConnectionNumber(dpy)
        while not self._stop:
            if not x.XPending(dpy):
                select.select([fd], [], [], 0.05)
                continue
            x.XNextEvent(dpy, event)
            if ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0] == event_base.value:  # DamageNotify
                self.frames += 1
                d.XDamageSubtract(dpy, damage, 0, 0)
                x.XFlush(dpy)
        x.XCloseDisplay(dpy)

    def close(self):
        self._stop = True
        self._thread.join(2)


def cpu_share(pid, session, window, seconds, during=None):
    """Share of one core used by `pid` and by the X server over `seconds` of wall time, and the
    frames a second the window showed meanwhile; `during` is called now and then (to press keys)."""
    counter = FrameCounter(session.display, window)
    try:
        c0, x0, f0, t0 = cpu_seconds(pid), cpu_seconds(session.xvfb.pid), counter.frames, time.monotonic()
        end = t0 + seconds
        while time.monotonic() < end:
            if during:
                during(time.monotonic() - t0)
            time.sleep(min(0.05, max(0.0, end - time.monotonic())))
        t = time.monotonic() - t0
        return ((cpu_seconds(pid) - c0) / t * 100, (cpu_seconds(session.xvfb.pid) - x0) / t * 100,
                (counter.frames - f0) / t)
    finally:
        counter.close()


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


def start_ups(session, argv, starts, env=None, cwd=X.PROJECT_ROOT, size=None):
    times = []
    for _ in range(starts):
        t, process, _, _ = first_frame(session, argv, env=env, cwd=cwd, size=size)
        times.append(t * 1000)
        end(process)
    return times


def click_at(session, window, x, y):
    return lambda: session.xdotool("mousemove", "--window", str(window), str(x), str(y), "click", "1")


def match_figures(session, process, window, args, start):
    """Play started by start(), then played with keys held: the game's CPU, the X server's, the
    frames a second, and the peak memory after it (MB); the game is ended."""
    start()
    press, release = holding_keys(session)
    time.sleep(0.5)
    match, match_x, fps = cpu_share(process.pid, session, window, args.seconds, press)
    release()
    hwm = status_kb(process.pid, "VmHWM")
    end(process)
    return match, match_x, fps, hwm / 1024


def measure_tamblix(args, figures, out):
    game = os.path.join(args.build, "tamblix")
    with X.Session() as session:
        times = start_ups(session, [game], args.starts, size=(640, 480))
        out("tamblix: start-up to the first frame, %d runs: median %.0f ms (first %.0f, min %.0f, max %.0f)"
            % (len(times), statistics.median(times), times[0], min(times), max(times)))
        figures.setdefault("start-up", []).append(statistics.median(times))

        cache = os.path.join(session.tmp, "music-cache")  # the recorded tunes, this run's own
        shutil.rmtree(cache, ignore_errors=True)
        music = {"SDL_AUDIODRIVER": "dummy", "XDG_CACHE_HOME": cache}
        for label, extra, title in (("silent", {}, "silent"),
                                    ("music cold", music, "music, cold cache (the tunes recorded as they first play)"),
                                    ("music", music, "music, warm cache (the tunes streamed from their recordings)")):
            env = dict(session.env)
            env.pop("SDL_AUDIODRIVER", None)
            env.update(extra)
            _, process, window, _ = first_frame(session, [game], env=env, size=(640, 480))
            time.sleep(1)  # let start-up settle
            menu, menu_x, _ = cpu_share(process.pid, session, window, args.seconds)
            match, match_x, fps, hwm = match_figures(session, process, window, args, click_at(session, window, 190, 60))  # item 0: one player
            out("tamblix, %s: menu %.2f %% (X %.2f %%); match %.2f %% (X %.2f %%) at %.0f frames/s; VmHWM %.1f MB"
                % (title, menu, menu_x, match, match_x, fps, hwm))
            figures.setdefault("menu " + label, []).append(menu)
            figures.setdefault("match " + label, []).append(match)
            figures.setdefault("match X " + label, []).append(match_x)
            figures.setdefault("fps " + label, []).append(fps)
            figures.setdefault("memory " + label, []).append(hwm)

        timer_bench = os.path.join(args.build, "tamblix-timer-bench")
        measure_timer(args, figures, out, session, timer_bench)
    if args.scaled:
        measure_scaled(args, figures, out, game)


def measure_scaled(args, figures, out, game):
    """A match, silent, in a window at scale 2 and in full screen on a 1920 x 1080 screen."""
    for label, argv, screen, size in (("2x", ["--scale", "2"], (1600, 1200), (1280, 960)),
                                      ("full screen", ["--fullscreen"], (1920, 1080), (1920, 1080))):
        with X.Session(*screen) as session:
            env = dict(session.env)
            env.pop("SDL_AUDIODRIVER", None)
            _, process, window, box = first_frame(session, [game, *argv], env=env, size=size)
            time.sleep(1)
            scale = 2  # in both: the largest that fits 1920 x 1080
            left, top = (size[0] - 640 * scale) // 2, (size[1] - 480 * scale) // 2
            start = click_at(session, window, left + 190 * scale, top + 60 * scale)
            match, match_x, fps, hwm = match_figures(session, process, window, args, start)
            out("tamblix, %s (%dx%d): match %.2f %% (X %.2f %%) at %.0f frames/s; VmHWM %.1f MB"
                % (label, size[0], size[1], match, match_x, fps, hwm))
            figures.setdefault("match " + label, []).append(match)
            figures.setdefault("match X " + label, []).append(match_x)
            figures.setdefault("fps " + label, []).append(fps)


def measure_timer(args, figures, out, session, timer_bench):
    if os.path.exists(timer_bench):
        done = subprocess.run([timer_bench, str(args.seconds)], cwd=X.PROJECT_ROOT, env=session.env,
                              capture_output=True, text=True, timeout=4 * args.seconds + 30)
        for line in (done.stdout + done.stderr).splitlines():
            out("  timer: " + line)
            found = re.search(r"^match +ticks \d+ +mean ([\d.]+) ms .* p1 ([\d.]+) .* p99 ([\d.]+) .*"
                              r"drift over [\d.]+ s: ([-+\d.]+) ms", line)
            if found:
                for key, value in zip(("timer mean", "timer p1", "timer p99", "timer drift"), found.groups()):
                    figures.setdefault(key, []).append(float(value))
    else:
        out("tamblix-timer-bench: not built (%s)" % timer_bench)

    pad_bench = os.path.join(args.build, "tamblix-pad-bench")
    if os.path.exists(pad_bench):
        env = dict(session.env)
        env.pop("SDL_AUDIODRIVER", None)  # silent, as the idle figure above
        done = subprocess.run([pad_bench, str(args.seconds)], cwd=X.PROJECT_ROOT, env=env,
                              capture_output=True, text=True, timeout=4 * args.seconds + 30)
        out("tamblix-pad-bench (the menu idle in the real window, without and with a virtual pad):")
        for line in (done.stdout + done.stderr).splitlines():
            out("  " + line)


def measure_slimevolley(args, figures, out):
    binary = shutil.which("slimevolley") or "/usr/games/slimevolley"
    if not os.path.exists(binary):
        out("slimevolley: not installed (scripts/install-deps.sh --test installs it), no comparison")
        return False
    with X.Session() as session:
        env = dict(session.env)
        env.pop("SDL_AUDIODRIVER", None)
        home = os.path.join(session.tmp, "home")  # its settings file goes here, not in the user's home
        os.makedirs(home)
        env["HOME"] = home
        argv = [binary]
        if shutil.which("unshare") and os.geteuid() == 0:
            argv = ["unshare", "-n", binary]  # no network: it is a network game too
        times = start_ups(session, argv, args.starts, env=env, cwd=home)
        out("slimevolley: start-up to the first frame, %d runs: median %.0f ms (first %.0f, min %.0f, max %.0f)"
            % (len(times), statistics.median(times), times[0], min(times), max(times)))
        figures.setdefault("start-up", []).append(statistics.median(times))
        _, process, window, _ = first_frame(session, argv, env=env, cwd=home)
        time.sleep(1)
        menu, menu_x, _ = cpu_share(process.pid, session, window, args.seconds)

        def start():
            session.xdotool("key", "--window", str(window), "Return")  # Play...
            time.sleep(0.3)
            session.xdotool("key", "--window", str(window), "Return")  # Start game: two local players

        play, play_x, fps, hwm = match_figures(session, process, window, args, start)
        out("slimevolley (%s): menu %.2f %% (X %.2f %%); play %.2f %% (X %.2f %%) at %.0f frames/s; VmHWM %.1f MB"
            % (" ".join(argv), menu, menu_x, play, play_x, fps, hwm))
        figures.setdefault("menu", []).append(menu)
        figures.setdefault("match", []).append(play)
        figures.setdefault("match X", []).append(play_x)
        figures.setdefault("fps", []).append(fps)
        figures.setdefault("memory", []).append(hwm)
    return True


def table(ours, theirs, runs):
    """The figures as a table: ours silent, ours with music, slimevolley's, and the ratios."""
    def med(d, key):
        values = d.get(key)
        return statistics.median(values) if values else None

    def cell(value, fmt):
        return "–" if value is None else fmt % value

    def ratio(a, b):
        return "–" if a is None or b is None or b == 0 else "%.2f" % (a / b)

    rows = []

    def row(name, fmt, silent, music, other):
        rows.append((name, cell(silent, fmt), cell(music, fmt), cell(other, fmt), ratio(silent, other),
                     ratio(music, other)))

    row("CPU idle on the menu, % of one core", "%.2f", med(ours, "menu silent"), med(ours, "menu music"),
        med(theirs, "menu"))
    row("CPU in a match with keys held, % of one core", "%.2f", med(ours, "match silent"), med(ours, "match music"),
        med(theirs, "match"))
    row("  the X server meanwhile, % of one core", "%.2f", med(ours, "match X silent"), med(ours, "match X music"),
        med(theirs, "match X"))
    row("  frames a second shown", "%.0f", med(ours, "fps silent"), med(ours, "fps music"), med(theirs, "fps"))
    per_frame = {}
    for key, d, suffix in (("silent", ours, " silent"), ("music", ours, " music"), ("other", theirs, "")):
        cpu, fps = med(d, "match" + suffix), med(d, "fps" + suffix)
        per_frame[key] = cpu * 10 / fps if cpu is not None and fps else None  # ms of CPU per frame
    row("  CPU per frame shown, ms", "%.3f", per_frame["silent"], per_frame["music"], per_frame["other"])
    row("peak memory (VmHWM), MB", "%.1f", med(ours, "memory silent"), med(ours, "memory music"),
        med(theirs, "memory"))
    row("start-up to the first frame, median of the runs' medians, ms", "%.0f", med(ours, "start-up"), None,
        med(theirs, "start-up"))
    lines = ["", "Medians of %d run%s (Tamblix silent | with music | slimevolley | ratio silent | ratio with music;"
             " with music: warm cache):" % (runs, "" if runs == 1 else "s")]
    width = max(len(r[0]) for r in rows)
    for r in rows:
        lines.append("  %-*s  %8s  %8s  %8s  %6s  %6s" % (width, *r))
    if ours.get("menu music cold"):
        lines.append("  With music on a cold cache (the first run on a machine, recording the tunes): menu %.2f %% of one"
                     " core, match %.2f %%, peak memory %.1f MB"
                     % tuple(med(ours, k) for k in ("menu music cold", "match music cold", "memory music cold")))
    for label in ("2x", "full screen"):
        if ours.get("match " + label):
            lines.append("  A match scaled, %s: %.2f %% of one core (X server %.2f %%) at %.0f frames/s"
                         % (label, med(ours, "match " + label), med(ours, "match X " + label),
                            med(ours, "fps " + label)))
    if ours.get("timer mean"):
        lines.append("  Timer1 in a match: mean %.4f ms, p1 %.3f ms, p99 %.3f ms, drift %+.3f ms (medians)"
                     % tuple(med(ours, k) for k in ("timer mean", "timer p1", "timer p99", "timer drift")))
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build", help="the build folder holding tamblix (default: build)")
    parser.add_argument("--seconds", type=int, default=8, help="length of each CPU and timer window (default 8)")
    parser.add_argument("--starts", type=int, default=10, help="start-ups to time in each run (default 10)")
    parser.add_argument("--runs", type=int, default=3, help="runs whose medians are shown (default 3)")
    parser.add_argument("--no-slimevolley", dest="slimevolley", action="store_false", help="skip the comparison")
    parser.add_argument("--no-scaled", dest="scaled", action="store_false",
                        help="skip the match at scale 2 and in full screen (for builds without them)")
    args = parser.parse_args()
    X.need_tools("Xvfb", "xdotool")

    def out(line):
        print(line, flush=True)

    load = os.getloadavg()
    out("machine: %s, %d cores, load average %.1f %.1f %.1f; %s"
        % (os.uname().machine, os.cpu_count(), *load,
           subprocess.run(["uname", "-r"], capture_output=True, text=True).stdout.strip()))
    ours, theirs = {}, {}
    for run in range(args.runs):
        out("-- run %d of %d" % (run + 1, args.runs))
        measure_tamblix(args, ours, out)
        if args.slimevolley:
            args.slimevolley = measure_slimevolley(args, theirs, out)
    for line in table(ours, theirs, args.runs):
        out(line)
    out("load average at the end: %.1f %.1f %.1f" % os.getloadavg())
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except X.Failed as failure:
        print("measure: %s" % failure, file=sys.stderr)
        sys.exit(1)

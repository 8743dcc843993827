#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Two tamblix-trace processes play an online match over 127.0.0.1 and agree tick for tick.

  tests/online/loopback_test.py build/tamblix-trace

Only the loopback address is ever sent to; every process has a time limit.
"""
import os
import random
import signal
import socket
import subprocess
import sys
import tempfile
import time

import sides

TRACE = sys.argv[1]
LIMIT = 60  # seconds for any one process


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run_pair(folder, host_script, guest_script):
    port = free_port()
    paths = {}
    for side, text in (("host", host_script), ("guest", guest_script)):
        paths[side] = os.path.join(folder, side + ".trace")
        with open(paths[side], "w") as f:
            f.write(text)
    commands = {}
    for side, where in (("host", ["--host", str(port)]), ("guest", ["--join", f"127.0.0.1:{port}"])):
        commands[side] = [TRACE] + where + ["--record", os.path.join(folder, side + ".replay"), paths[side]]
    return sides.play(folder, commands, LIMIT)


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        values = random.Random(3)
        randoms = "random " + " ".join(f"{values.random():.6f}" for _ in range(200))
        host = "\n".join([randoms, "click 1"] + sides.keys(1, 900, [65, 68, 87])) + "\n"
        # The guest's script is shorter than the match and uses the other key set: it holds no
        # key once it ends, and the host's end ends the match.
        guest = "\n".join(sides.keys(2, 600, [37, 39, 38, 65])) + "\n"
        results = run_pair(folder, host, guest)
        for side, (status, out, err) in results.items():
            if status != 0:
                fail(f"the {side} exited with {status}: {err}")
        host_lines = results["host"][1].splitlines()
        guest_lines = results["guest"][1].splitlines()
        for side, lines in (("host", host_lines), ("guest", guest_lines)):
            last = lines[-1].split()
            fields = dict(f.split("=") for f in last[1:])
            if last[0] != "net" or fields.get("ticks") != str(sum(
                    int(line.split()[1]) for line in host.splitlines() if line.startswith("tick "))):
                fail(f"the {side}'s last line is not the net line of the whole match: {lines[-1]}")
            for name in ("rollbacks", "max-depth", "stalls", "packets-sent", "bytes-sent", "packets-received",
                         "bytes-received", "rtt-p50", "rtt-p99"):
                if name not in fields:
                    fail(f"the {side}'s net line has no {name}: {lines[-1]}")
        if host_lines[:-1] != guest_lines[:-1]:
            fail("the two sides' transcripts differ")
        with open(os.path.join(folder, "host.replay")) as f:
            host_replay = f.read().splitlines()
        with open(os.path.join(folder, "guest.replay")) as f:
            guest_replay = f.read().splitlines()
        if host_replay[1:] != guest_replay[1:] or host_replay[0] == guest_replay[0]:
            fail("the replays differ other than in their header lines")
        again = subprocess.run([TRACE, os.path.join(folder, "host.replay")], capture_output=True, text=True,
                               timeout=LIMIT)
        if again.returncode != 0 or again.stdout.splitlines() != host_lines[:-1]:
            fail("the runner does not play the recorded replay tick for tick")
        print(f"ok: {len(host_lines) - 1} lines agree; {host_lines[-1]}")

        # A guest stopped by Ctrl+C leaves: the host hears so at once, and both keep the replay.
        port = free_port()
        commands = {
            "host": [TRACE, "--host", str(port), "--record", os.path.join(folder, "left-host.replay"),
                     os.path.join(folder, "host.trace")],
            "guest": [TRACE, "--join", f"127.0.0.1:{port}", os.path.join(folder, "guest.trace")],
        }
        started = time.monotonic()
        processes = {side: subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
                     for side, argv in commands.items()}
        time.sleep(2)
        processes["guest"].send_signal(signal.SIGINT)
        errors = {side: p.communicate(timeout=LIMIT)[1] for side, p in processes.items()}
        if processes["guest"].returncode != 6 or "you left the match" not in errors["guest"]:
            fail(f"the guest stopped by Ctrl+C: status {processes['guest'].returncode}, {errors['guest']}")
        if processes["host"].returncode != 6 or "the other player left" not in errors["host"]:
            fail(f"the host whose guest left: status {processes['host'].returncode}, {errors['host']}")
        if time.monotonic() - started > 4.5:
            fail("the host heard of its guest leaving only once its silence ran out")
        with open(os.path.join(folder, "left-host.replay")) as f:
            if "click 1" not in f.read():
                fail("the host of a match its guest left kept no replay")
        print("ok: a guest that leaves is heard to leave")

        # Scripts that cannot be played online are refused before anything is sent.
        for name, args, script, want in (
                ("no click", ["--host", "1"], "tick 5\n", "click 1"),
                ("random on the guest", ["--join", "127.0.0.1:1"], "random 0.5\ntick 1\n", "random"),
                ("a key of no player", ["--join", "127.0.0.1:1"], "keydown 27\ntick 1\n", "player's keys"),
                ("a port out of range", ["--host", "70000"], "", "not a port"),
        ):
            path = os.path.join(folder, "bad.trace")
            with open(path, "w") as f:
                f.write(script)
            r = subprocess.run([TRACE] + args + [path], capture_output=True, text=True, timeout=LIMIT)
            if r.returncode != 2 or want not in r.stderr:
                print(f"FAIL: {name}: status {r.returncode}, {r.stderr.strip()}")
                failures += 1
    if failures:
        sys.exit(1)
    print("ok: scripts that cannot be played online are refused")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Two tamblix-trace processes play an online match between two network namespaces of the test's
own, over a link with a round trip of 100 ms +- 20 ms (two VDE hubs joined by wirefilter) and 5 %
of the packets dropped on input each way (an nftables rule), and agree tick for tick.

  tests/online/netns_test.py build/tamblix-trace      (as root; skipped, status 77, otherwise)

Nothing leaves the two namespaces: their only interfaces are taps on the test's hubs. Every
process has a time limit, and everything the test made is removed at its end.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

import sides

TRACE = os.path.abspath(sys.argv[1])
SKIP = 77
LIMIT = 90
TICKS = 2000


def skip(reason):
    print("skipped: " + reason)
    sys.exit(SKIP)


def run(*args, ns=None, check=True):
    command = (["ip", "netns", "exec", ns] if ns else []) + list(args)
    return subprocess.run(command, check=check, capture_output=True, text=True, timeout=20)


def main():
    if os.geteuid() != 0:
        skip("needs root for network namespaces")
    for tool in ("ip", "nft", "vde_switch", "wirefilter", "vde_plug2tap"):
        if shutil.which(tool) is None:
            skip(f"{tool} is not installed (scripts/install-deps.sh --test)")
    tag = f"tbx{os.getpid()}"
    spaces = {"host": tag + "h", "guest": tag + "g"}
    addresses = {"host": "10.231.0.1", "guest": "10.231.0.2"}
    folder = tempfile.mkdtemp(prefix="tamblix-netns-")
    daemons = []
    made = []
    status = 1
    try:
        for side, ns in spaces.items():
            run("ip", "netns", "add", ns)
            made.append(ns)
        for side, ns in spaces.items():
            hub = os.path.join(folder, side + ".hub")
            daemons.append(subprocess.Popen(["vde_switch", "--hub", "-s", hub], stdin=subprocess.PIPE,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(0.5)
        # 50 ms +- 10 ms each way between the two hubs.
        daemons.append(subprocess.Popen(["wirefilter", "-v", os.path.join(folder, "host.hub") + ":" +
                                         os.path.join(folder, "guest.hub"), "-d", "50+10"], stdin=subprocess.PIPE,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        for side, ns in spaces.items():
            run("ip", "tuntap", "add", "dev", "tap0", "mode", "tap", ns=ns)
            daemons.append(subprocess.Popen(["ip", "netns", "exec", ns, "vde_plug2tap", "-s",
                                             os.path.join(folder, side + ".hub"), "tap0"],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            run("ip", "addr", "add", addresses[side] + "/24", "dev", "tap0", ns=ns)
            run("ip", "link", "set", "tap0", "up", ns=ns)
            run("ip", "link", "set", "lo", "up", ns=ns)
            run("nft", "add table inet lossy", ns=ns)
            run("nft", "add chain inet lossy input { type filter hook input priority 0 ; }", ns=ns)
            run("nft", "add rule inet lossy input udp dport 1-65535 numgen random mod 100 < 5 drop", ns=ns)
        time.sleep(1.0)

        values = random.Random(3)
        scripts = {
            "host": "\n".join(["random " + " ".join(f"{values.random():.6f}" for _ in range(300)), "click 1"] +
                              sides.keys(1, TICKS, [65, 68, 87])) + "\n",
            "guest": "\n".join(sides.keys(2, TICKS, [37, 39, 38])) + "\n",
        }
        commands = {}
        for side in ("host", "guest"):
            path = os.path.join(folder, side + ".trace")
            with open(path, "w") as f:
                f.write(scripts[side])
            where = ["--host", "40123"] if side == "host" else ["--join", addresses["host"] + ":40123"]
            commands[side] = (["ip", "netns", "exec", spaces[side], TRACE] + where +
                              ["--record", os.path.join(folder, side + ".replay"), path])
        lines = {}
        for side, (code, out, err) in sides.play(folder, commands, LIMIT).items():
            if code != 0:
                print(f"FAIL: the {side} exited with {code}: {err}")
                return 1
            lines[side] = out.splitlines()
        if lines["host"][:-1] != lines["guest"][:-1]:
            print("FAIL: the two sides' transcripts differ")
            return 1
        again = subprocess.run([TRACE, os.path.join(folder, "host.replay")], capture_output=True, text=True,
                               timeout=LIMIT)
        if again.stdout.splitlines() != lines["host"][:-1]:
            print("FAIL: the runner does not play the recorded replay tick for tick")
            return 1
        for side in ("host", "guest"):
            fields = dict(f.split("=") for f in lines[side][-1].split()[1:])
            rtt = int(fields["rtt-p50"])
            if fields["ticks"] != str(TICKS) or not 80 <= rtt <= 140:
                print(f"FAIL: the {side}'s net line: {lines[side][-1]}")
                return 1
            print(f"ok: {side}: {lines[side][-1]}")
        status = 0
    finally:
        for d in reversed(daemons):
            d.terminate()
            try:
                d.wait(timeout=5)
            except subprocess.TimeoutExpired:
                d.kill()
        for ns in made:
            subprocess.run(["ip", "netns", "delete", ns], capture_output=True, timeout=20)
        shutil.rmtree(folder, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())

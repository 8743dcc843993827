# SPDX-License-Identifier: GPL-2.0-or-later
"""What both online tests share: a side's script of random keys, and running the two sides of a
match at once, each with a time limit, their output in files (a pipe that fills while the other
side is waited for would stall the match)."""
import os
import random
import subprocess


def keys(seed, ticks, codes):
    """`tick` lines adding up to `ticks`, with presses and releases of `codes` between, seeded."""
    rng = random.Random(seed)
    lines, t, held = [], 0, set()
    while t < ticks:
        step = min(rng.randint(1, 30), ticks - t)
        lines.append(f"tick {step}")
        t += step
        code = rng.choice(codes)
        lines.append(("keyup " if code in held else "keydown ") + str(code))
        held ^= {code}
    return lines


def play(folder, commands, limit):
    """Runs {side: argv} side by side; returns {side: (status, stdout, stderr)}. A side that does
    not end within `limit` seconds is killed with the others, and that is an AssertionError."""
    processes, files = {}, {}
    for side, argv in commands.items():
        files[side] = (open(os.path.join(folder, side + ".out"), "w+"), open(os.path.join(folder, side + ".err"), "w+"))
        processes[side] = subprocess.Popen(argv, stdout=files[side][0], stderr=files[side][1], text=True)
    results = {}
    for side, process in processes.items():
        try:
            process.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            for p in processes.values():
                p.kill()
            raise AssertionError(f"the {side} did not end within {limit} s")
        out, err = files[side]
        out.seek(0)
        err.seek(0)
        results[side] = (process.returncode, out.read(), err.read())
        out.close()
        err.close()
    return results

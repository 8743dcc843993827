#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Prints the game's figures measured in a real window under Xvfb (it asserts nothing):
#   start-up to the first frame, idle CPU on the menu, CPU in a match with keys held, peak memory,
#   the evenness of Timer1 (tamblix-timer-bench), and the same of Debian's slimevolley if installed.
# Needs the build (build/tamblix, build/tamblix-timer-bench) and scripts/install-deps.sh --test.
#   bench/measure.sh                      3 runs of 8 s windows and 10 start-ups each, medians shown
#   bench/measure.sh --seconds 5 --no-slimevolley --build build-other
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 bench/window/measure.py "$@"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the game, the runner and every test with AddressSanitizer and UndefinedBehaviorSanitizer
# (TAMBLIX_SANITIZE) in build-asan, runs the tests there, then the window tests (label e2e: the
# real game in an Xvfb of their own) with LeakSanitizer looking at every exit of the game, then a
# whole scripted run through the runner under LeakSanitizer.
#   scripts/sanitize.sh              build-asan
#   TAMBLIX_ASAN_DIR=dir scripts/sanitize.sh
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${TAMBLIX_ASAN_DIR:-build-asan}
jobs=$(nproc)

echo "== sanitizers: building in $dir"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMBLIX_SANITIZE=ON -DTAMBLIX_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$jobs"

# A sanitizer report is always an error; leaks are looked for at every exit.
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The checks that only read the sources (label source) ran in the plain build already.
echo "== sanitizers: tests"
ctest --test-dir "$dir" --output-on-failure -j"$jobs" -LE 'e2e|source'

# The window tests end the game by its exit item, its close box and its error report, each exit
# checked for leaks (a leak makes the exit status or stderr differ from what the test expects).
# scripts/lsan.supp holds the one leak that is not the game's: libdbus's, inside SDL_Init.
echo "== sanitizers: window tests under LeakSanitizer"
LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0" \
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" -L e2e

echo "== sanitizers: leak check of a whole run (start-up, a match to its winner dialog, the about box, exit)"
log="$dir/whole_run.stderr"
if ! "$dir/tamblix-trace" tests/soak/whole_run.trace >/dev/null 2>"$log" || [[ -s "$log" ]]; then
  cat "$log" >&2
  echo "sanitizers: the whole run failed or reported on stderr (see above)" >&2
  exit 1
fi
echo "sanitizers: no report, no leak"

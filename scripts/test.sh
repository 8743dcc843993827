#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what is missing, checks the seams between the folders (scripts/check-seams.sh) and the
# house style (scripts/check-format.sh), builds everything and runs every test: first the normal
# build and its tests (so a plain failure shows early), then the static analysis of the program's
# folders (scripts/check-analysis.sh: clang-tidy and cppcheck), then the same tests under AddressSanitizer
# and UndefinedBehaviorSanitizer with a leak check (scripts/sanitize.sh), then a short run of each
# fuzzer (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
scripts/check-seams.sh
scripts/check-format.sh
echo "== packages, seams and format: $SECONDS s"
jobs=$(nproc)
started=$SECONDS
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMBLIX_TESTS=ON -DTAMBLIX_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
echo "== normal build and tests: $((SECONDS - started)) s"
phase=$SECONDS
scripts/check-analysis.sh build
echo "== static analysis: $((SECONDS - phase)) s"
phase=$SECONDS
scripts/sanitize.sh
echo "== sanitizers: $((SECONDS - phase)) s"
phase=$SECONDS
scripts/fuzz.sh 60
echo "== fuzzing: $((SECONDS - phase)) s; everything: $((SECONDS - started)) s"

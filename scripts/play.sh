#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what is missing, builds the game and starts it from the project root.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMBLIX_TESTS=OFF -DTAMBLIX_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target tamblix
exec build/tamblix

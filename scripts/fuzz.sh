#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the libFuzzer targets with clang in build-fuzz and runs each for a while, side by side;
# fails when any finds a crash, a sanitizer report or a broken rule.
#   scripts/fuzz.sh            60 seconds per target (what CI runs)
#   scripts/fuzz.sh 1200       the long run: 20 minutes per target
#   TAMBLIX_FUZZ_DIR=dir scripts/fuzz.sh
# Inputs found to cover something new stay in build-fuzz/corpus/ for the next run; a crashing
# input is written as build-fuzz/crash-<target>-<hash>, to be replayed with
#   build-fuzz/fuzz-<target> build-fuzz/crash-<target>-<hash>
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
dir=${TAMBLIX_FUZZ_DIR:-build-fuzz}
jobs=$(nproc)

echo "== fuzzing: building in $dir with clang"
cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAMBLIX_FUZZ=ON \
      -DTAMBLIX_BENCH=OFF -DTAMBLIX_DATAGEN=OFF >/dev/null
targets=(script picture bmp jpeg midi player-files packet tune-recording)
cmake --build "$dir" -j"$jobs" --target "${targets[@]/#/fuzz-}"

# Working corpora, seeded from small inputs of our own, the runner's transcripts and a few of the
# shipped data files.
mkdir -p "${targets[@]/#/$dir/corpus/}"
cp tests/fuzz/corpus/script/* "$dir/corpus/script/"
cp tests/scripts/*.trace tests/soak/whole_run.trace "$dir/corpus/script/" 2>/dev/null || true
cp tests/fuzz/corpus/picture/* Data/Net.bmp Data/Ewin.jpg Data/Nwin.jpg "$dir/corpus/picture/"
cp tests/fuzz/corpus/picture/*.bmp Data/Net.bmp Data/bomb0000M.bmp "$dir/corpus/bmp/"
cp tests/fuzz/corpus/picture/*.jpg Data/Ewin.jpg Data/Nwin.jpg "$dir/corpus/jpeg/"
cp tests/fuzz/corpus/midi/* Data/Menu.mid Data/Game.mid "$dir/corpus/midi/"
cp tests/fuzz/corpus/player-files/* "$dir/corpus/player-files/"
cp tests/fuzz/corpus/packet/* "$dir/corpus/packet/"
cp tests/fuzz/corpus/tune-recording/* "$dir/corpus/tune-recording/"

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run() {
  local name=$1 max_len=$2
  "$dir/fuzz-$name" "$dir/corpus/$name" -dict="tests/fuzz/$name.dict" -max_total_time="$seconds" \
    -max_len="$max_len" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/crash-$name-" >"$dir/fuzz-$name.log" 2>&1
}

echo "== fuzzing: ${targets[*]/#/fuzz-}, ${seconds} s each, side by side"
declare -A max_len=([script]=4096 [picture]=16384 [bmp]=16384 [jpeg]=16384 [midi]=16384 [player-files]=8192 [packet]=1400 [tune-recording]=65536)
declare -A pid
for target in "${targets[@]}"; do
  run "$target" "${max_len[$target]}" &
  pid[$target]=$!
done
status=0
for target in "${targets[@]}"; do
  if wait "${pid[$target]}"; then
    echo "fuzz-$target: $(grep -E '^stat::number_of_executed_units' "$dir/fuzz-$target.log" | awk '{print $2}') inputs, no finding"
  else
    status=1
    echo "fuzz-$target: FINDING (log $dir/fuzz-$target.log)" >&2
    grep -E -A25 'ERROR|==[0-9]+==|deadly signal|fuzz-'"$target"':|runtime error' "$dir/fuzz-$target.log" | head -60 >&2 || true
    ls "$dir"/crash-"$target"-* 2>/dev/null >&2 || true
  fi
done
exit $status

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# scripts/check-seams.sh against includes (and a test of _WIN32) planted in a scratch copy of its
# rules: each crossing is reported with its rule and fails the check, and the same files with their
# includes where they belong pass.
#   tests/seams/planted_test.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# file | include | the rule's words the report must name
cases=(
  'ui/Planted.cpp|"platform/music/TuneCache.h"|never a backend or the runner'
  'platform/music/Planted.cpp|<SDL.h>|only platform/sdl/ talks to SDL and X11'
  'platform/music/Other.cpp|"platform/sdl/SdlMusic.h"|the music needs no window'
  'platform/text/Planted.cpp|"platform/music/TuneSynth.h"|the captions are shared by both backends'
  'platform/sdl/Planted.cpp|<ft2build.h>|only platform/text/ talks to FreeType and fontconfig'
  'platform/headless/Planted.cpp|"platform/music/TuneSynth.h"|plays no music'
  'runner/Planted.cpp|"platform/music/TuneSynth.h"|the runner is headless and silent'
)

failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r file include rule <<<"$row"
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree/scripts" "$scratch/tree/$(dirname "$file")"
  cp "$root/scripts/check-seams.sh" "$scratch/tree/scripts/"
  printf '#include "platform/Text.h"\n#include %s\n' "$include" >"$scratch/tree/$file"
  git -C "$scratch/tree" init -q
  if out=$(bash "$scratch/tree/scripts/check-seams.sh" 2>&1); then
    echo "FAIL: $file including $include passed the check"
    failed=1
  elif [[ $out != *"$file:2: includes ${include:1:-1}: "*"$rule"* ]]; then
    echo "FAIL: $file including $include: expected the rule \"$rule\", got:"
    echo "$out"
    failed=1
  fi
  # The same file with only the platform's interface passes.
  printf '#include "platform/Text.h"\n' >"$scratch/tree/$file"
  if ! out=$(bash "$scratch/tree/scripts/check-seams.sh" 2>&1); then
    echo "FAIL: $file with the interface alone failed: $out"
    failed=1
  fi
done
# A test of Windows outside the platform fails the check; the same inside the platform passes.
for file in app/Planted.cpp platform/core/Planted.cpp; do
  rm -rf "$scratch/tree"
  mkdir -p "$scratch/tree/scripts" "$scratch/tree/$(dirname "$file")"
  cp "$root/scripts/check-seams.sh" "$scratch/tree/scripts/"
  printf '#include "platform/Text.h"\n#ifdef _WIN32\n#endif\n' >"$scratch/tree/$file"
  git -C "$scratch/tree" init -q
  if out=$(bash "$scratch/tree/scripts/check-seams.sh" 2>&1); then
    [[ $file == platform/* ]] && continue
    echo "FAIL: $file testing _WIN32 passed the check"
  elif [[ $file == platform/* ]]; then
    echo "FAIL: $file testing _WIN32 inside the platform failed: $out"
  elif [[ $out == *"$file:2: tests _WIN32: "*"a platform interface"* ]]; then
    continue
  else
    echo "FAIL: $file testing _WIN32: expected its line and the rule, got:"
    echo "$out"
  fi
  failed=1
done

((failed == 0)) && echo "seams: every planted crossing found"
exit "$failed"

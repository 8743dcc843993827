#!/usr/bin/env bash
# Checks the tracked C++ sources against .clang-format (the style of HACKING.md): lists every
# place that differs and exits 1 when there is one. With --apply it rewrites the files instead.
#   scripts/check-format.sh            check (clang-format --dry-run -Werror)
#   scripts/check-format.sh --apply    format every tracked C++ file in place
#   CLANG_FORMAT=clang-format-14 scripts/check-format.sh
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null; then
  echo "check-format: $format not found (scripts/install-deps.sh --test installs clang-format)" >&2
  exit 1
fi
# ui/GameIcon.inc is written by the data generator, not by hand.
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if [[ ${1:-} == --apply ]]; then
  "$format" -i --style=file "${files[@]}"
  echo "format: ${#files[@]} files formatted"
  exit 0
fi
if ! "$format" --dry-run -Werror --style=file "${files[@]}"; then
  echo "format: the files above differ from .clang-format (scripts/check-format.sh --apply formats them)" >&2
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"

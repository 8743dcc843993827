#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks the tracked C++ sources against .clang-format (the style of HACKING.md): lists every
# place that differs and exits 1 when there is one. With --apply it rewrites the files instead.
# It also checks the shell scripts (shellcheck) and the Python files (pyflakes) of scripts/,
# tests/ and bench/; what they find is mended by hand, or disabled on its line with the reason.
# And that every source carries the licence's SPDX line at its top.
#   scripts/check-format.sh            check (clang-format --dry-run -Werror, shellcheck, pyflakes)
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
status=0
if ! "$format" --dry-run -Werror --style=file "${files[@]}"; then
  echo "format: the files above differ from .clang-format (scripts/check-format.sh --apply formats them)" >&2
  status=1
fi
for tool in shellcheck pyflakes3; do
  if ! command -v "$tool" >/dev/null; then
    echo "check-format: $tool not found (scripts/install-deps.sh --test installs it)" >&2
    exit 1
  fi
done
mapfile -t shells < <(git ls-files -- 'scripts/*.sh' 'tests/*.sh' 'bench/*.sh')
mapfile -t pythons < <(git ls-files -- 'scripts/*.py' 'tests/*.py' 'bench/*.py')
if ! shellcheck -x "${shells[@]}"; then
  echo "format: shellcheck finds the above in the shell scripts" >&2
  status=1
fi
if ((${#pythons[@]})) && ! pyflakes3 "${pythons[@]}"; then
  echo "format: pyflakes finds the above in the Python files" >&2
  status=1
fi
# Every source says its licence in its first lines (after a #! line), as LICENSE gives it.
mapfile -t sources < <(git ls-files -- '*.cpp' '*.h' '*.inc' '*.py' '*.sh' '*.cmake' 'CMakeLists.txt' '*/CMakeLists.txt' .ci/run |
  grep -v '^ui/GameIcon.inc$')
for source in "${sources[@]}"; do
  if [[ -f $source ]] && ! head -n 3 "$source" | grep -q 'SPDX-License-Identifier: GPL-2.0-or-later'; then
    echo "$source: no 'SPDX-License-Identifier: GPL-2.0-or-later' line at its top" >&2
    status=1
  fi
done
((status == 0)) || exit 1
echo "format: ${#files[@]} files as .clang-format says; ${#shells[@]} shell scripts and ${#pythons[@]} Python files clean"

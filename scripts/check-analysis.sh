#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The static analysis of the program's folders (app/, game/, ui/, platform/, runner/, net/):
# clang-tidy with the checks of .clang-tidy (functions of 80 lines at most among them), cppcheck,
# and files of 600 lines at most. Every finding is fixed or suppressed on its line
# with the reason (NOLINT(check): why; cppcheck-suppress id ; why), so any finding listed here is
# new: the check prints each once and exits 1. game/ is also built with -Wconversion
# -Wdouble-promotion -Werror (game/CMakeLists.txt), which the build itself enforces.
#   scripts/check-analysis.sh [BUILD-FOLDER]   the build's compile_commands.json (default build/)
#   CLANG_TIDY=clang-tidy-14 JOBS=2 scripts/check-analysis.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tidy=${CLANG_TIDY:-clang-tidy}
jobs=${JOBS:-$(nproc)}
for tool in "$tidy" cppcheck; do
  if ! command -v "$tool" >/dev/null; then
    echo "check-analysis: $tool not found (scripts/install-deps.sh --test installs it)" >&2
    exit 1
  fi
done
if [[ ! -f $build/compile_commands.json ]]; then
  echo "check-analysis: $build/compile_commands.json not found: configure the build first (cmake -S . -B $build)" >&2
  exit 1
fi
started=$SECONDS
# The program's sources this build compiles (the Windows sides are not in a Linux build), as the
# compile database lists them.
mapfile -t sources < <(python3 -c '
import json, os, re, sys
root = os.getcwd() + "/"
files = {os.path.normpath(os.path.join(e["directory"], e["file"])) for e in json.load(open(sys.argv[1]))}
for f in sorted(files):
    if f.startswith(root) and re.match(r"(app|game|ui|platform|runner|net)/", f[len(root):]):
        print(f[len(root):])
' "$build/compile_commands.json")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# clang-tidy, a few files to a process; a header's finding is reported by every file that
# includes it, so the findings are listed once each.
printf '%s\n' "${sources[@]}" |
  xargs -P "$jobs" -n 4 "$tidy" -p "$build" --quiet >"$scratch/tidy" 2>"$scratch/tidy.err" || true
grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ' "$scratch/tidy" | sed "s|^$PWD/||" | sort -u >"$scratch/found" || true
if grep -qE '^Error while processing' "$scratch/tidy.err"; then
  grep -E '^Error while processing' "$scratch/tidy.err" | sed "s|$PWD/||" >>"$scratch/found"
fi

# cppcheck: faults, performance and portability, not style.
cppcheck --enable=warning,performance,portability --inline-suppr --std=c++20 --language=c++ -j "$jobs" -q -I . \
  --suppress=missingIncludeSystem --template='{file}:{line}:{column}: {severity}: {message} [{id}]' \
  app game ui platform runner net 2>>"$scratch/found" || true

# No file of the program's folders over 600 lines, unless its opening comment says why it is
# longer than 600 lines.
for file in $(git ls-files -- 'app/*' 'game/*' 'ui/*' 'platform/*' 'runner/*' 'net/*' | grep -E '\.(cpp|h)$'); do
  lines=$(wc -l <"$file")
  if ((lines > 600)) && ! head -n 20 "$file" | grep -q 'onger than 600 lines'; then
    echo "$file: $lines lines, more than 600: split it, or say in its opening comment why it is longer" >>"$scratch/found"
  fi
done

if [[ -s $scratch/found ]]; then
  cat "$scratch/found" >&2
  echo "analysis: $(wc -l <"$scratch/found") findings above: fix each, or suppress it on its line with the reason" >&2
  exit 1
fi
echo "analysis: ${#sources[@]} files, clang-tidy and cppcheck find nothing ($((SECONDS - started)) s)"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks the seams between the folders by their #include lines (the build checks the links) and
# where Windows is tested:
#  - among the program's folders (app/, game/, ui/, platform/, runner/) SDL and X11 are included only
#    in platform/sdl/, FreeType and fontconfig only in platform/text/, FluidSynth only in
#    platform/music/; tests/, bench/ and tools/ may use them to drive the real window, to make
#    fixtures or to write Data/;
#  - game/ and the game's tests (tests/game/) include only game/ and the platform's interface
#    headers (platform/*.h), never ui/, a backend, the runner or online play (net/);
#  - ui/ includes no backend, not the runner and not online play: it reaches the platform through its interface;
#  - net/ (online play) includes only net/, game/ and the platform's interface;
#  - platform/ includes nothing of game/, ui/ or runner/, and its interface and core (with the
#    systems' sides, platform/posix/ and platform/windows/) include no backend; the headless
#    backend includes nothing of the SDL one nor of the music; the music and the text include only
#    the platform's interface, their own folder and the file calls of every system
#    (platform/core/FileCalls.h);
#  - the runner includes no SDL backend and no music, the game (app/) neither the runner nor the
#    tools (only the runner's script language, runner/Script.h, which its replays are written in),
#    and the data generator (tools/) only the layout table (ui/Layout.h) of the program;
#  - `_WIN32` appears only in platform/: what differs between the systems is a platform interface
#    (platform/*.h) with a side for each (platform/posix/, platform/windows/), never an #ifdef in
#    the rest of the program.
# Prints each offending line as file:line: the include (or the test), and why; exits 1 when there is one.
#   scripts/check-seams.sh
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
# Every C++ file git knows or would add (so a new file is checked before it is committed).
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.inc' | sort -u)

# file:line:target of every #include in the given files.
includes() {
  awk 'match($0, /^[ \t]*#[ \t]*include[ \t]*[<"][^>"]*[>"]/) {
         target = substr($0, RSTART, RLENGTH); sub(/^[^<"]*[<"]/, "", target); sub(/[>"]$/, "", target)
         print FILENAME ":" FNR ":" target
       }' "$@"
}

# Reports the includes of files under `scope` (a regex on the path) whose target matches
# `forbidden` (a regex) and not `excepted`, unless the file matches `allowed`.
forbid() {
  local scope=$1 allowed=$2 forbidden=$3 reason=$4 excepted=${5:-}
  local file line target
  local chosen=()
  for file in "${files[@]}"; do
    [[ -f $file && $file =~ $scope ]] || continue
    [[ -n $allowed && $file =~ $allowed ]] && continue
    chosen+=("$file")
  done
  ((${#chosen[@]})) || return 0
  while IFS=: read -r file line target; do
    if [[ $target =~ $forbidden && ! ( -n $excepted && $target =~ $excepted ) ]]; then
      echo "$file:$line: includes $target: $reason" >&2
      status=1
    fi
  done < <(includes "${chosen[@]}")
}

program='^(app|game|ui|platform|runner|net)/'
forbid "$program" '^platform/sdl/' '^(SDL[^/]*\.h|SDL2/|X11/)' "only platform/sdl/ talks to SDL and X11"
forbid "$program" '^platform/text/' '^(fontconfig/|ft2build\.h|freetype/)' \
  "only platform/text/ talks to FreeType and fontconfig"
forbid "$program" '^platform/music/' '^fluidsynth' "only platform/music/ talks to FluidSynth"

backends='platform/(sdl|headless|core|music|text)/'
forbid '^(game|tests/game)/' '' "^(ui|runner|app|tools|net|$backends)" \
  "the match reaches the screen through game::Host and uses only the platform's interface"
forbid '^ui/' '' "^(runner|app|net|$backends)" \
  "the screens use the platform's interface, never a backend or the runner"
forbid '^platform/' '' '^(game|ui|runner|app|net)/' "the platform knows nothing of the game"
forbid '^net/' '' "^(ui|runner|app|tools|platform/(sdl|headless|core|music|text)/)" \
  "online play knows the match as a state to save, restore and tick (game/) and the platform's interface, nothing more"
forbid '^platform/([^/]*|(core|posix|windows)/[^/]*)$' '' '^platform/(sdl|headless|music|text)/' \
  "the platform's interface and core (with each system's side of it) are shared by both backends and include neither"
forbid '^platform/headless/' '' '^platform/(sdl|music)/' "the headless backend stands apart from the SDL one and plays no music"
# Both may use the file calls of every system (platform/core/FileCalls.h).
forbid '^platform/music/' '' '^platform/(sdl|headless|core|text)/' \
  "the music needs no window: it uses the platform's interface and its own folder" '^platform/core/FileCalls\.h$'
forbid '^platform/text/' '' '^platform/(sdl|headless|core|music)/' \
  "the captions are shared by both backends: they use the platform's interface and their own folder" \
  '^platform/core/FileCalls\.h$'

forbid '^runner/' '' '^(app|platform/(sdl|music))/' "the runner is headless and silent"
forbid '^app/' '' '^(runner|tools)/' "the game does not carry the runner or the tools (only its script language, for replays)" \
  '^runner/Script\.h$'
forbid '^tools/' '' '^(app|game|ui|runner|platform)/' \
  "the data generator shares the layout table (ui/Layout.h) and nothing else of the program" '^ui/Layout\.h$'

# Windows is a side of the platform, never a condition in the program.
for file in "${files[@]}"; do
  [[ -f $file && ! $file =~ ^platform/ ]] || continue
  while IFS=: read -r line _; do
    echo "$file:$line: tests _WIN32: what differs on Windows is a platform interface with a side for each system" >&2
    status=1
  done < <(grep -n '_WIN32' "$file" || true)
done

if ((status == 0)); then
  echo "seams: ${#files[@]} files, every include where it belongs"
fi
exit "$status"

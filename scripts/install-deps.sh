#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian packages Tamblix needs that are not there yet. Safe to run again.
#   scripts/install-deps.sh          what building, playing and packaging need (the package's
#                                    dependencies are found by dpkg-shlibdeps and file)
#   scripts/install-deps.sh --test   also what the tests, benchmarks and window tests need
#   scripts/install-deps.sh --fresh  only what scripts/fresh-debian.sh and the window check of .ci/run
#                                    need on the machine itself (the rest is installed in the fresh system)
#   scripts/install-deps.sh --windows  what scripts/build-windows.sh needs to cross-build for Windows,
#                                    package it and check it under Wine
set -euo pipefail

if [[ "${1:-}" == "--fresh" ]]; then
  packages=(debootstrap git xvfb xauth xdotool python3 libx11-6)
elif [[ "${1:-}" == "--windows" ]]; then
  # dpkg-dev: dpkg-source unpacks the libraries' Debian sources; gettext: the catalogues; the Liberation
  # font goes beside the program; wine64, xvfb, xdotool, python3: the checks; nsis, zip: the packages.
  packages=(
    g++-mingw-w64-x86-64-posix cmake make pkg-config dpkg-dev xz-utils ca-certificates gettext
    fonts-liberation2 nsis zip wine64 xvfb xauth xdotool libx11-6 python3
  )
else
  packages=(
    g++ make cmake pkg-config dpkg-dev file
    libsdl2-dev libsdl2-image-dev libfreetype-dev libfluidsynth-dev libfontconfig-dev
    libjpeg62-turbo-dev libpng-dev libmpg123-dev libtwolame-dev
    fonts-liberation2 timgm6mb-soundfont
    libcairo2-dev
    gettext
  )
fi
if [[ "${1:-}" == "--test" ]]; then
  # xfonts-base: the core X fonts that SDL's own message box asks the tests' X server for; git: the
  # seam check lists the sources through it; clang-format, shellcheck, pyflakes3:
  # scripts/check-format.sh; clang-tidy, cppcheck: scripts/check-analysis.sh; desktop-file-utils,
  # appstream: the validators of the desktop entry and the metainfo; lintian: Debian's checker of the
  # package.
  packages+=(
    git clang-format shellcheck pyflakes3 clang-tidy cppcheck
    desktop-file-utils appstream lintian libgtest-dev libbenchmark-dev
    xvfb xauth xfonts-base xdotool x11-utils imagemagick python3 clang libclang-rt-14-dev valgrind
    slimevolley libxdamage1  # bench/measure.sh: the peer game measured beside this one, and its frame counter
    iproute2 nftables vde2   # tests/online/netns_test.py: two namespaces, a lossy input rule, a delaying link
    openbox                  # tests/e2e/scale_test.py: a window manager's frame around the window
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps: these packages are missing: ${missing[*]}" >&2
    echo "install-deps: run this as root (a minimal Debian has no sudo): scripts/install-deps.sh $*" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"

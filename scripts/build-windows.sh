#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the game for 64-bit Windows on this Debian machine, with Debian's mingw-w64 compilers:
#   scripts/build-windows.sh             build-windows/tamblix.exe and build-windows/tamblix-trace.exe
#   scripts/build-windows.sh --package   also the zip and the installer (the target `package`)
#   scripts/build-windows.sh --check     all that, then proven under Wine (tests/windows/check.py)
#   scripts/build-windows.sh --deps      only the libraries, into the cache
#
# The libraries the game links (zlib, libpng, libjpeg-turbo, FreeType, SDL2) are built from Debian's
# own source packages: `apt-get source` of the exact versions below, from a source list of this
# script's own (deb-src lines for the Debian mirrors this machine's apt already uses; the system's
# apt configuration is not touched). Each .dsc must have the SHA-256 written here, and dpkg-source
# checks every tarball against the .dsc, so nothing else gets in. Nothing is fetched from anywhere
# else, and no binary but Debian's compilers takes part.
#
# They are built once per machine, into /var/cache/tamblix-windows-deps/<key> (or
# $TAMBLIX_WINDOWS_CACHE; ~/.cache/tamblix-windows-deps for a user who cannot write there), keyed by
# those hashes, the compiler's version and this script's recipe; a second run builds only the game.
# Delete the folder to rebuild them. TAMBLIX_WINDOWS_BUILD puts the game's build elsewhere.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
suite=bookworm
triplet=x86_64-w64-mingw32
build=${TAMBLIX_WINDOWS_BUILD:-$project/build-windows}
jobs=$(nproc)
if ((jobs > 6)); then jobs=6; fi

mode=game
case ${1:-} in
  "") ;;
  --package) mode=package ;;
  --check) mode=check ;;
  --deps) mode=deps ;;
  *)
    echo "usage: scripts/build-windows.sh [--package | --check | --deps]" >&2
    exit 2
    ;;
esac

# Source package, version, SHA-256 of its .dsc.
packages=(
  "zlib 1:1.2.13.dfsg-1+deb12u1 6c230384154d40549de3514d9eb4456def3dc65e9fe24ff07449f5fa72ac1907"
  "libpng1.6 1.6.39-2+deb12u6 efd9099f7f74c7bcd4f1540a97be3ce1cb9bc4ff97dfc2062ea66117b17ce686"
  "libjpeg-turbo 1:2.1.5-2 d718ead0dfbcbc8523665c02a7f7152e31039ded641d022868722623bb3b486d"
  "freetype 2.12.1+dfsg-5+deb12u4 eead829b4bc79107e8e79c4da006110dffe264f9d48b3ba02f76cf7e84b64389"
  "libsdl2 2.26.5+dfsg-1 95b9a18130d98164e7856eca8ac1a2eb65d822ac4872ef8862ceed2cb1662136"
)
# Raised when the way the libraries are built below changes, so that the cache is remade.
recipe=1

if ! command -v $triplet-g++-posix >/dev/null || ! command -v dpkg-source >/dev/null || ! command -v cmake >/dev/null; then
  "$project/scripts/install-deps.sh" --windows
fi

compiler=$($triplet-g++-posix -dumpfullversion)
key=$(printf '%s\n' "${packages[@]}" "$compiler" "$recipe" | sha256sum | cut -c1-16)
cache=${TAMBLIX_WINDOWS_CACHE:-/var/cache/tamblix-windows-deps}
if [[ -z ${TAMBLIX_WINDOWS_CACHE:-} ]] && ! { mkdir -p "$cache" && [[ -w $cache ]]; } 2>/dev/null; then
  cache=${XDG_CACHE_HOME:-$HOME/.cache}/tamblix-windows-deps
fi
mkdir -p "$cache"
prefix=$cache/$key

# --- The libraries, once.
build_libraries() {
  local work=$1 sources
  sources=$work/apt
  mkdir -p "$sources/lists/partial" "$sources/cache/archives/partial" "$work/src"
  # deb-src lines for the Debian mirrors of this machine's apt lists that serve the suite.
  # shellcheck disable=SC2016  # apt-get's own format fields, not the shell's
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' |
    awk -v s="$suite" '$3 == "main" && ($2 == s || index($2, s "-") == 1) { print "deb-src", $1, $2, "main" }' |
    sort -u >"$sources/sources.list"
  if [[ ! -s $sources/sources.list ]]; then
    echo "build-windows: no apt source of this machine serves Debian $suite main" >&2
    return 1
  fi
  local apt=(-o "Dir::Etc::SourceList=$sources/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$sources/lists" -o "Dir::Cache=$sources/cache" -o APT::Sandbox::User=root)
  apt-get "${apt[@]}" -qq update
  local line name version sum wanted=()
  for line in "${packages[@]}"; do
    read -r name version sum <<<"$line"
    wanted+=("$name=$version")
  done
  (cd "$work/src" && apt-get "${apt[@]}" -qq --download-only source "${wanted[@]}") >/dev/null
  for line in "${packages[@]}"; do
    read -r name version sum <<<"$line"
    local dsc=$work/src/${name}_${version#*:}.dsc
    if [[ $(sha256sum "$dsc" | cut -d' ' -f1) != "$sum" ]]; then
      echo "build-windows: $dsc does not have the SHA-256 this script lists ($sum)" >&2
      return 1
    fi
    # dpkg-source checks each tarball against the checksums of the .dsc (the signature is the mirror's
    # Release file's, which apt checked).
    (cd "$work/src" && dpkg-source --no-check -x "$dsc" "$name" >/dev/null)
  done

  local out=$work/prefix
  local cross=(-DCMAKE_TOOLCHAIN_FILE="$project/cmake/mingw-w64-x86_64.cmake"
    -DTAMBLIX_WINDOWS_PREFIX="$out" -DCMAKE_INSTALL_PREFIX="$out" -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -Wno-dev)
  mkdir -p "$out/include" "$out/lib/pkgconfig" "$out/licenses"
  cmake_library() {
    local name=$1
    shift
    # shellcheck disable=SC2015  # the block after || is the failure of any step of the chain
    cmake -S "$work/src/$name" -B "$work/build/$name" "${cross[@]}" "$@" >"$work/$name.log" 2>&1 &&
      cmake --build "$work/build/$name" -j"$jobs" >>"$work/$name.log" 2>&1 &&
      cmake --install "$work/build/$name" >>"$work/$name.log" 2>&1 ||
      {
        tail -30 "$work/$name.log" >&2
        echo "build-windows: $name failed to build (the end of its log above)" >&2
        return 1
      }
  }
  echo "build-windows: zlib"
  # Debian's zlib source has no Windows makefile: its library is these files, compiled as they stand.
  (
    cd "$work/src/zlib" &&
      for file in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
        uncompr zutil; do
        $triplet-gcc-posix -O2 -D_LARGEFILE64_SOURCE=1 -c $file.c -o $file.o || exit 1
      done && $triplet-ar rcs libz.a ./*.o
  ) >"$work/zlib.log" 2>&1 || {
    tail -30 "$work/zlib.log" >&2
    return 1
  }
  cp "$work/src/zlib/zlib.h" "$work/src/zlib/zconf.h" "$out/include/"
  cp "$work/src/zlib/libz.a" "$out/lib/"
  # shellcheck disable=SC2016  # ${prefix} is pkg-config's variable, written as it stands
  printf '%s\n' "prefix=$out" 'Name: zlib' 'Description: zlib compression library' 'Version: 1.2.13' \
    'Libs: -L${prefix}/lib -lz' 'Cflags: -I${prefix}/include' >"$out/lib/pkgconfig/zlib.pc"
  cp "$work/src/zlib/debian/copyright" "$out/licenses/zlib.txt"
  echo "build-windows: libpng"
  cmake_library libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$out/lib/libz.a" -DZLIB_INCLUDE_DIR="$out/include"
  cp "$work/src/libpng1.6/LICENSE" "$out/licenses/libpng.txt"
  echo "build-windows: libjpeg-turbo"
  cmake_library libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    -DCMAKE_INSTALL_LIBDIR="$out/lib"
  cp "$work/src/libjpeg-turbo/LICENSE.md" "$out/licenses/libjpeg-turbo.md"
  echo "build-windows: FreeType"
  cmake_library freetype -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON -DZLIB_LIBRARY="$out/lib/libz.a" -DZLIB_INCLUDE_DIR="$out/include"
  cp "$work/src/freetype/docs/FTL.TXT" "$out/licenses/freetype.txt"
  echo "build-windows: SDL2"
  cmake_library libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF
  cp "$work/src/libsdl2/LICENSE.txt" "$out/licenses/sdl2.txt"
  # The pkg-config files name the final folder, not the work one.
  find "$out" \( -name '*.pc' -o -name '*.cmake' -o -name sdl2-config \) -print0 | xargs -0 sed -i "s|$out|$prefix|g"
}

exec 9>"$cache/.lock"
flock 9
if [[ ! -f $prefix/.complete ]]; then
  started=$SECONDS
  echo "build-windows: building the libraries from Debian's sources (once; cached in $prefix)"
  work=$(mktemp -d "$cache/.work.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  build_libraries "$work"
  rm -rf "$prefix"
  mv "$work/prefix" "$prefix"
  touch "$prefix/.complete"
  rm -rf "$work"
  trap - EXIT
  echo "build-windows: the libraries took $((SECONDS - started)) s"
fi
flock -u 9
if [[ $mode == deps ]]; then
  echo "$prefix"
  exit 0
fi

# --- The game.
cmake -S "$project" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$project/cmake/mingw-w64-x86_64.cmake" \
  -DTAMBLIX_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
  -DTAMBLIX_TESTS=OFF -DTAMBLIX_BENCH=OFF -DTAMBLIX_DATAGEN=OFF >/dev/null
cmake --build "$build" -j"$jobs"
if [[ $mode == package || $mode == check ]]; then
  cmake --build "$build" --target package
fi
if [[ $mode == check ]]; then
  python3 "$project/tests/windows/check.py" "$build"
fi

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs a command in a fresh minimal Debian 12, as a new user's machine would be: the README's
# claims are proven this way (CI runs the test command and the play command in it).
#   scripts/fresh-debian.sh scripts/test.sh
#   scripts/fresh-debian.sh bash                 a shell in it, to look around
#   scripts/fresh-debian.sh --share DIR CMD      with this machine's folder DIR as /mnt/share in it
#
# The system is debootstrap's minbase variant of bookworm, made once from the package mirror of this
# machine's own apt sources and cached as a tarball in /var/cache/tamblix-fresh-debian; every run
# unpacks a new copy, so no run sees what an earlier one installed. A clean clone of this checkout's
# HEAD (committed work only) is put in /root/tamblix, and the command runs there as root, with
# /proc, /sys and the X socket folder /tmp/.X11-unix shared and a /dev of its own (the few devices
# a build and its tests use, made anew, a /dev/pts and a /dev/shm of its own), so a test may use an Xvfb started inside or outside. CI, DISPLAY and TERM are passed on; nothing
# else of the environment is.
#
# It runs in a mount namespace of its own (unshare), so its mounts go with it; when the command
# ends, also on failure or Ctrl-C, every process still running in the system is ended and the copy
# is removed (TAMBLIX_FRESH_KEEP=1 keeps it and prints where). Needs root; installs debootstrap when it
# is missing (scripts/install-deps.sh --fresh). TAMBLIX_FRESH_CACHE=dir puts the cache elsewhere;
# delete the tarball to remake it.
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
suite=bookworm
cache=${TAMBLIX_FRESH_CACHE:-/var/cache/tamblix-fresh-debian}

if [[ $(id -u) -ne 0 ]]; then exec sudo --preserve-env=CI,DISPLAY,TERM,TAMBLIX_FRESH_KEEP,TAMBLIX_FRESH_CACHE "$0" "$@"; fi
share=""
if [[ ${1:-} == --share && $# -ge 2 ]]; then
  share=$(cd "$2" && pwd)
  shift 2
fi
if [[ $# -eq 0 || $1 == -* ]]; then
  echo "usage: scripts/fresh-debian.sh [--share DIR] COMMAND [ARGUMENT...]   (COMMAND runs in a clone of this checkout)" >&2
  exit 2
fi

# --- The package mirror: the first Debian source of this machine's apt lists that serves the suite,
# with the other suites it serves (updates, security) beside it.
sources_lines() {
  # One "URI SUITE" line for each enabled deb source of the main component, one-line and deb822 alike.
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] || continue
    sed -E 's/#.*//; s/\[[^]]*\]//' "$f" | awk '$1 == "deb" { for (i = 4; i <= NF; i++) if ($i == "main") { print $2, $3; break } }'
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    awk 'function flush() { if (types ~ /(^| )deb( |$)/ && comps ~ /(^| )main( |$)/ && enabled != "no")
                              { n = split(uris, u, " "); m = split(suites, s, " ");
                                for (i = 1; i <= n; i++) for (j = 1; j <= m; j++) print u[i], s[j] }
                            types = uris = suites = comps = ""; enabled = "yes" }
         BEGIN { enabled = "yes" }
         /^[ \t]*#/ { next }
         /^[ \t]*$/ { flush(); next }
         { key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ /, "")
           if (key == "types") types = $0; else if (key == "uris") uris = $0
           else if (key == "suites") suites = $0; else if (key == "components") comps = $0
           else if (key == "enabled") enabled = tolower($0) }
         END { flush() }' "$f"
  done
}
mapfile -t sources < <(sources_lines | awk -v s="$suite" '$2 == s || index($2, s "-") == 1' | sed 's:/* : :' | awk '!seen[$0]++')
mirror=""
for line in "${sources[@]}"; do
  read -r uri dist <<<"$line"
  if [[ $dist == "$suite" ]]; then mirror=$uri; break; fi
done
if [[ -z $mirror ]]; then
  echo "fresh-debian: no apt source of this machine serves Debian $suite main (looked in /etc/apt/sources.list*)" >&2
  exit 1
fi

# --- The cached bare system. A mirror reached over https needs the certificates inside too.
include=()
if [[ $mirror == https:* ]]; then include=(--include=ca-certificates); fi
key=$(printf '%s\n' "$suite" "$mirror" "$(dpkg --print-architecture)" "${include[@]}" | sha256sum | cut -c1-12)
tarball=$cache/$suite-minbase-$(dpkg --print-architecture)-$key.tar.gz
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [[ ! -s $tarball ]]; then
  if ! command -v debootstrap >/dev/null; then
    echo "fresh-debian: installing debootstrap"
    "$project/scripts/install-deps.sh" --fresh >/dev/null
  fi
  echo "fresh-debian: making a minimal Debian $suite from $mirror (once; cached in $tarball)"
  work=$(mktemp -d /var/tmp/tamblix-debootstrap.XXXXXX)
  trap 'rm -rf --one-file-system "$work"' EXIT
  if ! debootstrap --variant=minbase "${include[@]}" "$suite" "$work/root" "$mirror" >"$work/debootstrap.log" 2>&1; then
    tail -20 "$work/debootstrap.log" >&2
    echo "fresh-debian: debootstrap failed (log above)" >&2
    exit 1
  fi
  rm -rf "$work/root/var/cache/apt/archives/"*.deb "$work/root/var/lib/apt/lists/"*
  tar -C "$work/root" --numeric-owner -czf "$work/root.tar.gz" .
  mv "$work/root.tar.gz" "$tarball"
  rm -rf --one-file-system "$work"
  trap - EXIT
fi
flock -u 9

# --- A fresh copy of it, set up to reach the same mirror, with the clone inside.
made=$SECONDS ran=$SECONDS done=$SECONDS
root=$(mktemp -d /var/tmp/tamblix-fresh.XXXXXX)
# shellcheck disable=SC2317  # called by remove_copy, from the EXIT trap
end_leftovers() {
  # Whatever the command left running in the system (a server it started, say) ends with the run.
  local process
  for _ in 1 2 3; do
    for process in /proc/[0-9]*; do
      if [[ $(readlink "$process/root" 2>/dev/null) == "$root" ]]; then kill -KILL "${process#/proc/}" 2>/dev/null || true; fi
    done
    sleep 0.2
  done
}
# shellcheck disable=SC2317  # the EXIT trap
remove_copy() {
  end_leftovers
  # The mounts live in the namespace of the run and end with its last process; never delete
  # through one that should still be there.
  if grep -qF " $root/" /proc/self/mountinfo; then
    echo "fresh-debian: something is still mounted under $root; left in place" >&2
  elif [[ ${TAMBLIX_FRESH_KEEP:-} == 1 ]]; then
    echo "fresh-debian: the system is kept in $root"
  else
    rm -rf --one-file-system "$root"
  fi
  echo "fresh-debian: $((SECONDS - made)) s in all, of which $((ran - made)) s setting up, $((done - ran)) s running the command"
}
trap remove_copy EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
tar -C "$root" --numeric-owner -xzf "$tarball"
{
  for line in "${sources[@]}"; do echo "deb $line main"; done
} >"$root/etc/apt/sources.list"
# How this machine reaches its mirror (a proxy, no expiry check of a snapshot's Release files).
apt-config dump | grep -E '^Acquire::((https?|ftp)::Proxy|Check-Valid-Until|Check-Date) ' \
  >"$root/etc/apt/apt.conf.d/00fresh-debian-mirror" || true
# A throw-away system: dpkg need not wait for each file to reach the disk.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/fresh-debian-unsafe-io"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp /etc/hosts "$root/etc/hosts"
git clone --quiet --no-hardlinks "$project" "$root/root/tamblix"
git -C "$root/root/tamblix" checkout --quiet --detach "$(git -C "$project" rev-parse HEAD)"

environment=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8)
for name in CI DISPLAY TERM; do
  if [[ -n ${!name:-} ]]; then environment+=("$name=${!name}"); fi
done

# --- The run, in a mount namespace of its own.
ran=$SECONDS
status=0
# shellcheck disable=SC2016  # the script is the inner shell's, expanded there with its own arguments
unshare --mount --propagation private bash -c '
  set -e
  root=$1 share=$2; shift 2
  # The root a mount of its own, so that inside it "/" is a mount point (ip netns exec makes it a
  # slave of its namespace, and fails where it is not).
  mount --bind "$root" "$root"
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys"
  # A /dev of its own with the devices a build and its tests use, made anew: whatever the system
  # does to them (a package script that changes the mode of /dev/null, say) stays in it.
  mount -t tmpfs -o mode=755,nosuid tmpfs "$root/dev"
  for device in null zero full random urandom tty net/tun; do
    [[ -c /dev/$device ]] || continue
    mkdir -p "$(dirname "$root/dev/$device")"
    mknod -m "$(stat -c %a "/dev/$device")" "$root/dev/$device" c \
      "$((16#$(stat -c %t "/dev/$device")))" "$((16#$(stat -c %T "/dev/$device")))"
  done
  chmod 666 "$root/dev/null" "$root/dev/zero" "$root/dev/full" "$root/dev/random" "$root/dev/urandom" "$root/dev/tty"
  mkdir "$root/dev/pts" "$root/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
  ln -s pts/ptmx "$root/dev/ptmx"
  ln -s /proc/self/fd "$root/dev/fd"
  ln -s /proc/self/fd/0 "$root/dev/stdin"
  ln -s /proc/self/fd/1 "$root/dev/stdout"
  ln -s /proc/self/fd/2 "$root/dev/stderr"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
  [[ -d /tmp/.X11-unix ]] || install -d -m 1777 /tmp/.X11-unix
  install -d -m 1777 "$root/tmp/.X11-unix"
  mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
  if [[ -n $share ]]; then mkdir -p "$root/mnt/share" && mount --bind "$share" "$root/mnt/share"; fi
  exec chroot "$root" /usr/bin/env -i "$@"
' fresh-debian "$root" "$share" "${environment[@]}" /bin/bash -c 'cd /root/tamblix && exec "$@"' fresh-debian "$@" || status=$?
done=$SECONDS
exit $status

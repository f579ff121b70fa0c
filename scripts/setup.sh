#!/usr/bin/env bash
# Installs what building and testing Lumo needs on Debian 12, then cross-builds libjpeg-turbo
# for Windows once. Idempotent and quiet when everything is already there. `setup.sh bench` also
# installs the reference decoders that the benchmarks time ours against.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  wine wine64 fonts-wine xvfb xauth
  nasm cmake ninja-build g++ clang dpkg-dev
  libjpeg62-turbo-dev googletest
  imagemagick xdotool
  nsis zip unzip
  ffmpeg
)
if [ "${1:-}" = bench ]; then
  packages+=(libjpeg-turbo-progs python3)
fi

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"
  elif command -v sudo >/dev/null; then sudo "$@"
  else echo "setup: need root to run: $*" >&2; exit 1
  fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Package lists are fetched only when installing from the present ones fails (none on a
  # fresh machine, or stale ones).
  if ! as_root apt-get install -y -q --no-install-recommends "${missing[@]}" >/tmp/lumo-apt.log 2>&1; then
    as_root apt-get update -q >>/tmp/lumo-apt.log 2>&1
    as_root apt-get install -y -q --no-install-recommends "${missing[@]}" >>/tmp/lumo-apt.log 2>&1 ||
      { tail -n 30 /tmp/lumo-apt.log >&2; echo "setup: apt-get install failed" >&2; exit 1; }
  fi
fi

"$root/scripts/build-libjpeg-win64.sh"

#!/usr/bin/env bash
# Cross-builds libjpeg-turbo for 64-bit Windows from Debian's own source package (the version
# the native tree links), static and with SIMD required, into build/deps. Skipped when built.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps=$root/build/deps
prefix=$deps/libjpeg-turbo-win64
version=$(dpkg-query -W -f='${Version}' libjpeg62-turbo-dev)
stamp=$prefix/.built-$version

[ -f "$stamp" ] && exit 0
echo "setup: cross-building libjpeg-turbo $version for Windows"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# apt-get source needs a deb-src entry; add one for the machine's own suites when there is none.
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  as_root tee /etc/apt/sources.list.d/lumo-deb-src.sources >/dev/null <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite $suite-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  as_root apt-get update -q >/tmp/lumo-apt.log 2>&1 || { tail -n 20 /tmp/lumo-apt.log >&2; exit 1; }
fi

src=$deps/src
rm -rf "$src" "$deps/libjpeg-build"
mkdir -p "$src"
(cd "$src" && apt-get source -q "libjpeg-turbo=$version" >/tmp/lumo-jpeg-src.log 2>&1) || {
  # The lists may predate the deb-src entry or the installed version.
  as_root apt-get update -q >/tmp/lumo-apt.log 2>&1
  (cd "$src" && apt-get source -q "libjpeg-turbo=$version" >/tmp/lumo-jpeg-src.log 2>&1) ||
    { tail -n 20 /tmp/lumo-jpeg-src.log >&2; echo "setup: apt-get source libjpeg-turbo failed" >&2; exit 1; }
}
srcdir=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)

cmake -S "$srcdir" -B "$deps/libjpeg-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON \
  >"$deps/libjpeg-configure.log" 2>&1 || { tail -n 30 "$deps/libjpeg-configure.log" >&2; exit 1; }
cmake --build "$deps/libjpeg-build" >"$deps/libjpeg-build.log" 2>&1 &&
  cmake --install "$deps/libjpeg-build" >>"$deps/libjpeg-build.log" 2>&1 ||
  { tail -n 30 "$deps/libjpeg-build.log" >&2; exit 1; }
rm -rf "$src" "$deps/libjpeg-build"
touch "$stamp"

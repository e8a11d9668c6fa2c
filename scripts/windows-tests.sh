#!/usr/bin/env bash
# The Windows leg: everything cross-built with mingw-w64 against a Qt built for it (scripts/windows-qt.sh,
# which builds it only when its cache is missing), the unit tests and the offscreen window tests run
# under Wine, in a fresh Wine prefix in a temporary folder that is removed afterwards; then the two
# Windows packages made and tried under Wine (scripts/windows-package-test.sh). Installs what is
# missing (Debian packages g++-mingw-w64-x86-64, wine64, wine and those the packages need). Prints
# how long each step took.
set -euo pipefail
cd "$(dirname "$0")/.."

step_start=$SECONDS
timings=()
took() {
    timings+=("$1 $((SECONDS - step_start))s")
    step_start=$SECONDS
}

packages=(cmake ninja-build googletest g++-mingw-w64-x86-64 wine64 wine
    nsis zip unzip jq xvfb x11-utils xdotool procps)
bash scripts/setup.sh "${packages[@]}"
took install

echo "== Qt for mingw-w64"
ZARN_QT_MINGW=$(bash scripts/windows-qt.sh | tail -n1)
export ZARN_QT_MINGW
took qt

echo "== mingw build"
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$(nproc)"
took build

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
prefix=$(mktemp -d "${TMPDIR:-/tmp}/zarn-wine.XXXXXX")
cleanup() {
    WINEPREFIX="$prefix" timeout 30 "$wineserver" -k >/dev/null 2>&1 || true
    rm -rf "$prefix" "$prefix.boot.log"
    echo "== windows leg: ${timings[*]}"
}
trap cleanup EXIT

# Headless and quiet: no display, no debug channels, no Mono or Gecko installers, no menu entries.
unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A single-byte system code page (1252), as on the players' machines in the West.
export LC_ALL=C.UTF-8
echo "== wine prefix $prefix"
timeout 180 "$wine" wineboot --init </dev/null >"$prefix.boot.log" 2>&1 || {
    cat "$prefix.boot.log"
    exit 1
}
timeout 120 "$wineserver" -w
rm -f "$prefix.boot.log"
# One server and one set of Wine's own services for all the test programs, instead of a set started
# and stopped for each. The services are started here with no terminal or pipe of ours, since they
# keep what they inherit open until the end and would hold ctest waiting for the test output.
"$wineserver" -p </dev/null >/dev/null 2>&1
timeout 60 "$wine" wineboot </dev/null >/dev/null 2>&1
took "wine prefix"

echo "== mingw tests (under Wine)"
ctest --preset mingw -j "$(nproc)"
took tests

echo "== windows packages"
# The server and services of the tests' prefix are done with; the packages get a prefix of their own.
WINEPREFIX="$prefix" timeout 30 "$wineserver" -k >/dev/null 2>&1 || true
bash scripts/windows-package.sh build/mingw/packages
took packages
if [ ! -x build/ci/cli/zarnmod ]; then
    cmake --preset ci >/dev/null
    cmake --build --preset ci --target zarnmod
fi
bash scripts/windows-package-test.sh build/mingw/packages build/ci/cli/zarnmod
took "package tests"

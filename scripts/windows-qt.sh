#!/usr/bin/env bash
# Qt 6 (Core, Gui, Widgets, Test and the Windows platform plugin) cross-built for 64-bit Windows with
# Debian's mingw-w64, from Debian's own source package of Qt 6 base, with the build machine's Qt tools
# (moc, rcc, uic) as the host Qt. The result goes into a cache folder named after the Qt version and a
# hash of everything that shapes the build, and is reused from there: the long build runs once per
# machine. Prints the install prefix as the last line of its output.
#
#   bash scripts/windows-qt.sh            build when missing, print the prefix
#   bash scripts/windows-qt.sh --prefix   only print where the prefix is (or would be)
#
# ZARN_QT_CACHE   the cache folder (default ~/.cache/zarnmod)
# ZARN_QT_JOBS    parallel build jobs (default: all cores)
set -euo pipefail

qt_version=6.4.2
triple=x86_64-w64-mingw32
cache=${ZARN_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zarnmod}
jobs=${ZARN_QT_JOBS:-$(nproc)}

# The least Core, Gui, Widgets and the platform plugin need; Test for the window tests on Windows.
# Tablet support needs wintab.h, which neither mingw nor Debian's tarball has.
configure_options=(
    -release -opensource -confirm-license -nomake examples -nomake tests
    -xplatform win32-g++ -device-option CROSS_COMPILE=${triple}- -qt-host-path /usr
    -no-opengl -no-dbus -no-feature-sql -no-feature-network -no-feature-printsupport
    -no-feature-concurrent -no-feature-xml -no-feature-jpeg -no-feature-tabletevent
    -qt-zlib -qt-pcre -qt-libpng -qt-freetype -qt-harfbuzz
)

# Names the posix-thread compilers directly, so that update-alternatives can stay as it is.
read -r -d '' toolchain <<TOOLCHAIN || true
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN

key=$(printf '%s\n' "$qt_version" "${configure_options[*]}" "$toolchain" "$(${triple}-g++-posix -dumpfullversion 2>/dev/null || true)" |
    sha256sum | cut -c1-12)
prefix=$cache/qt6-mingw-$qt_version-$key

if [ "${1:-}" = "--prefix" ]; then
    echo "$prefix"
    exit 0
fi
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

log() { echo "== qt6-mingw: $*" >&2; }
start=$SECONDS
mkdir -p "$cache"
# One build at a time per cache: a second caller waits for the first one's result.
exec 9>"$cache/qt6-mingw.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
packages=(g++-mingw-w64-x86-64-posix qt6-base-dev-tools cmake ninja-build xz-utils)
bash "$(dirname "$0")/setup.sh" "${packages[@]}"

# The source package, from the archive apt already uses: add a deb-src entry for it when missing.
src=$cache/src
mkdir -p "$src"
tarball=$(ls "$src"/qt6-base_${qt_version}*.orig.tar.* 2>/dev/null | head -n1 || true)
if [ -z "$tarball" ]; then
    if ! apt-get indextargets 2>/dev/null | grep -q '^Created-By: Sources'; then
        log "adding a deb-src entry for the archive apt uses"
        entries=""
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            entries=$(sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources)
            echo "$entries" | $sudo tee /etc/apt/sources.list.d/zarnmod-deb-src.sources >/dev/null
        elif [ -f /etc/apt/sources.list ]; then
            entries=$(sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list)
            echo "$entries" | $sudo tee /etc/apt/sources.list.d/zarnmod-deb-src.list >/dev/null
        fi
        $sudo apt-get -o DPkg::Lock::Timeout=300 update -qq
    fi
    log "downloading the source package qt6-base $qt_version"
    debian_version=$(apt-cache showsrc qt6-base | sed -n "s/^Version: \(${qt_version}[+-].*\)$/\1/p" | head -n1)
    [ -n "$debian_version" ] || {
        log "the archive has no source package of qt6-base $qt_version"
        exit 1
    }
    (cd "$src" && apt-get -o DPkg::Lock::Timeout=300 source --download-only "qt6-base=$debian_version" >&2)
    tarball=$(ls "$src"/qt6-base_${qt_version}*.orig.tar.* | head -n1)
fi

build=$cache/build-qt6-mingw-$key
rm -rf "$build" "$prefix"
mkdir -p "$build/src" "$build/obj"
log "unpacking $(basename "$tarball")"
tar -xf "$tarball" -C "$build/src" --strip-components=1
printf '%s\n' "$toolchain" >"$build/toolchain.cmake"

log "configuring into $prefix"
(cd "$build/obj" && "$build/src/configure" -prefix "$prefix" "${configure_options[@]}" -- \
    -DCMAKE_TOOLCHAIN_FILE="$build/toolchain.cmake" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$build/configure.log" 2>&1) || {
    tail -n 60 "$build/configure.log" >&2
    exit 1
}
log "configured in $((SECONDS - start)) s; building with $jobs jobs"
cmake --build "$build/obj" --parallel "$jobs" >"$build/build.log" 2>&1 || {
    grep -B2 -A10 -m5 'error' "$build/build.log" >&2 || tail -n 60 "$build/build.log" >&2
    exit 1
}
cmake --install "$build/obj" >"$build/install.log" 2>&1 || {
    tail -n 30 "$build/install.log" >&2
    exit 1
}
cp "$build/toolchain.cmake" "$prefix/mingw-toolchain.cmake"
echo "built in $((SECONDS - start)) s with $jobs jobs on $(nproc) cores, $(date -u +%F)" >"$prefix/.complete"
rm -rf "$build"
log "done in $((SECONDS - start)) s"
echo "$prefix"

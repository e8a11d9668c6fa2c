#!/usr/bin/env bash
# Installs the Debian 12 packages that the build and the tests need, only those that are missing;
# with package names as arguments, those instead (the other scripts' own needs).
set -euo pipefail
packages=("$@")
[ $# -gt 0 ] || packages=(
    cmake ninja-build g++ pkg-config
    ccache # rebuilds of unchanged sources come from its cache
    qt6-base-dev libgl-dev
    googletest libgtest-dev
    clang libclang-rt-14-dev
    clang-format # CI fails on C++ code that is not as .clang-format writes it
    patch diffutils # the benchmark compares with GNU patch, and its smoke case runs in the tests
    xvfb openbox x11-utils xdotool # the window tests on a real X server, with a window manager
    libcli11-dev # zarnmod reads its command line with CLI11
    help2man     # the manual pages, made from the programs' --help at build time
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    # Another script's apt-get may be running at the same time: wait for it.
    $sudo apt-get -o DPkg::Lock::Timeout=300 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq \
        --no-install-recommends "${missing[@]}" >/dev/null
fi

#!/usr/bin/env bash
# Installs the Debian 12 packages that the build and the tests need, only those that are missing.
set -euo pipefail
packages=(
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
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

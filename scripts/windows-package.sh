#!/usr/bin/env bash
# The two Windows packages, cross-built on Debian with mingw-w64 and a Qt built for it
# (scripts/windows-qt.sh, which builds it once into its cache):
#
#   bash scripts/windows-package.sh OUTDIR
#
# leaves in OUTDIR
#   ZarnMod-<version>-win64.zip        the portable program folder (cpack ZIP): the three programs
#                                      with every DLL and Qt plugin they need, runnable from anywhere
#   ZarnMod-<version>-win64-setup.exe  the installer (NSIS): Program Files, Start menu, the ".zarn"
#                                      file type, an uninstaller in "Add or remove programs", /S
# Builds in build/mingw (the mingw preset).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || { echo "usage: $0 OUTDIR" >&2; exit 2; }
mkdir -p "$1"
out=$(realpath "$1")

packages=(cmake ninja-build g++-mingw-w64-x86-64-posix nsis zip unzip libcli11-dev googletest)
bash scripts/setup.sh "${packages[@]}"

ZARN_QT_MINGW=$(bash scripts/windows-qt.sh | tail -n1)
export ZARN_QT_MINGW
echo "== Qt for mingw-w64: $ZARN_QT_MINGW"
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "${ZARN_JOBS:-$(nproc)}"

build=build/mingw
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=ZarnMod-$version-win64

echo "== zip"
rm -f "$build/$name.zip"
(cd "$build" && cpack -G ZIP >/dev/null)
cp "$build/$name.zip" "$out/"

echo "== installer"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The installer holds exactly what the zip holds.
unzip -q "$out/$name.zip" -d "$scratch"
stage=$scratch/$name
{
    (cd "$stage" && find . -type d | sort) | while read -r dir; do
        rel=${dir#.}
        echo "SetOutPath \"\$INSTDIR${rel//\//\\}\""
        find "$stage/$dir" -maxdepth 1 -type f | sort | while read -r file; do
            echo "File \"$file\""
        done
    done
    echo "SetOutPath \"\$INSTDIR\""
} >"$scratch/files.nsh"
{
    (cd "$stage" && find . -type f | sort) | while read -r file; do
        rel=${file#.}
        echo "Delete \"\$INSTDIR${rel//\//\\}\""
    done
    (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r dir; do
        rel=${dir#.}
        echo "RMDir \"\$INSTDIR${rel//\//\\}\""
    done
} >"$scratch/unfiles.nsh"
makensis -V2 -INPUTCHARSET UTF8 \
    -DVERSION="$version" -DSTAGE="$stage" -DFILES="$scratch/files.nsh" -DUNFILES="$scratch/unfiles.nsh" \
    -DICON="$PWD/patcher/resources/zarnmodpatcher.ico" -DOUTFILE="$out/$name-setup.exe" \
    packaging/windows/installer.nsi

ls -l "$out/$name.zip" "$out/$name-setup.exe" | awk '{ printf "%s  %.1f MB\n", $NF, $5 / 1048576 }'

#!/usr/bin/env bash
# Makes the Debian package with cpack from the ci build, checks that its dependencies can be met on
# this Debian, unpacks it into a scratch root and runs what it holds from there: `zarnmod status` on
# the bundled example, and both window programs (offscreen) for a few seconds. The package must hold
# the three programs, a desktop entry and an icon for each window program, and the ".zarn" MIME type.
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-shlibdeps works out the package's library dependencies.
if ! dpkg-query -W -f='${Status}' dpkg-dev 2>/dev/null | grep -q "install ok installed"; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends dpkg-dev >/dev/null
fi

echo "== package"
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$(nproc)"
rm -rf build/ci/package
(cd build/ci && cpack -G DEB -B package >cpack.log 2>&1) || {
    cat build/ci/cpack.log
    exit 1
}
deb=$(ls build/ci/package/*.deb)
dpkg-deb --field "$deb" Package Version Depends
dpkg-deb --contents "$deb" | awk '{print "  " $6}'

# Every dependency is a Debian package that apt can install (nothing is installed here).
apt-get install --simulate -qq "./$deb" >/dev/null || {
    echo "package: its dependencies cannot be met" >&2
    exit 1
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zarn-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch/root"
root="$scratch/root"
# The programs' settings go to a home of their own, never to the user's.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$HOME"

failed=0
fail() {
    echo "package: $*" >&2
    failed=1
}

for file in usr/bin/zarnmod usr/bin/ZarnModPatcher usr/bin/ZarnModMaker \
    usr/share/applications/zarnmodpatcher.desktop usr/share/applications/zarnmodmaker.desktop \
    usr/share/icons/hicolor/scalable/apps/zarnmodpatcher.svg usr/share/icons/hicolor/256x256/apps/zarnmodpatcher.png \
    usr/share/icons/hicolor/scalable/apps/zarnmodmaker.svg usr/share/icons/hicolor/256x256/apps/zarnmodmaker.png \
    usr/share/mime/packages/zarnmodpatcher.xml; do
    [ -e "$root/$file" ] || fail "/$file is missing"
done

status=$("$root/usr/bin/zarnmod" status examples/LongerNights/LongerNights.zarn --game examples/game) ||
    fail "zarnmod status exited with $?"
echo "$status" | grep -q "^Mod Status:" || fail "zarnmod status printed no status: $status"

for program in ZarnModPatcher ZarnModMaker; do
    [ -e "$root/usr/bin/$program" ] || continue
    # A window program that is still running after a few seconds has started; any earlier end is a fault.
    rc=0
    QT_QPA_PLATFORM=offscreen timeout 5 "$root/usr/bin/$program" </dev/null >"$scratch/$program.log" 2>&1 || rc=$?
    [ "$rc" -eq 124 ] || fail "$program ended with $rc: $(cat "$scratch/$program.log")"
done

for entry in "$root"/usr/share/applications/*.desktop; do
    [ -e "$entry" ] || continue
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$entry" || fail "$(basename "$entry") is not a valid desktop entry"
    fi
    exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry" | head -n 1)
    [ -e "$root/usr/bin/$(basename "$exec_program")" ] || fail "$(basename "$entry") starts $exec_program, not in the package"
    icon=$(sed -n 's/^Icon=//p' "$entry" | head -n 1)
    if [ -n "$icon" ] && [ "${icon#/}" = "$icon" ]; then
        # (find fails for a folder that the package does not have, so its output is what counts)
        [ -n "$(find "$root/usr/share/icons" "$root/usr/share/pixmaps" -name "$icon.*" 2>/dev/null)" ] ||
            fail "$(basename "$entry") names icon $icon, not in the package"
    fi
done

for mime in "$root"/usr/share/mime/packages/*.xml; do
    [ -e "$mime" ] || continue
    grep -Eq "pattern=[\"']\*\.zarn[\"']" "$mime" || fail "$(basename "$mime") has no glob for *.zarn"
done
# Opening a ".zarn" file starts the installer: its entry names the type that the MIME file declares.
grep -q '^MimeType=.*application/x-zarn-mod-patch;' "$root/usr/share/applications/zarnmodpatcher.desktop" 2>/dev/null &&
    grep -q 'type="application/x-zarn-mod-patch"' "$root/usr/share/mime/packages/zarnmodpatcher.xml" 2>/dev/null ||
    fail "zarnmodpatcher.desktop and the MIME file do not name the same type for .zarn files"

[ "$failed" -eq 0 ] || exit 1
echo "== package: $(basename "$deb") can be installed, and its programs start"

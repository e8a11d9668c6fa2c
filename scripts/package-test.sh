#!/usr/bin/env bash
# Makes the Debian package with cpack from the ci build, checks that its dependencies can be met on
# this Debian, unpacks it into a scratch root and runs what it holds from there: `zarnmod status` on
# the bundled example, and each window program (offscreen) for a few seconds. Desktop entries, the
# icon and the ".zarn" MIME type are checked when the package holds them.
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
        find "$root/usr/share/icons" "$root/usr/share/pixmaps" -name "$icon.*" 2>/dev/null | grep -q . ||
            fail "$(basename "$entry") names icon $icon, not in the package"
    fi
done

for mime in "$root"/usr/share/mime/packages/*.xml; do
    [ -e "$mime" ] || continue
    grep -Eq "pattern=[\"']\*\.zarn[\"']" "$mime" || fail "$(basename "$mime") has no glob for *.zarn"
done

[ "$failed" -eq 0 ] || exit 1
echo "== package: $(basename "$deb") can be installed, and its programs start"

#!/usr/bin/env bash
# Makes the Debian package with cpack from the ci build, checks it with lintian and its AppStream
# metadata with appstreamcli (both must be clean of errors and warnings), checks that its
# dependencies can be met on this Debian, unpacks it into a scratch root and runs what it holds from
# there: `zarnmod status` on the bundled example, --help and --version of all three programs without
# a display, the bash completion of zarnmod against its help, and both window programs (offscreen)
# for a few seconds. The package must hold the three programs with their manual pages, a desktop
# entry, an icon and AppStream metadata for each window program, and the ".zarn" MIME type.
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-shlibdeps works out the package's library dependencies; lintian and appstreamcli check it;
# bash-completion loads the completion that is tried here.
packages=(dpkg-dev lintian appstream bash-completion)
bash scripts/setup.sh "${packages[@]}"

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

# lintian's errors and warnings fail the test (it says it runs as root; that line is left out).
rc=0
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >build/ci/lintian.log 2>&1 || rc=$?
grep -v "running with root privileges" build/ci/lintian.log || true
[ "$rc" -eq 0 ] || {
    echo "package: lintian reports errors or warnings" >&2
    exit 1
}
# The changelog's top entry is this version.
changelog_version=$(dpkg-parsechangelog -l packaging/changelog -S Version)
[ "$changelog_version" = "$(dpkg-deb --field "$deb" Version)" ] || {
    echo "package: packaging/changelog starts with $changelog_version, not the package's version" >&2
    exit 1
}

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
    usr/share/man/man1/zarnmod.1.gz usr/share/man/man1/ZarnModPatcher.1.gz usr/share/man/man1/ZarnModMaker.1.gz \
    usr/share/doc/zarnmod/copyright usr/share/doc/zarnmod/changelog.gz usr/share/bash-completion/completions/zarnmod \
    usr/share/metainfo/org.zarnmod.zarnmodpatcher.metainfo.xml usr/share/metainfo/org.zarnmod.zarnmodmaker.metainfo.xml \
    usr/share/applications/zarnmodpatcher.desktop usr/share/applications/zarnmodmaker.desktop \
    usr/share/icons/hicolor/scalable/apps/zarnmodpatcher.svg usr/share/icons/hicolor/256x256/apps/zarnmodpatcher.png \
    usr/share/icons/hicolor/scalable/apps/zarnmodmaker.svg usr/share/icons/hicolor/256x256/apps/zarnmodmaker.png \
    usr/share/mime/packages/zarnmodpatcher.xml; do
    [ -e "$root/$file" ] || fail "/$file is missing"
done

status=$("$root/usr/bin/zarnmod" status examples/LongerNights/LongerNights.zarn --game examples/game) ||
    fail "zarnmod status exited with $?"
echo "$status" | grep -q "^Mod Status:" || fail "zarnmod status printed no status: $status"

# --help and --version without a display, on stdout with status 0, and no setting written.
for program in zarnmod ZarnModPatcher ZarnModMaker; do
    [ -e "$root/usr/bin/$program" ] || continue
    for option in --help --version; do
        rc=0
        out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/$program" $option 2>"$scratch/err") || rc=$?
        [ "$rc" -eq 0 ] && [ -n "$out" ] && [ ! -s "$scratch/err" ] ||
            fail "$program $option ended with $rc: $(cat "$scratch/err")"
    done
    [ -z "$(ls -A "$HOME")" ] || fail "$program --help or --version wrote to the home folder: $(ls -A "$HOME")"
done
# The version is the package's.
[ "$("$root/usr/bin/zarnmod" --version)" = "zarnmod $(dpkg-deb --field "$deb" Version)" ] ||
    fail "zarnmod --version is not the package's version"

# The bash completion offers every command of `zarnmod --help` and, after each, every option that
# `zarnmod help COMMAND` lists.
complete_words() {
    bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        _zarnmod; printf "%s\n" "${COMPREPLY[@]}"' _ "$root/usr/share/bash-completion/completions/zarnmod" "$@"
}
commands=$("$root/usr/bin/zarnmod" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z]\+\) .*/\1/p')
[ -n "$commands" ] || fail "zarnmod --help lists no commands"
offered=$(complete_words zarnmod "")
for command in $commands; do
    grep -qx "$command" <<<"$offered" || fail "bash completion does not offer the command $command"
    [ "$command" = help ] && continue
    options=$(complete_words zarnmod "$command" --)
    for option in $("$root/usr/bin/zarnmod" help "$command" | grep -o -- '--[a-z-]\+' | sort -u); do
        grep -qx -- "$option" <<<"$options" || fail "bash completion does not offer $option after $command"
    done
done

# AppStream metadata: valid, and naming a desktop entry of the package.
for metainfo in "$root"/usr/share/metainfo/*.metainfo.xml; do
    [ -e "$metainfo" ] || continue
    appstreamcli validate --no-net "$metainfo" || fail "$(basename "$metainfo") is not valid AppStream metadata"
    launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
    [ -e "$root/usr/share/applications/$launchable" ] ||
        fail "$(basename "$metainfo") names the desktop entry $launchable, not in the package"
done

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

#!/usr/bin/env bash
# The two Windows packages (scripts/windows-package.sh) tried under Wine, in a fresh Wine prefix in a
# temporary folder, on an Xvfb display of its own (the first free one of :20 to :24); every Wine call
# is bounded in time.
#
#   bash scripts/windows-package-test.sh OUTDIR [LINUX_ZARNMOD]
#
# OUTDIR holds ZarnMod-<version>-win64.zip and ZarnMod-<version>-win64-setup.exe; LINUX_ZARNMOD is
# the Linux build's zarnmod (default build/ci/cli/zarnmod), whose results the Windows one must give.
#
# From the zip, unpacked into a folder of its own: zarnmod.exe status, install, status, uninstall and
# status on a copy of the bundled example give the JSON and the exit status of the Linux zarnmod and
# leave the same files; both window programs start, show their main windows with their captions, and
# close cleanly when asked to (WM_CLOSE, as the title bar's close button sends it), the installer
# reading its game directory from the user's registry and storing its window position there.
# The installer package installs silently (/S) into Program Files, with the programs, the Start-menu
# entries, the ".zarn" file type (opening a mod-patch starts ZarnModPatcher with it) and the entry in
# "Add or remove programs"; its uninstaller (/S) takes all of it out again.
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -ge 1 ] || { echo "usage: $0 OUTDIR [LINUX_ZARNMOD]" >&2; exit 2; }
out=$(realpath "$1")
linux_zarnmod=$(realpath "${2:-build/ci/cli/zarnmod}")
zip=$(ls "$out"/ZarnMod-*-win64.zip)
setup=$(ls "$out"/ZarnMod-*-win64-setup.exe)
[ -x "$linux_zarnmod" ] || { echo "$linux_zarnmod is missing: build the ci preset first" >&2; exit 1; }

version=$(basename "$zip" | sed 's/^ZarnMod-\(.*\)-win64\.zip$/\1/')
IFS=. read -r major minor revision <<<"$version"
patcher_caption="Zarnholt MOD-Patcher v$major.$minor$revision"
maker_caption="Zarnholt MOD-Patch Maker v$major.$minor$revision"

wine=wine
wineserver=/usr/lib/wine/wineserver
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zarn-winpkg.XXXXXX")
prefix=$scratch/prefix
xvfb_pid=""
fail() {
    echo "windows package: $*" >&2
    exit 1
}
cleanup() {
    WINEPREFIX="$prefix" timeout 30 "$wineserver" -k >/dev/null 2>&1 || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

display=""
for n in 20 21 22 23 24; do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        display=$n
        break
    fi
done
[ -n "$display" ] || fail "no free X display among :20 to :24"
Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 50); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.1
done

# Quiet, with no Mono or Gecko installers and no menu entries on this machine's desktop.
unset WAYLAND_DISPLAY
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=C.UTF-8
timeout 180 "$wine" wineboot --init </dev/null >"$scratch/boot.log" 2>&1 || {
    cat "$scratch/boot.log"
    fail "the Wine prefix could not be made"
}
timeout 120 "$wineserver" -w
drive_c=$prefix/drive_c

# Runs a Windows program, bounded in time; its output with Windows line ends made Unix ones.
win() {
    local seconds=$1
    shift
    timeout "$seconds" "$wine" "$@" </dev/null 2>>"$scratch/wine.log" | tr -d '\r'
    return "${PIPESTATUS[0]}"
}
# A registry value's data, or nothing.
reg_value() {
    local which=(/ve)
    [ $# -lt 2 ] || which=(/v "$2")
    win 30 reg query "$1" "${which[@]}" 2>/dev/null | awk -v FS='    ' 'NF >= 4 { print $4 }' | head -n1
}

# zarnmod.exe and the Linux zarnmod on copies of the example, each in a folder of its own, named
# relative to it: their JSON, exit status and the files they leave must be the same.
compare_with_linux() {
    local exe=$1 where=$2
    rm -rf "$scratch/linux" "$scratch/windows"
    for side in linux windows; do
        mkdir -p "$scratch/$side"
        cp -r examples/game examples/LongerNights "$scratch/$side/"
    done
    for command in status install status uninstall status; do
        local linux_out windows_out linux_rc=0 windows_rc=0
        linux_out=$(cd "$scratch/linux" &&
            "$linux_zarnmod" "$command" LongerNights/LongerNights.zarn --game game --json) || linux_rc=$?
        windows_out=$(cd "$scratch/windows" &&
            win 60 "$exe" "$command" 'LongerNights\LongerNights.zarn' --game game --json) || windows_rc=$?
        [ "$linux_rc" = "$windows_rc" ] ||
            fail "$where: zarnmod $command exits $windows_rc on Windows, $linux_rc on Linux"
        [ "$(jq -cS . <<<"$linux_out")" = "$(jq -cS . <<<"$windows_out")" ] || {
            diff <(jq -S . <<<"$linux_out") <(jq -S . <<<"$windows_out") >&2 || true
            fail "$where: zarnmod $command gives other JSON on Windows"
        }
        # The install record names the mod-patch by its full path and the time of the run: those lines
        # differ between the two; everything else of it, and every other file, is the same.
        diff -r -x record.txt "$scratch/linux/game" "$scratch/windows/game" >&2 ||
            fail "$where: zarnmod $command leaves other files on Windows"
        record=game/.zarnmod/record.txt
        if [ -e "$scratch/linux/$record" ] || [ -e "$scratch/windows/$record" ]; then
            diff <(grep -v -E '^(source|time) ' "$scratch/linux/$record") \
                <(grep -v -E '^(source|time) ' "$scratch/windows/$record") >&2 ||
                fail "$where: zarnmod $command writes another install record on Windows"
        fi
    done
    echo "   zarnmod.exe status/install/uninstall: the same JSON, exit status and files as on Linux"
}

# The process of a program under Wine, by the name of its .exe.
running() {
    pgrep -f "$1" >/dev/null
}
# Waits up to 30 s for a top-level window with exactly that caption.
await_window() {
    for _ in $(seq 300); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    xwininfo -root -tree | grep -E '^ +0x' | head -n 20 >&2 || true
    fail "no window \"$1\""
}
# Starts a window program (its arguments after it), waits for its main window, asks it to close as
# the title bar's close button does (taskkill without /f sends WM_CLOSE), and wants it gone, with exit
# status 0, within 20 s.
start_and_close() {
    local caption=$1 exe=$2
    shift 2
    local name
    name=$(basename "${exe//\\//}")
    timeout 60 "$wine" "$exe" "$@" </dev/null >>"$scratch/wine.log" 2>&1 &
    local pid=$!
    await_window "$caption"
    win 30 taskkill /im "$name" >/dev/null
    local rc=0
    for _ in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "$name did not close when asked to"
    wait "$pid" || rc=$?
    [ "$rc" -eq 0 ] || fail "$name exits $rc on closing"
    echo "   $name: \"$caption\" shown, closed cleanly"
}

settings='HKCU\Software\ZarnModInst\Settings'
mkdir -p "$drive_c/Zarnholt" "$drive_c/Mods"
cp -r examples/game/. "$drive_c/Zarnholt/"
cp -r examples/LongerNights "$drive_c/Mods/"

echo "== windows package: the zip"
unpacked="$drive_c/Portable Tools"
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
folder=$(ls -d "$unpacked"/ZarnMod-*)
folder_win="C:\\Portable Tools\\$(basename "$folder")"
# Each program with its icon and version resource; the window programs without a console window.
for exe in ZarnModPatcher.exe:2 ZarnModMaker.exe:2 zarnmod.exe:3; do
    name=${exe%:*}
    resources=$(x86_64-w64-mingw32-windres -i "$folder/$name" -J coff -O rc)
    for wanted in "RT_GROUP_ICON" "FILEVERSION $major, $minor, $revision, 0" "\"FileVersion\", \"$version\"" \
        '"ProductName", "Zarnholt mod tools"' "\"OriginalFilename\", \"$name\""; do
        grep -qF "$wanted" <<<"$resources" || fail "$name has no $wanted in its resources"
    done
    headers=$(x86_64-w64-mingw32-objdump -p "$folder/$name")
    grep -q "^Subsystem[[:space:]]*0000000${exe#*:}" <<<"$headers" || fail "$name is built for the wrong subsystem"
done
echo "   icons and version resources $version; the window programs without a console"
compare_with_linux "$folder_win\\zarnmod.exe" zip
# The game directory as "Select Game Directory" stores it, so that the installer starts without the
# dialog; then its window position, stored on closing.
win 30 reg add "$settings" /v GamePath /d 'C:\Zarnholt' /f >/dev/null
start_and_close "$patcher_caption" "$folder_win\\ZarnModPatcher.exe"
[ -n "$(reg_value "$settings" Left)" ] && [ -n "$(reg_value "$settings" Top)" ] ||
    fail "ZarnModPatcher stored no window position in $settings"
echo "   the installer's settings in the registry: $(win 30 reg query "$settings" | grep -c REG_SZ) values"
start_and_close "$maker_caption" "$folder_win\\ZarnModMaker.exe"

echo "== windows package: the installer"
cp "$setup" "$drive_c/setup.exe"
win 300 'C:\setup.exe' /S >/dev/null || fail "the installer exits $?"
installed="$drive_c/Program Files/ZarnMod"
installed_win='C:\Program Files\ZarnMod'
for file in ZarnModPatcher.exe ZarnModMaker.exe zarnmod.exe Qt6Core.dll platforms/qwindows.dll Uninstall.exe; do
    [ -f "$installed/$file" ] || fail "$file is not installed"
done
(cd "$folder" && find . -type f | sort) >"$scratch/zip.list"
(cd "$installed" && find . -type f ! -name Uninstall.exe | sort) >"$scratch/installed.list"
diff "$scratch/zip.list" "$scratch/installed.list" >&2 || fail "the installer holds other files than the zip"
menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zarnholt mod tools"
for link in ZarnModPatcher.lnk ZarnModMaker.lnk; do
    [ -f "$menu/$link" ] || fail "no Start-menu entry $link"
done
[ "$(reg_value 'HKLM\Software\Classes\.zarn')" = "ZarnMod.Patch" ] || fail ".zarn is not registered"
command=$(reg_value 'HKLM\Software\Classes\ZarnMod.Patch\shell\open\command')
[ "$command" = "\"$installed_win\\ZarnModPatcher.exe\" \"%1\"" ] || fail ".zarn opens with: $command"
icon=$(reg_value 'HKLM\Software\Classes\ZarnMod.Patch\DefaultIcon')
[ "$icon" = "\"$installed_win\\ZarnModPatcher.exe\",0" ] || fail ".zarn has the icon: $icon"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZarnMod'
[ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ] || fail "not in Add or remove programs"
echo "   installed: programs, Start-menu entries, the .zarn file type, Add or remove programs"
compare_with_linux "$installed_win\\zarnmod.exe" installed

# A mod-patch opened as Explorer opens it: the installer starts with it, as if chosen, and stores it.
timeout 60 "$wine" start 'C:\Mods\LongerNights\LongerNights.zarn' </dev/null >>"$scratch/wine.log" 2>&1
await_window "$patcher_caption"
for _ in $(seq 100); do
    [ "$(reg_value "$settings" ModPath)" = 'C:\Mods\LongerNights\LongerNights.zarn' ] && break
    sleep 0.2
done
[ "$(reg_value "$settings" ModPath)" = 'C:\Mods\LongerNights\LongerNights.zarn' ] ||
    fail "opening the .zarn file did not open it in ZarnModPatcher"
win 30 taskkill /im ZarnModPatcher.exe >/dev/null
for _ in $(seq 200); do
    running ZarnModPatcher.exe || break
    sleep 0.1
done
running ZarnModPatcher.exe && fail "ZarnModPatcher started for the .zarn file did not close"
echo "   a .zarn file opens in the installed ZarnModPatcher"
start_and_close "$maker_caption" "$installed_win\\ZarnModMaker.exe"

# The uninstaller runs from a copy of itself in the temporary folder, and returns at once.
win 120 "$installed_win\\Uninstall.exe" /S >/dev/null || fail "the uninstaller exits $?"
for _ in $(seq 300); do
    [ -e "$installed" ] || break
    sleep 0.1
done
[ -e "$installed" ] && fail "the program folder is still there after un-installing: $(ls "$installed")"
[ -e "$menu" ] && fail "the Start-menu entries are still there after un-installing"
for key in 'HKLM\Software\Classes\.zarn' 'HKLM\Software\Classes\ZarnMod.Patch' "$uninstall_key"; do
    win 30 reg query "$key" >/dev/null 2>&1 && fail "$key is still there after un-installing"
done
echo "   un-installed: the folder, the Start-menu entries and the registry entries are gone"

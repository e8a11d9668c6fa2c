#!/usr/bin/env bash
# The window tests that need a real X server: both programs' "OnADesktop" cases on Xvfb, first
# without a window manager, then under openbox (placement across restarts, dialogs on top and
# active). With --screenshots DIR it also takes the screenshots of both programs (light and dark
# palette, 100% and 150% scale) into DIR instead.
#
#   bash scripts/window-tests.sh [--build DIR] [--screenshots DIR]
#
# The X display is the first free one from :70 on, or ZARN_XVFB_DISPLAY when set.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/ci
shots=""
while [ $# -gt 0 ]; do
    case "$1" in
    --build) build=$2; shift 2 ;;
    --screenshots) shots=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--screenshots DIR]" >&2; exit 2 ;;
    esac
done
installer=$build/tests/installer_gui_tests
maker=$build/tests/maker/maker_window_tests
for program in "$installer" "$maker"; do
    [ -x "$program" ] || { echo "$program is missing: build the ${build##*/} preset first" >&2; exit 1; }
done

display=${ZARN_XVFB_DISPLAY:-}
if [ -z "$display" ]; then
    display=70
    while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
        display=$((display + 1))
    done
fi
scratch=$(mktemp -d)
xvfb_pid=""
wm_pid=""
stop() {
    [ -z "$wm_pid" ] || kill "$wm_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap stop EXIT

# Waits up to five seconds for a command to succeed.
await() {
    for _ in $(seq 50); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "timed out waiting for: $*" >&2
    return 1
}

Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
await xprop -root
mkdir -m 700 "$scratch/runtime" "$scratch/config"
export XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/config" QT_QPA_PLATFORM=xcb

start_openbox() {
    openbox --config-file /etc/xdg/openbox/rc.xml >"$scratch/openbox.log" 2>&1 &
    wm_pid=$!
    await sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}

run() {
    echo "== $1"
    shift
    "$installer" --gtest_brief=1 "$@"
    "$maker" --gtest_brief=1 "$@"
}

if [ -n "$shots" ]; then
    mkdir -p "$shots"
    start_openbox
    for palette in light dark; do
        for scale in 1 1.5; do
            echo "== screenshots: $palette palette, scale $scale"
            ZARN_SCREENSHOTS="$(realpath "$shots")" ZARN_SCREENSHOT_PALETTE=$palette QT_SCALE_FACTOR=$scale \
                "$installer" --gtest_brief=1 --gtest_filter='Screenshots.*'
            ZARN_SCREENSHOTS="$(realpath "$shots")" ZARN_SCREENSHOT_PALETTE=$palette QT_SCALE_FACTOR=$scale \
                "$maker" --gtest_brief=1 --gtest_filter='Screenshots.*'
        done
    done
    exit 0
fi

run "window tests on a bare X server" --gtest_filter='*OnADesktop.*'
start_openbox
run "window tests under openbox" --gtest_filter='*OnADesktop.*'

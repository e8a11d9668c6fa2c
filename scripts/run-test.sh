#!/usr/bin/env bash
# Tries scripts/run.sh as a user would, on the ci build: without a display it says how to run
# headless and builds nothing; with the offscreen platform it starts the installer, which opens a
# mod-patch given by a path relative to the caller's folder (and stores it as ModPath).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zarn-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" ZARN_PRESET=ci
mkdir -p "$XDG_CONFIG_HOME" "$scratch/caller"
cp -r examples "$scratch/caller/"
failed=0
fail() {
    echo "run.sh: $*" >&2
    failed=1
}

rc=0
(cd "$scratch/caller" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
    bash "$repo/scripts/run.sh" examples/LongerNights/LongerNights.zarn) >"$scratch/out" 2>&1 || rc=$?
[ "$rc" -ne 0 ] || fail "started without a display"
grep -q "xvfb-run -a bash scripts/run.sh examples/LongerNights/LongerNights.zarn" "$scratch/out" &&
    grep -q "QT_QPA_PLATFORM=offscreen bash scripts/run.sh" "$scratch/out" ||
    fail "without a display it does not say how to run headless: $(cat "$scratch/out")"

# The game directory is known, so the mod-patch opens at once.
printf '[Settings]\nGamePath=%s\n' "$scratch/caller/examples/game" >"$XDG_CONFIG_HOME/ZarnModInst.conf"
(cd "$scratch/caller" && QT_QPA_PLATFORM=offscreen exec bash "$repo/scripts/run.sh" \
    examples/LongerNights/LongerNights.zarn) >"$scratch/out" 2>&1 &
pid=$!
expected="ModPath=$scratch/caller/examples/LongerNights/LongerNights.zarn"
for _ in $(seq 120); do
    grep -qx "$expected" "$XDG_CONFIG_HOME/ZarnModInst.conf" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
done
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    wait "$pid" || true
else
    wait "$pid" || fail "the installer ended with $?: $(tail -n 20 "$scratch/out")"
fi
grep -qx "$expected" "$XDG_CONFIG_HOME/ZarnModInst.conf" ||
    fail "the mod-patch was not opened from the caller's folder: $(cat "$XDG_CONFIG_HOME/ZarnModInst.conf")"

[ "$failed" -eq 0 ] || exit 1
echo "== run.sh: relative mod-patch opened from the caller's folder; without a display it says what to do"

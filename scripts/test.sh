#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the optimised build with warnings as errors,
# then the AddressSanitizer + UndefinedBehaviorSanitizer build, then every fuzz target for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/check-format.sh
jobs=$(nproc)
for preset in ci asan; do
    echo "== $preset build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "== $preset tests"
    ctest --preset "$preset" -j "$jobs"
done
# Both programs' windows on a real X server, without and with a window manager (openbox).
bash scripts/window-tests.sh --build build/ci
# The Debian package: made with cpack, unpacked into a scratch root, its programs started from there.
bash scripts/package-test.sh
# scripts/run.sh as a user starts it, on the ci build.
bash scripts/run-test.sh
# The core and its tests on Windows: cross-built with mingw-w64 and run under Wine.
bash scripts/windows-tests.sh
echo "== fuzz (${ZARN_FUZZ_SECONDS:-30} s per target, in parallel)"
bash fuzz/run.sh -t "${ZARN_FUZZ_SECONDS:-30}"

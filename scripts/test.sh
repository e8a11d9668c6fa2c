#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the optimised build with warnings as errors,
# then the AddressSanitizer + UndefinedBehaviorSanitizer build, then every fuzz target for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
for preset in ci asan; do
    echo "== $preset build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "== $preset tests"
    ctest --preset "$preset" -j "$jobs"
done
echo "== fuzz (${ZARN_FUZZ_SECONDS:-30} s per target, in parallel)"
bash fuzz/run.sh -t "${ZARN_FUZZ_SECONDS:-30}"

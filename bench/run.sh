#!/usr/bin/env bash
# The benchmark in one command: installs what is missing, builds the optimised preset, and times
# zarnmod's status, install and un-install and the maker's save on generated game directories and
# mod-patches (F=200 files of 256 KB, N from about 1000 up to 30000 operations, C=2767 created files),
# next to GNU patch doing the same changes and to the I/O floors. Prints the table and writes it to
# docs/performance.md. Extra arguments go to the benchmark program (for example --runs 3).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target zarnmod zarn_bench
mkdir -p docs
build/release/bench/zarn_bench --zarnmod build/release/cli/zarnmod --out docs/performance.md "$@"

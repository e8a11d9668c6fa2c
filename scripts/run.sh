#!/usr/bin/env bash
# Installs what is missing, builds, and starts the installer program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ -x build/release/patcher/ZarnModPatcher ]; then
    exec build/release/patcher/ZarnModPatcher "$@"
fi
# Until the installer window exists, show the bundled example's status from the command line.
exec build/release/cli/zarnmod status examples/LongerNights/LongerNights.zarn --game examples/game "$@"

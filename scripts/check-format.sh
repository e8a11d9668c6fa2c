#!/usr/bin/env bash
# Fails when a C++ file of the repository is not as the repository's .clang-format writes it, and
# names the files. `clang-format -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
unformatted=$(git ls-files '*.cpp' '*.h' | while read -r f; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"
done)
if [ -n "$unformatted" ]; then
    echo "These files are not as .clang-format writes them (run clang-format -i on them):"
    echo "$unformatted"
    exit 1
fi
echo "== format: every C++ file as .clang-format writes it"

#!/usr/bin/env bash
# Installs what is missing, builds the installer (or, with --maker, the patch maker) and starts it.
# A mod-patch given after it is taken from the caller's folder and opens at once. ZARN_PRESET names
# another build preset than "release" (for example dev, for a debug build).
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."

target=ZarnModPatcher
folder=patcher/ui
if [ "${1:-}" = "--maker" ]; then
    shift
    target=ZarnModMaker
    folder=maker/ui
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    cat >&2 <<MESSAGE
run.sh: there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).
Without one, start it in a virtual X display:
    xvfb-run -a bash scripts/run.sh $*
or with Qt's offscreen platform, which shows nothing but runs the program:
    QT_QPA_PLATFORM=offscreen bash scripts/run.sh $*
(xvfb-run is in the Debian package xvfb.)
MESSAGE
    exit 1
fi

# A relative file name (a word that names a file from where the script was called, or a mod-patch)
# is taken from the caller's folder; options and their values (-platform offscreen) pass as they are.
args=()
options=true
for arg in "$@"; do
    if $options && [ "$arg" = "--" ]; then
        options=false
    elif [ -n "$arg" ] && { ! $options || [ "${arg#-}" = "$arg" ]; } && [ "${arg#/}" = "$arg" ] &&
        { [ -e "$caller/$arg" ] || [ "${arg%.zarn}" != "$arg" ]; }; then
        arg="$caller/$arg"
    fi
    args+=("$arg")
done

preset=${ZARN_PRESET:-release}
bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target "$target"
exec "build/$preset/$folder/$target" ${args[@]+"${args[@]}"}

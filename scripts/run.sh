#!/usr/bin/env bash
# Installs what is missing, builds the application, its plugins and the local demo backend, starts the
# backend on loopback and then the application on the demo prefix (under xvfb-run when there
# is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh
# The optimised build with debug information that users run; `dev` is the debug build for development.
# Configured once: a later run only builds, and the build configures again by itself when a CMake
# file changed.
if [ ! -f build/release/build.ninja ]; then
    cmake --preset release >/dev/null
fi
# Only what runs: the application, its plugins and the local backend (no tests, no benchmarks).
cmake --build --preset release -j "$(nproc)" --target stelo video_output_plugin playwatch_plugin \
    logbridge_plugin devbackend

demo="$root/build/demo"
mkdir -p "$demo"
rm -f "$demo/devbackend.log"
# STELO_DEVBACKEND_ARGS passes options to the backend (e.g. --forced-app-update).
# shellcheck disable=SC2086
build/release/bin/devbackend --demo-prefix "$demo/prefix" --demo-sysroot "$demo/sysroot" \
    ${STELO_DEVBACKEND_ARGS:-} > >(tee "$demo/devbackend.log") 2>&1 &
backend=$!
trap 'kill $backend 2>/dev/null || true' EXIT
# The backend writes what the demo prefix and machine lack before it listens, which takes long on a
# loaded machine after a reset: wait for as long as it lives. It ends with its reason when it cannot
# start (a taken port, say), and the application never starts without it and its demo machine.
if ! grep -q "listening on" "$demo/devbackend.log" 2>/dev/null; then
    echo "run: waiting for the demo backend to write the demo and listen"
fi
until grep -q "listening on" "$demo/devbackend.log" 2>/dev/null; do
    if ! kill -0 "$backend" 2>/dev/null; then
        code=0
        wait "$backend" || code=$?
        echo "run: the demo backend ended (exit code $code) before it listened;" \
            "its output is above and in $demo/devbackend.log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX="$demo/prefix"
    # Wine sets the demo prefix up on the first game start there, without asking for Mono and Gecko.
    export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
    # Only the demo prefix is made here: a prefix the caller names is left as it is, so that the
    # application can tell a mistyped one.
    mkdir -p "$WINEPREFIX/drive_c"
fi
# The demo machine's display, board and network adapter, which the backend wrote before it listened,
# unless the caller names a sysroot.
export STELO_SYSROOT="${STELO_SYSROOT:-$demo/sysroot}"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    build/release/bin/stelo "$@"
else
    xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bin/stelo "$@"
fi

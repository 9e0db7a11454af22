#!/usr/bin/env bash
# Installs what is missing, builds the application and the local demo backend, starts the
# backend on loopback and then the application on the demo prefix (under xvfb-run when there
# is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(nproc)"

demo="$root/build/demo"
mkdir -p "$demo"
if [ -x build/dev/bin/devbackend ]; then
    build/dev/bin/devbackend --demo-prefix "$demo/prefix" &
    backend=$!
    trap 'kill $backend 2>/dev/null || true' EXIT
    sleep 1
fi
export WINEPREFIX="${WINEPREFIX:-$demo/prefix}"
mkdir -p "$WINEPREFIX/drive_c"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    build/dev/bin/stelo "$@"
else
    xvfb-run -a -s "-screen 0 1920x1080x24" build/dev/bin/stelo "$@"
fi

#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: first with warnings as errors (preset
# "ci"), then under AddressSanitizer and UndefinedBehaviorSanitizer (preset "asan").
# STELO_TEST_PRESETS="ci" runs only the first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)
status=0
for preset in ${STELO_TEST_PRESETS:-ci asan}; do
    echo "== preset $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    xvfb-run -a -s "-screen 0 1920x1080x24" ctest --preset "$preset" -j "$jobs" --timeout 300 || status=1
done
exit $status

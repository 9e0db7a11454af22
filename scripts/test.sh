#!/usr/bin/env bash
# Installs what is missing, builds and runs every test with warnings as errors (preset "ci"), each
# test in a process of its own; then builds every test program under AddressSanitizer and
# UndefinedBehaviorSanitizer (preset "asan") and runs each program whole, all its tests in one
# process in a shuffled order with a fixed seed (ctest label "whole_program").
# STELO_TEST_PRESETS="ci" runs only the first; STELO_ASAN_ALL=1 also runs each test on its own
# under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)
status=0
for preset in ${STELO_TEST_PRESETS:-ci asan}; do
    echo "== preset $preset"
    cmake --preset "$preset" >/dev/null
    test_args=()
    if [ "$preset" = asan ] && [ -z "${STELO_ASAN_ALL:-}" ]; then
        test_args=(-L whole_program)
    fi
    cmake --build --preset "$preset" -j "$jobs"
    xvfb-run -a -s "-screen 0 1920x1080x24" ctest --preset "$preset" -j "$jobs" --timeout 300 \
        "${test_args[@]}" || status=1
done
exit $status

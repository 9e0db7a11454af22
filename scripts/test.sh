#!/usr/bin/env bash
# Installs what is missing, builds and runs every test with warnings as errors (preset "ci"),
# then builds the tests of the code that reads outside input (label "outside_input") under
# AddressSanitizer and UndefinedBehaviorSanitizer (preset "asan") and runs them again.
# STELO_TEST_PRESETS="ci" runs only the first; STELO_ASAN_ALL=1 builds and runs every test
# under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)
status=0
for preset in ${STELO_TEST_PRESETS:-ci asan}; do
    echo "== preset $preset"
    cmake --preset "$preset" >/dev/null
    build_args=()
    test_args=()
    if [ "$preset" = asan ] && [ -z "${STELO_ASAN_ALL:-}" ]; then
        build_args=(--target outside_input_tests)
        test_args=(-L outside_input)
    fi
    cmake --build --preset "$preset" -j "$jobs" "${build_args[@]}"
    xvfb-run -a -s "-screen 0 1920x1080x24" ctest --preset "$preset" -j "$jobs" --timeout 300 \
        "${test_args[@]}" || status=1
done
exit $status

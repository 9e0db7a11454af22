#!/usr/bin/env bash
# Installs what is missing, builds and runs every test with warnings as errors (preset "ci"), each
# test in a process of its own; then builds every test program under AddressSanitizer and
# UndefinedBehaviorSanitizer (preset "asan") and runs each program whole, all its tests in one
# process in a shuffled order with a fixed seed (ctest label "whole_program").
# While one preset's tests run, which leave most of the cores waiting on timers, windows and Wine,
# the next preset builds beside them at a lower priority; its output follows the tests' output.
# When a test fails, the lines that tell why come again at the very end.
# STELO_TEST_PRESETS="ci" runs only the first; STELO_ASAN_ALL=1 also runs each test on its own
# under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)
read -r -a presets <<<"${STELO_TEST_PRESETS:-ci asan}"

run_tests() {
    local preset=$1
    local test_args=()
    if [ "$preset" = asan ] && [ -z "${STELO_ASAN_ALL:-}" ]; then
        test_args=(-L whole_program)
    fi
    echo "== preset $preset: tests"
    xvfb-run -a -s "-screen 0 1920x1080x24" ctest --preset "$preset" -j "$jobs" --timeout 300 \
        "${test_args[@]}"
}

# Waits for a build started in the background and shows its output; false when it failed.
finish_build() {
    local pid=$1 log=$2 result=0
    wait "$pid" || result=$?
    cat "$log"
    return $result
}

for preset in "${presets[@]}"; do
    cmake --preset "$preset" >/dev/null
done
echo "== preset ${presets[0]}: build"
cmake --build --preset "${presets[0]}" -j "$jobs"

status=0
tested=()
for index in "${!presets[@]}"; do
    preset=${presets[$index]}
    next=${presets[$((index + 1))]:-}
    build_pid=""
    if [ -n "$next" ]; then
        build_log="build/$next/build-output.log"
        echo "== preset $next: build, beside the tests of $preset"
        nice -n 10 cmake --build --preset "$next" -j "$jobs" >"$build_log" 2>&1 &
        build_pid=$!
    fi
    tested+=("build/$preset")
    run_tests "$preset" || status=1
    if [ -n "$build_pid" ]; then
        echo "== preset $next: build output"
        if ! finish_build "$build_pid" "$build_log"; then
            echo "== preset $next: the build failed; its tests do not run"
            status=1
            break
        fi
    fi
done
if [ "$status" -ne 0 ]; then
    # Last, where a log that keeps only the end of this output still shows why.
    echo "== why the failed tests failed"
    python3 scripts/failed-tests.py "${tested[@]}" || true
    echo "== free disk space"
    df -h . /tmp || true
fi
exit $status

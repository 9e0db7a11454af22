#!/usr/bin/env bash
# The digest of a failed test run: ctest runs a small project of stand-in tests for real, and the
# digest names each failed one with the lines that tell why (an assertion with its values, message
# and trace; a crash's report), and nothing of a test that passed, passed by a required text, or
# was disabled.
# shellcheck source-path=SCRIPTDIR source=kit.sh
source "$(dirname "$0")/kit.sh"

copy_script failed-tests.py
copy_script symbolize-log.py
project="$tree/build"
mkdir -p "$project"
cat >"$project/CTestTestfile.cmake" <<'TESTS'
add_test(passes sh -c "echo fine")
add_test(passes_by_text sh -c "echo the awaited text; exit 3")
set_tests_properties(passes_by_text PROPERTIES PASS_REGULAR_EXPRESSION "awaited text")
add_test(asserts sh -c "printf '%s\n' '[ RUN      ] Suite.Case' 'case.cpp:12: Failure' 'Value of: read.has_value()' '  Actual: false' 'Expected: true' 'the reader was stopped: it took longer than 2000 ms' 'Google Test trace:' 'case.cpp:9: the first case' '[  FAILED  ] Suite.Case (3 ms)' 'a last line'; exit 1")
add_test(crashes sh -c "printf '%s\n' 'a line before' '*** fatal signal, stack of the crashing thread:' '/nowhere/test_program(+0x1234) [0x55]'; kill -SEGV \$\$")
add_test(disabled sh -c "exit 1")
set_tests_properties(disabled PROPERTIES DISABLED TRUE)
TESTS
(cd "$project" && ctest >/dev/null 2>&1) && fail "ctest passed a project with failing tests"
digest="$tree/digest"
python3 "$tree/scripts/failed-tests.py" "$project" >"$digest"

expect_count 2 '^== failed in ' "$digest" "the failed tests"
expect_count 1 '^== failed in .*: asserts: ' "$digest" "the failed assertion's test"
expect_count 1 '^== failed in .*: crashes: ' "$digest" "the crashed test"
expect_count 0 ': passes\|: passes_by_text\|: disabled' "$digest" "the tests that did not fail"
for line in 'case.cpp:12: Failure' 'Actual: false' 'it took longer than 2000 ms' 'case.cpp:9: the first case' \
  '\[  FAILED  \] Suite.Case' '\*\*\* fatal signal' 'test_program(+0x1234)'; do
  expect_count 1 "$line" "$digest" "the digest's line '$line'"
done
finish

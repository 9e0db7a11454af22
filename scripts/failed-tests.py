#!/usr/bin/env python3
"""Prints, for each test that failed in a ctest run, the few lines that tell why.

ctest keeps every test's whole output in Testing/Temporary/LastTest.log of its build folder; a
run of hundreds of tests prints far too much to read back from a log that keeps only its start
and its end. This reads that file and writes, for each failed test, its name and result, the
failed assertions of GoogleTest with their messages, the sanitizer's or the crash handler's
report with its first frames (named through symbolize-log.py where the build's debug
information allows), and the test's last lines. The test command prints it last.

    scripts/failed-tests.py <build folder>...
"""

import re
import subprocess
import sys
from pathlib import Path

# Lines of one kind kept for a test, at most.
MAX_ASSERTIONS = 3
MAX_ASSERTION_LINES = 8
MAX_FRAMES = 6
MAX_LAST_LINES = 4
ASSERTION = re.compile(r"^\S+:\d+: Failure$")
SANITIZER = re.compile(r"^==\d+==ERROR: |^SUMMARY: \w+Sanitizer|^\S+:\d+:\d+: runtime error: ")
CRASH = re.compile(r"^\*\*\* fatal signal")
FRAME = re.compile(r"^\s+#\d+ |\(\+0x[0-9a-f]+\) ?\[0x[0-9a-f]+\]$")
TESTING = re.compile(r"^\d+/\d+ Testing: (.*)$")
SEPARATOR = "-" * 58
FAILED_NAME = re.compile(r"^\[  FAILED  \] \S+\.\S+ \(")


def tests(log):
    """(name, result, output lines) for each test the log records."""
    name, output, result = None, None, None
    for line in log:
        line = line.rstrip("\n")
        started = TESTING.match(line)
        if started:
            name, output, result = started.group(1), None, None
        elif name is None:
            continue
        elif line == "Output:":
            output = []
        elif line == "<end of output>":
            result = ""
        elif result is None and output is not None:
            if line != SEPARATOR:
                output.append(line)
        elif result == "" and line and line != SEPARATOR and not line.startswith("Test time"):
            yield name, line, output
            name, output, result = None, None, None


def excerpt(output):
    """The lines of one test's output that tell why it failed."""
    lines, assertions, frames = [], 0, 0
    index = 0
    while index < len(output):
        line = output[index]
        if ASSERTION.match(line) and assertions < MAX_ASSERTIONS:
            # The assertion, its values, its message and its traces, up to GoogleTest's next line.
            assertions += 1
            end = index + 1
            while end < len(output) and end - index <= MAX_ASSERTION_LINES and not output[end].startswith("["):
                end += 1
            lines.extend(output[index:end])
            index = end
            continue
        if SANITIZER.search(line) or CRASH.match(line) or FAILED_NAME.match(line):
            lines.append(line)
            frames = 0
        elif FRAME.search(line) and lines and frames < MAX_FRAMES and (
            SANITIZER.search(lines[-1 - frames]) or CRASH.match(lines[-1 - frames])
        ):
            lines.append(line)
            frames += 1
        index += 1
    tail = [line for line in output if line.strip()][-MAX_LAST_LINES:]
    tail = [line for line in tail if line not in lines]
    return lines + (["  ... its last lines:"] + tail if tail else [])


def symbolized(lines):
    script = Path(__file__).with_name("symbolize-log.py")
    try:
        done = subprocess.run(
            [sys.executable, str(script)], input="\n".join(lines) + "\n", capture_output=True, text=True, timeout=120
        )
    except (OSError, subprocess.TimeoutExpired):
        return lines
    return done.stdout.splitlines() if done.returncode == 0 else lines


def main():
    for folder in sys.argv[1:]:
        log = Path(folder) / "Testing" / "Temporary" / "LastTest.log"
        if not log.is_file():
            continue
        with log.open(errors="replace") as file:
            for name, result, output in tests(file):
                if result.startswith("Test Pass"):
                    continue
                print(f"== failed in {folder}: {name}: {result}")
                for line in symbolized(excerpt(output or [])):
                    print("   " + line[:300])


if __name__ == "__main__":
    main()

# shellcheck shell=bash
# The script tests' kit: a copy of the repository's scripts in a temporary tree, stand-in programs
# on PATH ahead of the real ones, and a clock of its own. Sourced by each *_test.sh.
set -euo pipefail

source_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
stand_ins="$tree/stand-ins"
mkdir -p "$tree/scripts" "$stand_ins"
export PATH="$stand_ins:$PATH"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# copy_script <name>: the repository's scripts/<name> into the tree, where it runs as in a clone.
copy_script() {
  cp "$source_scripts/$1" "$tree/scripts/$1"
}

# stand_in <path>: an executable bash script at <path> (below the tree, or a bare name for one on
# PATH) whose body is read from the standard input.
stand_in() {
  local path=$1
  case "$path" in
  */*) path="$tree/$path" ;;
  *) path="$stand_ins/$path" ;;
  esac
  mkdir -p "$(dirname "$path")"
  { echo '#!/usr/bin/env bash'; cat; } >"$path"
  chmod +x "$path"
}

# The scripts' sleep returns at once and moves the tree's clock on by what it was asked for, so that
# a test sees how long a script would have waited without waiting it. The clock counts milliseconds;
# `clock` reads it.
clock_file="$tree/clock"
echo 0 >"$clock_file"
export STAND_IN_CLOCK="$clock_file"
stand_in sleep <<'BODY'
whole=${1%%.*}
fraction=000
if [ "$whole" != "$1" ]; then fraction="${1#*.}000"; fi
echo $(($(<"$STAND_IN_CLOCK") + 10#${whole:-0} * 1000 + 10#${fraction:0:3})) >"$STAND_IN_CLOCK"
BODY
clock() { cat "$clock_file"; }

# expect_count <count> <pattern> <file> <what>
expect_count() {
  local found
  found=$(grep -c -e "$2" "$3" || true)
  [ "$found" -eq "$1" ] || fail "$4: $found lines with '$2', expected $1 in:
$(cat "$3")"
}

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures failed" >&2
    exit 1
  fi
  echo "passed"
}

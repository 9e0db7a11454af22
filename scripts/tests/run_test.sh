#!/usr/bin/env bash
# The run command's demo start against a stand-in backend: the application starts only once the
# backend listens, on the demo machine the backend wrote, however long the backend takes, and never
# when the backend ends before it listens; the command says once that it waits.
# shellcheck source-path=SCRIPTDIR source=kit.sh
source "$(dirname "$0")/kit.sh"

copy_script run.sh
# What run.sh does before the demo: the set-up and the build, done here.
stand_in scripts/install-deps.sh <<<'exit 0'
stand_in cmake <<<'exit 0'
mkdir -p "$tree/build/release"
touch "$tree/build/release/build.ninja"
# The application: says what it runs on.
stand_in build/release/bin/stelo <<'BODY'
echo "stelo ran with STELO_SYSROOT=${STELO_SYSROOT:-unset}" >>"$STAND_IN_APP_LOG"
BODY
# The backend writes the demo machine and listens once the script has waited STAND_IN_LISTEN_AFTER
# seconds on the tree's clock, or ends with its reason once it has waited STAND_IN_DIE_AFTER. Its
# own waits are real ones, for as long as the script that started it lives.
stand_in build/release/bin/devbackend <<'BODY'
while [ $# -gt 0 ]; do
  if [ "$1" = --demo-sysroot ]; then sysroot=$2; fi
  shift
done
while kill -0 "$PPID" 2>/dev/null; do
  now=$(<"$STAND_IN_CLOCK")
  now=${now:-0}
  if [ -n "${STAND_IN_DIE_AFTER:-}" ] && ((now >= STAND_IN_DIE_AFTER * 1000)); then
    echo "devbackend: cannot listen on 127.0.0.1:18080"
    exit 1
  fi
  if [ -n "${STAND_IN_LISTEN_AFTER:-}" ] && ((now >= STAND_IN_LISTEN_AFTER * 1000)); then
    if [ ! -d "$sysroot" ]; then
      mkdir -p "$sysroot"
      echo "devbackend: listening on http://127.0.0.1:18080"
    fi
  fi
  command -p sleep 0.02
done
BODY
export STAND_IN_APP_LOG="$tree/app.log"
export DISPLAY=:99
unset STELO_SYSROOT WINEPREFIX

# run_demo <name> <variable=value>: runs the copied run.sh with the backend so set; its output
# (both streams) in $tree/<name>.out, its exit code in $status.
run_demo() {
  : >"$STAND_IN_APP_LOG"
  echo 0 >"$clock_file"
  rm -rf "$tree/build/demo"
  status=0
  env "$2" bash "$tree/scripts/run.sh" >"$tree/$1.out" 2>&1 || status=$?
}

# A backend that listens only after 20 s, longer than a fixed wait of the past (10 s) and than a
# demo reset took on a loaded machine (14 s).
run_demo late STAND_IN_LISTEN_AFTER=20
[ "$status" -eq 0 ] || fail "late backend: exit code $status: $(cat "$tree/late.out")"
expect_count 1 "^stelo ran with STELO_SYSROOT=$tree/build/demo/sysroot\$" "$STAND_IN_APP_LOG" \
  "late backend: the application on the demo machine"
expect_count 1 "waiting for the demo backend" "$tree/late.out" "late backend: the waiting line"
[ "$(clock)" -ge 20000 ] || fail "late backend: waited only $(clock) ms"

# A backend that cannot listen: its reason, a failure, and no application.
run_demo dies STAND_IN_DIE_AFTER=5
[ "$status" -ne 0 ] || fail "dying backend: exit code 0"
expect_count 1 "^devbackend: cannot listen on 127.0.0.1:18080\$" "$tree/dies.out" "dying backend: its reason"
expect_count 1 "the demo backend ended (exit code 1) before it listened" "$tree/dies.out" \
  "dying backend: the run command's line"
expect_count 0 "stelo ran" "$STAND_IN_APP_LOG" "dying backend: the application"

finish

#!/usr/bin/env bash
# The set-up waits for the package manager's lock in the user's language too: under a German
# locale, with an apt-get that answers in the language of its environment and finds the lock held
# a few times, the script says once that it waits and installs; an error that is not the lock
# still ends it at once with apt's words.
# shellcheck source-path=SCRIPTDIR source=kit.sh
source "$(dirname "$0")/kit.sh"

copy_script install-deps.sh
stand_in scripts/install-fonts.sh <<<'exit 0'
# Every package is missing; the user may use sudo.
stand_in dpkg-query <<<'exit 0'
stand_in sudo <<<'exec "$@"'
# apt-get speaks the language gettext would choose for its environment: LC_ALL, else LC_MESSAGES,
# else LANG names the locale; LANGUAGE names the languages unless that locale is C. It fails with
# the lock's message STAND_IN_LOCKED_TIMES times, with another error when STAND_IN_ERROR is set, and
# then succeeds; each call is a line in STAND_IN_APT_LOG.
stand_in apt-get <<'BODY'
locale=${LC_ALL:-${LC_MESSAGES:-${LANG:-C}}}
language=$locale
if [ "$locale" != C ] && [ "$locale" != POSIX ] && [ -n "${LANGUAGE:-}" ]; then
  language=$LANGUAGE
fi
calls=$(($(wc -l <"$STAND_IN_APT_LOG") + 1))
echo "apt-get $*" >>"$STAND_IN_APT_LOG"
if [ -n "${STAND_IN_ERROR:-}" ]; then
  case "$language" in
  de*) echo "E: Paket stelo-nirgends kann nicht gefunden werden." >&2 ;;
  *) echo "E: Unable to locate package stelo-nowhere" >&2 ;;
  esac
  exit 100
fi
if [ "$calls" -le "$STAND_IN_LOCKED_TIMES" ]; then
  case "$language" in
  de*) echo "E: Sperre /var/lib/dpkg/lock-frontend konnte nicht erlangt werden. Sie wird von Prozess 4242 (apt-get) gehalten." >&2 ;;
  *) echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2 ;;
  esac
  exit 100
fi
BODY
export STAND_IN_APT_LOG="$tree/apt.log"

# install <name> <variable=value>...: the copied script under a German locale; its output in
# $tree/<name>.out, its exit code in $status.
install() {
  local name=$1
  shift
  : >"$STAND_IN_APT_LOG"
  status=0
  env LC_ALL=de_DE.UTF-8 LANGUAGE=de LANG=de_DE.UTF-8 "$@" bash "$tree/scripts/install-deps.sh" \
    >"$tree/$name.out" 2>&1 || status=$?
}

install locked STAND_IN_LOCKED_TIMES=3
[ "$status" -eq 0 ] || fail "held lock: exit code $status: $(cat "$tree/locked.out")"
expect_count 4 "^apt-get .* update" "$STAND_IN_APT_LOG" "held lock: the package lists' update, until the lock is free"
expect_count 1 "^apt-get .* install .* build-essential" "$STAND_IN_APT_LOG" "held lock: the install"
expect_count 1 "holds the package manager's lock, waiting for it" "$tree/locked.out" "held lock: the waiting line"

install error STAND_IN_LOCKED_TIMES=0 STAND_IN_ERROR=1
[ "$status" -ne 0 ] || fail "another error: exit code 0"
expect_count 1 "^apt-get" "$STAND_IN_APT_LOG" "another error: apt-get's calls"
expect_count 1 "^E: " "$tree/error.out" "another error: apt's words"
expect_count 0 "waiting for it" "$tree/error.out" "another error: the waiting line"

finish

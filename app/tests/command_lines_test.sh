#!/usr/bin/env bash
# Every program reads its command line the same way: --help prints the usage and the options
# to standard output with status 0; an unknown option, a missing value or a bad value is one
# fixed line on standard error, the usage after it, and status 2, before anything starts.
# Usage: command_lines_test.sh BIN_DIR
set -uo pipefail
bin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# PROGRAM, then an option with a bad value and the line it gets.
cases=(
  "chess-app|--tutorial-stage 9|--tutorial-stage: bad value for tutorial-stage"
  "chess-bot|--rate many|--rate: bad value for rate"
  "chess-cli|--pieces|missing value for --pieces"
  "chess-match-server|--port 70000|--port: bad value for port"
  "chess-backend|--threads -3|--threads: bad value for threads"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r program bad line <<<"$entry"
  # The environment stays out of it: no settings file or address of this machine is read.
  run() { env -i HOME="$work" PATH="$PATH" "$bin/$program" "$@" >"$work/out" 2>"$work/err"; }

  run --help; status=$?
  [ "$status" -eq 0 ] || fail "$program --help: status $status"
  head -1 "$work/out" | grep -q "^usage: $program " || fail "$program --help: no usage line"
  grep -q '^Options:$' "$work/out" || fail "$program --help: no options"
  grep -q '^  --' "$work/out" || fail "$program --help: no option rows"
  [ -s "$work/err" ] && fail "$program --help wrote to standard error"

  for args in "--no-such-option|--no-such-option: unknown setting no-such-option" "$bad|$line"; do
    IFS='|' read -r given expected <<<"$args"
    # shellcheck disable=SC2086
    run $given; status=$?
    [ "$status" -eq 2 ] || fail "$program $given: status $status"
    [ "$(head -1 "$work/err")" = "$program: $expected" ] ||
      fail "$program $given: '$(head -1 "$work/err")' instead of '$program: $expected'"
    sed -n 2p "$work/err" | grep -q "^usage: $program " || fail "$program $given: no usage"
    [ -s "$work/out" ] && fail "$program $given wrote to standard output"
  done
done
[ "$failures" -eq 0 ] || exit 1
echo "PASS"

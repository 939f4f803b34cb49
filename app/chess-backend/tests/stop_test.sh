#!/usr/bin/env bash
# A stopped chess-backend stops the match servers it started, its warm pool included, whether
# it gets SIGTERM (as ./run sends when the app closes) or SIGHUP (its terminal closed), and an
# idle keep-alive connection does not hold the stop up.
#
#   stop_test.sh CHESS_BACKEND STAND_IN_MATCH_SERVER
set -euo pipefail
# shellcheck source=testing/backend.sh
source "$(dirname "$0")/../../../testing/backend.sh"
backend=$1 server=$2
work=$(mktemp -d /tmp/chess-backend-stop-XXXXXX)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill -9 "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; cat "$work"/*/backend.log >&2; exit 1; }

take_port_block
first=$port_first
last=$((first + 9))
ports=$(seq -s '|' "$first" "$last")
# The stand-in servers of this test's port range (each waits in "sleep 600.PORT").
servers() { pgrep -fc "^sleep 600\.($ports)\$" || true; }

for signal in TERM HUP; do
  mkdir "$work/$signal"
  if ! start_backend "$backend" "$work/$signal" --match-server-builds "default=$server" \
    --match-server-pool 2 --match-server-ports "$first-$last"; then
    pid=$backend_pid
    fail "chess-backend did not start"
  fi
  pid=$backend_pid
  port=${url##*:}
  # A bound on a hang only: a loaded machine may take a while to start both.
  for _ in $(seq 600); do
    [ "$(servers)" -ge 2 ] && break
    sleep 0.05
  done
  [ "$(servers)" -eq 2 ] || fail "the warm pool did not start ($signal)"
  exec 3<>"/dev/tcp/127.0.0.1/$port"  # an idle connection, open while the backend stops
  kill -"$signal" "$pid"
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && fail "chess-backend did not stop on SIG$signal"
  wait "$pid" || fail "chess-backend failed on SIG$signal"
  pid=""
  exec 3>&-
  grep -q '^Stopped$' "$work/$signal/backend.log" ||
    fail "chess-backend did not stop in order on SIG$signal"
  [ "$(servers)" -eq 0 ] || fail "match servers outlived the backend stopped by SIG$signal"
done
echo "stop test passed"

# Sourced by the shell tests and benchmarks that need a chess-backend.
# shellcheck source=testing/port_block.sh
source "$(dirname "${BASH_SOURCE[0]}")/port_block.sh"
#
# start_backend PROGRAM FOLDER [ARGUMENT...]: starts chess-backend on a free loopback port with
# a fresh SQLite file and balance folder in FOLDER (its output in FOLDER/backend.log) and sets
# backend_pid and url; fails when it does not say where it listens within 10 s.
start_backend() {
  local program=$1 dir=$2
  shift 2
  "$program" --listen 127.0.0.1:0 --db "sqlite:$dir/db.sqlite" --balance-dir "$dir/balance" \
    "$@" >"$dir/backend.log" 2>&1 &
  backend_pid=$!
  url=""
  for _ in $(seq 200); do
    # The log may not exist yet: the backend opens it once it runs.
    url=$(sed -n 's/^Listening on \([0-9.:]*\) .*/http:\/\/\1/p' "$dir/backend.log" 2>/dev/null || true)
    [ -n "$url" ] && return 0
    sleep 0.05
  done
  return 1
}

# use_test_folder PREFIX: a fresh folder for the test in $work; when the script exits the
# backend it started (if any) is stopped and the folder removed. fail MESSAGE prints the
# folder's logs and ends the script.
use_test_folder() {
  work=$(mktemp -d "/tmp/$1-XXXXXX")
  backend_pid=""
  trap stop_backend_and_remove_folder EXIT
}
stop_backend_and_remove_folder() {
  if [ -n "$backend_pid" ]; then kill "$backend_pid" 2>/dev/null; wait "$backend_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
fail() { echo "FAIL: $*" >&2; for f in "$work"/*.log; do echo "== $f" >&2; cat "$f" >&2; done; exit 1; }
# await_log NAME TEXT [SECONDS]: waits up to SECONDS (default 60) for TEXT in $work/NAME.log,
# written by a running program.
await_log() {
  for _ in $(seq $((${3:-60} * 10))); do grep -qF "$2" "$work/$1.log" 2>/dev/null && return 0; sleep 0.1; done
  fail "$1 never logged \"$2\""
}

# play_against_app_ai: the play switch of the started backend's tables at "0", so the menu's
# match is played against the AI in the app.
play_against_app_ai() {
  sed -i 's/^\(Play switch[^,]*\),1$/\1,0/' "$work/balance/other_parameters.csv"
  grep -q '^Play switch[^,]*,0$' "$work/balance/other_parameters.csv" || fail "the play switch was not set"
}

#!/usr/bin/env bash
# chess-backend killed with SIGKILL in the middle of a load of writes, and started again on the
# same store and port: every write it acknowledged is there with its text, nothing half
# written, and the players' next requests, with the sessions they held, work.
# Eight players each write numbered keys of user data as fast as the backend answers; the
# kill comes once 200 writes have been acknowledged, while all of them are still writing.
#
#   killed_backend_test.sh CHESS_BACKEND
set -euo pipefail
# shellcheck source=testing/backend.sh
source "$(dirname "$0")/../../../testing/backend.sh"
backend=$1
use_test_folder chess-backend-killed
players=8
start_backend "$backend" "$work" || fail "chess-backend did not start"
port=${url##*:}

field() { sed -n "s/.*\"$1\":\"\([^\"]*\)\".*/\1/p"; }

for p in $(seq "$players"); do
  answer=$(curl -sf -X POST "$url/v1/auth/device" \
    -d "{\"titleId\":\"CHESSVARIANT\",\"deviceId\":\"killed-$p\",\"createAccount\":true}") ||
    fail "player $p did not sign in"
  field sessionToken <<<"$answer" >"$work/token-$p"
  field accountId <<<"$answer" >"$work/account-$p"
done

# One player: writes key N with text "value-N-PLAYER" until told to stop; each acknowledged
# write is noted. A refused connection (the backend is down) is tried again.
writer() {
  local p=$1 n=0 token account
  token=$(cat "$work/token-$p") account=$(cat "$work/account-$p")
  while [ ! -e "$work/stop" ]; do
    n=$((n + 1))
    if curl -sf -o /dev/null --max-time 10 -X POST "$url/v1/players/$account/data" \
      -H "Authorization: Bearer $token" -d "{\"data\":{\"k$n\":\"value-$n-$p\"}}"; then
      echo "$n" >>"$work/acked-$p"
    else
      sleep 0.05
    fi
  done
}
for p in $(seq "$players"); do : >"$work/acked-$p"; writer "$p" & done

acked() { cat "$work"/acked-* | wc -l; }
for _ in $(seq 600); do
  [ "$(acked)" -ge 200 ] && break
  sleep 0.05
done
[ "$(acked)" -ge 200 ] || fail "the writers did not get 200 writes acknowledged"
kill -KILL "$backend_pid"
wait "$backend_pid" 2>/dev/null || true
before=$(acked)
mv "$work/backend.log" "$work/backend-killed.log"

# The same store and port, as a supervisor restarts it.
"$backend" --listen "127.0.0.1:$port" --db "sqlite:$work/db.sqlite" --balance-dir "$work/balance" \
  >"$work/backend.log" 2>&1 &
backend_pid=$!
for _ in $(seq 200); do
  grep -q '^Listening on ' "$work/backend.log" 2>/dev/null && break
  sleep 0.05
done
grep -q '^Listening on ' "$work/backend.log" || fail "chess-backend did not start again"
# The writers go on against the restarted backend until each has 10 more writes acknowledged.
for p in $(seq "$players"); do
  for _ in $(seq 600); do
    [ "$(wc -l <"$work/acked-$p")" -ge $((before / players + 10)) ] && break
    sleep 0.05
  done
done
touch "$work/stop"
wait $(jobs -p | grep -v "^$backend_pid$") 2>/dev/null || true
[ "$(acked)" -gt "$before" ] || fail "no write was acknowledged after the restart"

# Every acknowledged key is there with its own text; each player's session still works.
for p in $(seq "$players"); do
  data=$(curl -sf "$url/v1/players/$(cat "$work/account-$p")/data" \
    -H "Authorization: Bearer $(cat "$work/token-$p")") ||
    fail "player $p's session does not work after the restart"
  while read -r n; do
    grep -q "\"k$n\":\"value-$n-$p\"" <<<"$data" || fail "player $p's acknowledged write $n is lost"
  done <"$work/acked-$p"
  # Whatever else is stored is a whole write of this player's (one that was not acknowledged).
  extra=$(grep -o '"k[0-9]*":"[^"]*"' <<<"$data" | grep -v -E '^"k([0-9]+)":"value-\1-'"$p"'"$' || true)
  [ -z "$extra" ] || fail "player $p has a damaged write: $extra"
done
echo "killed backend: $before writes acknowledged before the kill, $(acked) in all, none lost"

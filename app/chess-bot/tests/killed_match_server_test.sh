#!/usr/bin/env bash
# A match server killed with SIGKILL in the middle of a game: two bots meet through the queue
# of a chess-backend on a free loopback port, one of them never moves (so the game is surely
# still on), and once both play their sides the server's process is killed. Both bots see
# the connection stop, try in vain to come back to their seats, and end without a result, and nothing of the game is stored: no game
# report, both players' statistics and progress as they were before the game. The backend
# forgets the dead server.
#
#   killed_match_server_test.sh CHESS_BOT CHESS_BACKEND CHESS_MATCH_SERVER
set -euo pipefail
# shellcheck source=testing/backend.sh
source "$(dirname "$0")/../../../testing/backend.sh"
bot=$1 backend=$2 server=$3
# The bots try to come back to their seats for the seat's grace time (and a margin) before
# they give up: the allocated servers keep seats briefly, so the test stays short.
export CHESS_MATCH_RECONNECT_SECONDS=2
take_port_block
use_test_folder chess-bot-killed-server
secret=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')

# Each allocated server logs under its process id.
mkdir "$work/servers"
printf '#!/bin/sh\nexec "%s" "$@" >"%s/servers/$$.log" 2>&1\n' "$server" "$work" >"$work/server.sh"
chmod +x "$work/server.sh"
start_backend "$backend" "$work" --secret-key "$secret" \
  --match-server-builds "default=$work/server.sh" --match-server-ports "$port_range" ||
  fail "chess-backend did not start"

run_bot() {  # NAME DEVICE ARGS...
  local name=$1 device=$2; shift 2
  timeout 120 "$bot" --backend "$url" --device "$device" --name "$name" --max-seconds 90 \
    --queue --ticket-poll 1 "$@" >"$work/$name.log" 2>&1
}
run_bot Mover killed-mover --rate 1000 & a=$!
run_bot Still killed-still --rate 1010 --stop-moving & b=$!

# Both players have their sides on one server: that server goes, at once.
victim=""
for _ in $(seq 600); do
  if grep -q '^color ' "$work/Mover.log" 2>/dev/null && grep -q '^color ' "$work/Still.log" 2>/dev/null; then
    victim=$(grep -l '^Board.BothPlayersConnected' "$work"/servers/*.log 2>/dev/null | head -1 || true)
    [ -n "$victim" ] && break
  fi
  sleep 0.05
done
[ -n "$victim" ] || fail "the bots did not start a game"
pid=$(basename "$victim" .log)
kill -KILL "$pid"

status_a=0 status_b=0
wait $a || status_a=$?
wait $b || status_b=$?
for n in Mover Still; do
  grep -q '^Client connection stopped' "$work/$n.log" || fail "$n did not see the connection stop"
  grep -q '^result ' "$work/$n.log" && fail "$n has a result of a game that did not end"
done
[ "$status_a" = 1 ] && [ "$status_b" = 1 ] || fail "the bots ended with $status_a and $status_b, not 1"
grep -q '^Event GameEnd sent\|^PlayerStatistics updated\|^UserData updated' "$victim" &&
  fail "the killed server stored a result"

# Nothing of the game in the store: no game report, the players' records as before it.
events=$(curl -sf -H "X-Secret-Key: $secret" "$url/v1/server/events?name=GameResult1") ||
  fail "the game reports cannot be read"
[ "$events" = '{"events":[]}' ] || fail "a game report was stored: $events"
for n in Mover Still; do
  device=$([ "$n" = Mover ] && echo killed-mover || echo killed-still)
  answer=$(curl -sf -X POST "$url/v1/auth/device" \
    -d "{\"titleId\":\"CHESSVARIANT\",\"deviceId\":\"$device\",\"createAccount\":false}") ||
    fail "$n cannot sign in again"
  token=$(sed -n 's/.*"sessionToken":"\([^"]*\)".*/\1/p' <<<"$answer")
  account=$(sed -n 's/.*"accountId":"\([^"]*\)".*/\1/p' <<<"$answer")
  stats=$(curl -sf "$url/v1/players/$account/statistics?names=Wins,Losses" -H "Authorization: Bearer $token")
  grep -q '{"name":"Wins","value":0}' <<<"$stats" && grep -q '{"name":"Losses","value":0}' <<<"$stats" ||
    fail "$n's statistics changed: $stats"
  progress=$(curl -sf "$url/v1/players/$account/data?keys=ProgressData" -H "Authorization: Bearer $token")
  grep -q 'battlePassPoints\\":0[,}]' <<<"$progress" || fail "$n's progress changed: $progress"
done

# The backend's reaper forgets the dead server: the next game gets a server of its own.
for _ in $(seq 200); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
run_bot Next1 killed-next-1 --rate 1000 & a=$!
run_bot Next2 killed-next-2 --rate 1010 & b=$!
wait $a || fail "Next1 did not finish its game after the kill"
wait $b || fail "Next2 did not finish its game after the kill"
echo "killed match server: both bots disconnected, nothing stored, the next game played"

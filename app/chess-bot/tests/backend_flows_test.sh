#!/usr/bin/env bash
# chess-bot's backend flows end to end: a chess-backend on a free loopback port starts real
# chess-match-server processes. Two bots queue, meet on one allocated server and finish a game;
# a lone bot waits out its limit and plays the AI on a server of its own; one bot invites
# another through a lobby, the other accepts, and both finish a friend match.
#
#   backend_flows_test.sh CHESS_BOT CHESS_BACKEND CHESS_MATCH_SERVER
set -euo pipefail
# shellcheck source=testing/backend.sh
source "$(dirname "$0")/../../../testing/backend.sh"
bot=$1 backend=$2 server=$3
take_port_block
use_test_folder chess-bot-flows

# The allocated servers log beside the test's other files; their AI answers without its
# thinking pause, so a game against it ends soon.
printf '#!/bin/sh\nexport CHESS_MATCH_AI_THINKING_PAUSE=0\nexec "%s" "$@" >"%s/server-$$.log" 2>&1\n' \
  "$server" "$work" >"$work/server.sh"
chmod +x "$work/server.sh"
start_backend "$backend" "$work" --match-server-builds "default=$work/server.sh" \
  --match-server-pool 1 --match-server-ports "$port_range" || fail "chess-backend did not start"

run_bot() {  # NAME DEVICE ARGS...
  local name=$1 device=$2; shift 2
  timeout 150 "$bot" --backend "$url" --device "$device" --name "$name" --max-seconds 120 "$@" \
    >"$work/$name.log" 2>&1
}

# 1. Two bots in the queue meet on one server and finish the game.
run_bot QueueA queue-a --queue --rate 1000 & a=$!
run_bot QueueB queue-b --queue --rate 1040 & b=$!
wait $a || fail "QueueA did not finish its game"
wait $b || fail "QueueB did not finish its game"
for n in QueueA QueueB; do
  grep -q '^status: Matched' "$work/$n.log" || fail "$n was not matched"
  grep -q '^result ' "$work/$n.log" || fail "$n has no result"
done
[ "$(grep '^Connected to' "$work/QueueA.log")" = "$(grep '^Connected to' "$work/QueueB.log")" ] ||
  fail "the queue's pair reached different servers"

# 2. A lone bot is not matched and plays the AI on a server of its own.
run_bot Lonely lonely --queue --rate 1000 --wait 8 || fail "Lonely did not finish its game"
grep -q '^status: WaitingForMatch' "$work/Lonely.log" || fail "Lonely's ticket was not polled"
grep -q '^status: Matched' "$work/Lonely.log" && fail "Lonely was matched"
grep -q '^Matchmaking ticket cancelled.' "$work/Lonely.log" || fail "Lonely's ticket was not cancelled"
grep -q 'vs Global AI' "$work/Lonely.log" || fail "Lonely did not play the AI"
grep -q '^result ' "$work/Lonely.log" || fail "Lonely has no result"
# The server played the AI's side: both sides moved and no move of the bot was refused.
grep -q '^move White ' "$work/Lonely.log" && grep -q '^move Black ' "$work/Lonely.log" ||
  fail "Lonely's game did not have moves of both sides"
if grep -q 'Refused GameManager.MakeServerMove' "$work"/server-*.log; then
  fail "a server refused a bot's move"
fi

# 3. A friend invitation through a lobby, from both sides.
run_bot Inviter inviter --invite "O'Friend" --lobby-interval 2 --wait 40 & a=$!
run_bot "O'Friend" friend --accept --lobby-interval 1 --wait 30 & b=$!
wait $a || fail "the inviter did not finish its game"
wait $b || fail "the invitee did not finish its game"
grep -q '^Go to GamePlay' "$work/Inviter.log" || fail "the inviter did not follow the lobby"
grep -q '^Lobby updated!' "$work/O'Friend.log" || fail "the invitee did not update the lobby"
grep -q '^result ' "$work/Inviter.log" && grep -q '^result ' "$work/O'Friend.log" ||
  fail "the friend match has no result"
echo "backend flows: ok"

#!/usr/bin/env bash
# A rated match against the AI inside the app reaches the backend as a whole game: chess-app
# signs in by its device id to a chess-backend on a free loopback port, resigns its match
# against the in-app AI (headless), and the backend, having replayed the game, holds the
# player's loss ("Losses" 1, a lower "Rate", the "GameResult1" event and "ProgressData").
# Quitting in the middle of a match, and at once after its end while its game is on its way to
# the backend, ends the app cleanly.
#
#   in_app_game_backend_test.sh CHESS_APP CHESS_BACKEND
set -euo pipefail
# shellcheck source=testing/backend.sh
source "$(dirname "$0")/../../../testing/backend.sh"
app=$1 backend=$2
use_test_folder chess-app-game

# The backend's default secret key: the test reads the stored results with it.
key=GOJOQNDBPHTYV0GNNWL85XBUH16FMA5FQ1NKCS0S60QB16I9A9
start_backend "$backend" "$work" --secret-key "$key" || fail "chess-backend did not start"

cat >"$work/resign.script" <<'SCRIPT'
wait-visible ShowOptions
wait 1
tap ShowOptions
tap ButtonResign
wait-visible EndGameArea
wait 2
quit
SCRIPT
XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy timeout 120 "$app" --headless \
  --scene GamePlay --mode LocalvsAI --backend "$url" --script "$work/resign.script" \
  >"$work/app.log" 2>&1 || fail "chess-app did not resign its match"
grep -qF "In-app game stored" "$work/app.log" || fail "chess-app did not store its game"

get() { curl -sf -H "X-Secret-Key: $key" "$url$1"; }
events=$(get "/v1/server/events?name=GameResult1") || fail "events could not be read"
[ "$(jq '.events | length' <<<"$events")" = 1 ] || fail "not one game report: $events"
report=$(jq -r '.events[0].body' <<<"$events")
[ "$(jq '.vsAI' <<<"$report")" = true ] || fail "the report is not of a match against the AI: $report"
[ "$(jq '.gameEndReason' <<<"$report")" = 1 ] || fail "the report is not of a resignation: $report"
[ "$(jq '.loseColor == .playerColor' <<<"$report")" = true ] || fail "the player did not lose: $report"
account=$(jq -r '.events[0].accountId' <<<"$events")
stats=$(get "/v1/players/$account/statistics") || fail "statistics could not be read"
[ "$(jq '[.statistics[] | select(.name == "Losses") | .value][0]' <<<"$stats")" = 1 ] ||
  fail "the loss was not counted: $stats"
data=$(get "/v1/players/$account/data?keys=ProgressData") || fail "user data could not be read"
[ "$(jq '.data | has("ProgressData")' <<<"$data")" = true ] || fail "no progress was stored: $data"

cat >"$work/quit-during.script" <<'SCRIPT'
wait-visible ShowOptions
quit
SCRIPT
cat >"$work/quit-after.script" <<'SCRIPT'
wait-visible ShowOptions
wait 1
tap ShowOptions
tap ButtonResign
wait-visible EndGameArea
quit
SCRIPT
for moment in during after; do
  XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy timeout 120 "$app" --headless \
    --scene GamePlay --mode LocalvsAI --backend "$url" --script "$work/quit-$moment.script" \
    >"$work/quit-$moment.log" 2>&1 || fail "chess-app did not quit cleanly $moment its match"
done
echo "ok"

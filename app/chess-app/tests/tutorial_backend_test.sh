#!/usr/bin/env bash
# The tutorial's saves reach a chess-backend: chess-app signs in by its device id to a
# chess-backend on a free loopback port, the first tutorial board is won by taps (headless),
# and the backend then holds the "TutorialStepPasted" event of stage 0 and a "MainData" text
# with the next stage. A second start of the app signs in to the same account; without the
# backend the failures are logged and the tutorial goes on.
#
#   tutorial_backend_test.sh CHESS_APP CHESS_BACKEND
set -euo pipefail
# shellcheck source=testing/backend.sh
source "$(dirname "$0")/../../../testing/backend.sh"
app=$1 backend=$2
use_test_folder chess-app-backend

# The backend's default secret key: the test reads the stored events and data with it.
key=GOJOQNDBPHTYV0GNNWL85XBUH16FMA5FQ1NKCS0S60QB16I9A9
start_backend "$backend" "$work" --secret-key "$key" ||
  fail "chess-backend did not start"

# Stage 1: the Queen of the one column takes the black King; the stage's save and event go
# out while the next board is shown.
cat >"$work/win.script" <<'SCRIPT'
wait-text TutorialBlock/Stage Stage 1 of 4: capture the black King!
wait 1
tap Place_1_0
wait-visible Marker
tap Place_7_0
wait-text TutorialBlock/Stage Stage 2 of 4: capture the black King!
wait 2
quit
SCRIPT
run_app() {  # LOG SCRIPT
  XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy timeout 120 "$app" --headless \
    --scene GamePlay --tutorial-stage 0 --backend "$url" --script "$2" >"$work/$1.log" 2>&1
}
run_app app "$work/win.script" || fail "chess-app did not win the first board"
for line in AutoDeviceLogin OnAutoDeviceLoginSuccess "TutorialStepPasted Stage1x8" \
  "Event step pasted sent"; do
  grep -qF "$line" "$work/app.log" || fail "chess-app did not log \"$line\""
done
grep -qF "Error: " "$work/app.log" && fail "chess-app logged an error"
grep -qF "Tutorial step save error" "$work/app.log" && fail "the stage was not saved"

get() { curl -sf -H "X-Secret-Key: $key" "$url$1"; }
events=$(get "/v1/server/events?name=TutorialStepPasted") || fail "events could not be read"
[ "$(jq '.events | length' <<<"$events")" = 1 ] || fail "not one stage event: $events"
[ "$(jq -r '.events[0].body' <<<"$events" | jq -c .)" = '{"TutorialStep":0}' ] ||
  fail "wrong event body: $events"
account=$(jq -r '.events[0].accountId' <<<"$events")
data=$(get "/v1/players/$account/data?keys=MainData") || fail "user data could not be read"
main=$(jq -r '.data.MainData' <<<"$data")
[ "$(jq '.tutorialStage' <<<"$main")" = 1 ] || fail "MainData does not hold the next stage: $main"
[ "$(jq -r 'keys_unsorted | join(",")' <<<"$main")" = \
  "tutorialStage,dustAmount,isShowPossibleMoves,isFriendCanInviteToFight,isCurrentAccountLinked,soundVolume,battlePassDateUpdate,affiliateCode,isReviewRequireShowed,isNewerShowReviewAgain" ] ||
  fail "MainData's members: $main"

# The same installation signs in to the same account again, and a restart reaches it too.
printf 'wait-text TutorialBlock/Stage Stage 1 of 4: capture the black King!\ntap RestartButton\nwait 2\nquit\n' \
  >"$work/restart.script"
run_app again "$work/restart.script" || fail "chess-app did not restart the board"
grep -qF "Event step restart sent" "$work/again.log" || fail "no restart event was sent"
restarts=$(get "/v1/server/events?name=TutorialStepRestart") || fail "events could not be read"
[ "$(jq -r '.events[0].accountId' <<<"$restarts")" = "$account" ] ||
  fail "the second start used another account: $restarts"

# A backend that does not answer: the app logs the reports and the tutorial goes on.
kill "$backend_pid"; wait "$backend_pid" 2>/dev/null || true; backend_pid=""
run_app offline "$work/win.script" || fail "chess-app did not play on without its backend"
grep -qF "Error: ConnectionFailed" "$work/offline.log" || fail "the failed sign-in was not logged"
grep -qF "Tutorial step save error" "$work/offline.log" || fail "the failed save was not logged"
echo "ok"

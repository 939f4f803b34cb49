#!/usr/bin/env bash
# The squad editor and the piece panel in a window (Xvfb), as real processes: chess-app against
# a chess-backend on a free loopback port. A new device account (its tutorial boards stored as
# passed, a Crossbow and 200 dust in its data) edits its squad to a new valid one (a Knight out,
# the Crossbow in, the list scrolled by the wheel) and saves it, creates a Knight from dust in
# the piece panel (the description scrolled by a drag), and then starts a match against the AI,
# whose board shows the Crossbow (the match is resigned and stored). The backend's store holds the saved squad, the new Knight,
# the dust left and the "PieceChanged" event. Screenshots of the editor in both modes, the
# piece panel before and after crafting and the match's board are kept in OUT.
#
#   collection_window_test.sh CHESS_APP CHESS_BACKEND OUT
set -euo pipefail
# shellcheck source=testing/backend.sh
source "$(dirname "$0")/../../../testing/backend.sh"
app=$1 backend=$2 out=$3
mkdir -p "$out"
use_test_folder chess-collection
xvfb_pid=""
stop_all() {
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true; }
  stop_backend_and_remove_folder
}
trap stop_all EXIT

# The backend's default secret key: the test stores and reads the player's data with it.
key=GOJOQNDBPHTYV0GNNWL85XBUH16FMA5FQ1NKCS0S60QB16I9A9
start_backend "$backend" "$work" --secret-key "$key" || fail "chess-backend did not start"
play_against_app_ai
get() { curl -sf -H "X-Secret-Key: $key" "$url$1"; }
stored() { get "/v1/players/$account/data?keys=$1" | jq -r ".data.$1"; }

# 1. A new account, signed in by its device (headless); its first tutorial board won by taps
# leaves an event that names it.
cat >"$work/new.script" <<'SCRIPT'
wait-visible TutorialBlock 20
wait 1
tap Place_1_0
wait-visible Marker
tap Place_7_0
wait-text TutorialBlock/Stage Stage 2 of 4: capture the black King!
quit
SCRIPT
XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy timeout 60 "$app" --headless \
  --backend "$url" --script "$work/new.script" >"$work/new.log" 2>&1 || fail "no new account"
account=$(get "/v1/server/events?name=TutorialStepPasted" | jq -r '.events[0].accountId // empty')
[ -n "$account" ] || fail "the new account is not known"

# 2. The boards passed, a Crossbow owned and 200 dust.
main=$(stored MainData | jq -c '.tutorialStage = 23 | .dustAmount = 200')
stock=$(stored PiecesInStock | jq -c '.PieceTypeAmount.Crossbow = 1')
curl -sf -H "X-Secret-Key: $key" -H "Content-Type: application/json" \
  -d "$(jq -nc --arg m "$main" --arg s "$stock" '{data: {MainData: $m, PiecesInStock: $s}}')" \
  "$url/v1/players/$account/data" >/dev/null || fail "the player's data could not be stored"

Xvfb -displayfd 3 -screen 0 600x1000x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"

# 3. Edit, save, craft, play.
column=Menu/Areas/StartGameArea/Column
amount=ManagePieceAmountBlock/Controls
craft=PieceInfoArea/Description/Content/CreateDestroyBlock
cat >"$work/menu.script" <<SCRIPT
wait-visible $column/ChangeSquad 20
wait 1
screenshot $out/editor-viewing.png
tap $column/ChangeSquad
wait-visible $column/EditingControls/Cancel
wait 1
tap Block_Knight/$amount/Minus/Button
wheel $column/Collection -3
wait 0.5
tap Block_Crossbow/$amount/Plus/Button
wait-visible $column/EditingControls/Save
wait-text $column/SquadParameters/Count Pieces in the squad: 8/8
screenshot $out/editor-editing.png
tap $column/EditingControls/Save
wait-visible $column/ChangeSquad
wait 1
tap Block_Knight/Piece/Button
wait-visible $craft/Controls/Create
wait 1
screenshot $out/piece-panel.png
tap $craft/Controls/Create
wait 1
wait-text $craft/Resources/ResourcesPieceAmount Owned: 3
screenshot $out/piece-panel-crafted.png
drag 300 800 300 400
wait 0.5
tap PieceInfoArea/CloseBlock/Close
wait 4
tap $column/Play
wait-visible ShowOptions 20
wait-visible Piece_Crossbow
wait 1
screenshot $out/match-squad.png
tap ShowOptions
tap ButtonResign
wait-visible EndGameArea
wait 2
quit
SCRIPT
suppressions=$(cd "$(dirname "$0")/../../../platform/ui/tests" && pwd)/lsan_suppressions.txt
DISPLAY=":$(head -n 1 "$work/display")" XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy \
  SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
  LSAN_OPTIONS="suppressions=$suppressions${LSAN_OPTIONS:+:$LSAN_OPTIONS}" timeout 120 "$app" \
  --backend "$url" --script "$work/menu.script" >"$work/menu.log" 2>&1 || fail "chess-app failed"
grep -qF "Squad saved" "$work/menu.log" || fail "the squad was not saved"
grep -qF "Event piece changed" "$work/menu.log" || fail "the crafting was not reported"
grep -qF "In-app game stored" "$work/menu.log" || fail "the match was not stored"

# 4. The store holds what was changed.
squad=$(stored PiecesInSquad)
[ "$(jq '.PieceTypeAmount.Crossbow' <<<"$squad")" = 1 ] || fail "no Crossbow in the squad: $squad"
[ "$(jq '.PieceTypeAmount.Knight' <<<"$squad")" = 1 ] || fail "not one Knight in the squad: $squad"
[ "$(jq '.PieceTypeAmount.King' <<<"$squad")" = 1 ] || fail "no King in the squad: $squad"
stock=$(stored PiecesInStock)
[ "$(jq '.PieceTypeAmount.Knight' <<<"$stock")" = 3 ] || fail "the Knight was not created: $stock"
[ "$(stored MainData | jq .dustAmount)" = 160 ] || fail "the dust was not spent"
events=$(get "/v1/server/events?name=PieceChanged")
[ "$(jq '.events | length' <<<"$events")" = 1 ] || fail "not one PieceChanged event: $events"
[ "$(jq -r '.events[0].body' <<<"$events" | jq -c .)" = '{"pieceType":2,"pieceDiff":1}' ] ||
  fail "the event does not name the Knight: $events"
echo "ok"

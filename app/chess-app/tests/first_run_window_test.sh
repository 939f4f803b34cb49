#!/usr/bin/env bash
# The whole first run in a window (Xvfb), as real processes: chess-app against a chess-backend
# on a free loopback port with the backend's own defaults (its match servers are the
# chess-match-server beside it, with short clocks). A new installation signs in by its device,
# gets a new account and lands on the first tutorial board; it wins it by taps and quits during
# the second, and the next start comes back to the second board. With the boards passed (the
# account's stored stage set to the menu guide, as winning the fourth board stores it), the
# guide runs through all of its steps to the menu (its gain of the rewards track gives the
# Crossbow, which the squad editor's steps put into the saved squad) and a second gain of the
# track is taken. The same start then queues and meets a chess-bot on a match server the
# backend starts, plays the saved squad, and wins on time (the bot never moves). The next start
# shows the stored new rating, win and rewards points on the start-game tab, the rewards track
# and the profile, the same screens as right after the match, and takes the gain of the track
# the match's points opened. The start after that plays the AI in the app (resigned) and goes
# back to the menu. Then the account gets an e-mail login, signs out, and the start after that
# shows the registration form, from which it signs in again. Screenshots of the forms, the
# tabs, the profile with its friends and options, a guide step with its cut-out, the new-piece
# reveal, the rewards track and every step of the queue match are kept in OUT.
#
#   first_run_window_test.sh CHESS_APP CHESS_BACKEND CHESS_BOT OUT
set -euo pipefail
# shellcheck source=testing/backend.sh
source "$(dirname "$0")/../../../testing/backend.sh"
app=$1 backend=$2 bot=$3 out=$4
mkdir -p "$out"
work=$(mktemp -d /tmp/chess-first-run-XXXXXX)
backend_pid="" xvfb_pid="" bot_pid=""
cleanup() {
  [ -n "$bot_pid" ] && { kill "$bot_pid" 2>/dev/null; wait "$bot_pid" 2>/dev/null || true; }
  [ -n "$backend_pid" ] && { kill "$backend_pid" 2>/dev/null; wait "$backend_pid" 2>/dev/null || true; }
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; for f in "$work"/*.log; do echo "== $f" >&2; tail -n 60 "$f" >&2; done; exit 1; }

# The backend's default secret key: the test sets the stored stage with it. The match servers
# the backend starts take its environment: a side that does not move loses within 5 s. Their
# ports come from a block of this test's own.
key=GOJOQNDBPHTYV0GNNWL85XBUH16FMA5FQ1NKCS0S60QB16I9A9
[ -x "$(dirname "$backend")/chess-match-server" ] || fail "no chess-match-server beside chess-backend"
take_port_block || fail "no free ports"
CHESS_MATCH_MAIN_TIME=2 CHESS_MATCH_RESERVE_TIME=3 start_backend "$backend" "$work" \
  --secret-key "$key" --match-server-ports "$port_range" || fail "chess-backend did not start"

Xvfb -displayfd 3 -screen 0 600x1000x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start"
display=":$(head -n 1 "$work/display")"

# A sanitizer build does not count what the system's window libraries keep for good.
suppressions=$(cd "$(dirname "$0")/../../../platform/ui/tests" && pwd)/lsan_suppressions.txt
run_app() {  # NAME: runs $work/NAME.script, logs to $work/NAME.log; $device names the preferences
  DISPLAY=$display XDG_CONFIG_HOME="$work/${device:-config}" SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software \
    SDL_FRAMEBUFFER_ACCELERATION=0 \
    LSAN_OPTIONS="suppressions=$suppressions${LSAN_OPTIONS:+:$LSAN_OPTIONS}" timeout 180 "$app" \
    --backend "$url" --script "$work/$1.script" >"$work/$1.log" 2>&1 ||
    fail "chess-app failed in $1"
}
logged() { grep -qF "$2" "$work/$1.log" || fail "$1: chess-app did not log \"$2\""; }
get() { curl -sf -H "X-Secret-Key: $key" "$url$1"; }

form=SignIn/LoginRegisterArea/Form
stage_text() { echo "TutorialBlock/Stage Stage $1 of 4: capture the black King!"; }

# 1. The first start: device sign-in, a new account, the first board won by taps.
cat >"$work/first.script" <<SCRIPT
wait-text $(stage_text 1)
wait 1
tap Place_1_0
wait-visible Marker
tap Place_7_0
wait-text $(stage_text 2)
wait 2
quit
SCRIPT
run_app first
for line in AutoDeviceLogin OnAutoDeviceLoginSuccess FirstEnter "User Data Loaded" \
  "TutorialStepPasted Stage1x8"; do
  logged first "$line"
done
grep -qF "startMenu.Invoke()" "$work/first.log" && fail "a new player was sent to the menu"
events=$(get "/v1/server/events?name=TutorialStepPasted") || fail "events could not be read"
account=$(jq -r '.events[0].accountId' <<<"$events")
[ -n "$account" ] && [ "$account" != null ] || fail "no account holds the stage event: $events"

# 2. Quit during the second board: the next start resumes there.
printf 'wait-text %s\nwait 1\nquit\n' "$(stage_text 2)" >"$work/resume.script"
run_app resume
grep -qF FirstEnter "$work/resume.log" && fail "the second start made another account"

# 3. The boards passed: the stored stage is the guide's first step.
main=$(get "/v1/players/$account/data?keys=MainData" | jq -r '.data.MainData')
main=$(jq -c '.tutorialStage = 4' <<<"$main")
curl -sf -H "X-Secret-Key: $key" -H "Content-Type: application/json" \
  -d "$(jq -nc --arg t "$main" '{data: {MainData: $t}}')" "$url/v1/players/$account/data" \
  >/dev/null || fail "the stage could not be stored"

guide=TutorialSystem
track=Menu/Areas/NewPiecesArea/Column/Track/Content
reveal=Menu/Panels/NewPieceArea/Block
squad=Menu/Areas/StartGameArea/Column
{
  echo "wait-visible $guide/Comment_TutorialInfo 20"
  echo "wait 1"
  echo "screenshot $out/guide-info.png"
  echo "tap $guide/Comment_TutorialInfo/Next"
  echo "wait-visible $guide/Comment_NewPieceTab"
  echo "wait 1"
  echo "screenshot $out/guide-cutout.png"
  echo "tap Menu/TabBar/NewPiecesTab"
  # The first gain's take control, then the reveal panel's close control, move the guide on.
  echo "wait-visible $guide/Comment_GetNewPiece"
  echo "wait 1"
  echo "tap $track/Level0/Gain_FreePiece0/Take"
  echo "wait-visible $guide/Comment_CloseNewPiece"
  echo "wait 1"
  echo "screenshot $out/new-piece-reveal.png"
  echo "tap $reveal/Close"
  echo "wait-visible $guide/Comment_FuturePieces/Next"
  echo "wait 0.6"
  echo "tap $guide/Comment_FuturePieces/Next"
  echo "wait-visible $guide/Comment_StartGameTab"
  echo "tap Menu/TabBar/StartGameTab"
  # The squad editor's steps press its own controls: the new Crossbow's picture, the panel's
  # close control, the Crossbow's plus, a Bishop's minus and the save. The list may fill late
  # on a loaded machine, and the guide scrolls it for 1.5 s before the picture and the minus.
  next() { echo "wait-visible $guide/Comment_$1/Next"; echo "wait 0.6"; echo "tap $guide/Comment_$1/Next"; }
  echo "wait-visible $guide/Comment_ChangeSquad"
  echo "wait 1"
  echo "tap $squad/ChangeSquad"
  echo "wait-visible $guide/Comment_ShowNewPieceInfo"
  echo "wait-visible Block_Crossbow/Piece/Button 20"
  echo "wait 2"
  echo "tap Block_Crossbow/Piece/Button"
  next CheckDecription
  echo "wait-visible $guide/Comment_HidePieceInfo"
  echo "wait 0.6"
  echo "tap PieceInfoArea/CloseBlock/Close"
  next SquadResources1
  echo "wait-visible $guide/Comment_IncreaseNewPieceAmount"
  echo "wait 0.6"
  echo "tap Block_Crossbow/ManagePieceAmountBlock/Controls/Plus/Button"
  next SquadResources2
  echo "wait-visible $guide/Comment_DecreaseBishopAmount"
  echo "wait-visible Block_Bishop/ManagePieceAmountBlock/Controls/Minus/Button 20"
  echo "wait 2"
  echo "tap Block_Bishop/ManagePieceAmountBlock/Controls/Minus/Button"
  next SquadResources3
  echo "wait-visible $guide/Comment_SaveSquad"
  echo "wait 0.6"
  echo "tap $squad/EditingControls/Save"
  for stage in GameCyscleInfo OtherTabsInfo WhoWhitePlayed; do next $stage; done
  echo "wait 1"
  echo "screenshot $out/tab-start-game.png"
  echo "tap Menu/TabBar/NewPiecesTab"
  echo "wait 1"
  echo "screenshot $out/tab-new-pieces.png"
  # The second gain of the track's first level.
  echo "tap $track/Level0/Gain_PayPiece0/Take"
  echo "wait-visible $reveal/Close"
  echo "wait 1"
  echo "tap $reveal/Close"
  echo "wait 1"
  echo "screenshot $out/rewards-track.png"
  echo "tap Menu/TabBar/ProfileTab"
  echo "wait 1"
  echo "screenshot $out/tab-profile.png"
  # A queue match against the chess-bot, which the test starts once the player waits in the
  # queue; the next look at the ticket, 7 s after the first, finds them matched.
  echo "tap Menu/TabBar/StartGameTab"
  echo "wait-visible $squad/Play"
  echo "wait 1"
  echo "tap $squad/Play"
  echo "wait-text SearchOpponentArea/OpponentWaintingTime 0:2"
  echo "screenshot $out/queue-search.png"
  echo "wait-visible ShowOptions 60"
  echo "wait-visible Piece_Crossbow"
  echo "wait 1"
  echo "screenshot $out/queue-board.png"
  echo "wait-visible EndGameArea 30"
  echo "wait 1"
  echo "screenshot $out/queue-end.png"
  echo "tap EndGameArea/Close"
  echo "wait 1"
  echo "tap ButtonGoToMenu"
  echo "wait-visible $squad/Play 20"
  echo "wait 2"
  echo "screenshot $out/after-match-start-game.png"
  echo "tap Menu/TabBar/NewPiecesTab"
  echo "wait 1"
  echo "screenshot $out/after-match-new-pieces.png"
  echo "tap Menu/TabBar/ProfileTab"
  echo "wait 1"
  echo "screenshot $out/after-match-profile.png"
  echo "quit"
} >"$work/guide.script"
run_app guide &
guide_pid=$!
await_log guide "Ticket created" 150
# The bot's squad, the game's own, is weaker than the player's (the guide put a Crossbow in
# for a Bishop), so the bot has the first move, which never comes.
timeout 150 "$bot" --backend "$url" --device first-run-bot --name QueueBot --queue --rate 1000 \
  --stop-moving --wait 90 --ticket-poll 1 --max-seconds 120 \
  >"$work/bot.log" 2>&1 &
bot_pid=$!
wait $guide_pid || fail "chess-app failed in guide"
wait $bot_pid || fail "the bot did not finish its game"
bot_pid=""
logged guide "startMenu.Invoke()"
logged guide "Tutorial passed"
stored=$(get "/v1/players/$account/data?keys=MainData" | jq -r '.data.MainData')
[ "$(jq .tutorialStage <<<"$stored")" = 23 ] || fail "the passed guide was not stored: $stored"
# The track belongs to the after table's season.
[ "$(jq -r .battlePassDateUpdate <<<"$stored")" = 2026-1 ] || fail "the track's date: $stored"
# The guide's gain gave the Crossbow (kind 22), the second gain another piece; both are owned.
saved=$(get "/v1/players/$account/data?keys=BattlePassGainsIsGotten,PiecesInStock") ||
  fail "the rewards track could not be read"
gains=$(jq -r '.data.BattlePassGainsIsGotten' <<<"$saved" | jq -c .battlePassGainsIsGotten)
# What a process logged of its draws, its gains, the guide and its saves, for a failure's report.
draws() {
  grep -E '^(New piece |The gain |Tutorial stage |Data Saved|User Data Loaded|Scene loaded|Error)' \
    "$work/$1.log" | tr '\n' ';'
}
grep -qx "The gain FreePiece0 gave Crossbow" "$work/guide.log" ||
  fail "the guide's gain did not give the Crossbow: $(draws guide)"
[ "$(jq .FreePiece0 <<<"$gains")" = 22 ] ||
  fail "the guide's gain was not the Crossbow: stored $saved; $(draws guide)"
# The number of a piece kind by its name, from the served pieces table.
kind_number() { awk -F, -v k="$1" '$1 == k { print $2 }' "$work/balance/pieces.csv"; }
second=$(grep '^New piece ' "$work/guide.log" | tail -n 1 | cut -d' ' -f3)
grep -qx "The gain PayPiece0 gave $second" "$work/guide.log" ||
  fail "the second gain did not give the $second the reveal showed: $(draws guide)"
[ "$(jq .PayPiece0 <<<"$gains")" = "$(kind_number "$second")" ] ||
  fail "the second gain is not the $second it showed: stored $saved; $(draws guide)"
stock=$(jq -r '.data.PiecesInStock' <<<"$saved")
[ "$(jq '.PieceTypeAmount.Crossbow // 0' <<<"$stock")" -ge 1 ] || fail "no Crossbow owned: $stock"

# The queue match: both were matched, met on the server the backend started, and the player
# (Black: the bot's weaker squad moves first) won on time; the rated result is stored once.
for line in "Submitting Ticket" "status: Matched" "Starting Match"; do logged guide "$line"; done
[ "$(grep -c "Scene loaded: Menu" "$work/guide.log")" = 2 ] || fail "the queue match did not lead back to the menu"
grep -q '^status: Matched' "$work/bot.log" || fail "the bot was not matched"
grep -q '^result White ' "$work/bot.log" || fail "the bot did not lose its game as White"
statistics=$(get "/v1/players/$account/statistics?names=Rate,Wins,Losses") ||
  fail "the statistics could not be read"
statistic() { jq --arg n "$1" '.statistics[] | select(.name == $n) | .value' <<<"$statistics"; }
rate=$(statistic Rate)
[[ $rate =~ ^[0-9]+$ ]] && ((rate > 1000)) || fail "the win did not raise the rating: $statistics"
[ "$(statistic Wins)" = 1 ] && [ "$(statistic Losses)" = 0 ] || fail "not one win stored: $statistics"
results=$(get "/v1/server/events?name=GameResult1") || fail "the results could not be read"
mine=$(jq -c --arg a "$account" '[.events[] | select(.accountId == $a)]' <<<"$results")
[ "$(jq length <<<"$mine")" = 1 ] || fail "not one result of the player: $results"
[ "$(jq -r '.[0].body' <<<"$mine" | jq -c '[.vsAI, .vsFriend, .playerColor, .loseColor]')" = \
  '[false,false,1,2]' ] ||
  fail "the result is not a won queue match: $mine"
points=$(get "/v1/players/$account/data?keys=ProgressData" | jq -r '.data.ProgressData' |
  jq '.battlePassPoints // 0')
# The track's next level opens at 2 points.
[[ $points =~ ^[0-9]+$ ]] && ((points >= 2)) || fail "the win gave too few rewards points: $points"

# 4. The next start shows the stored rating, win and points, as the menu did right after the
# match, and takes the gain of the track's level 1 that the points opened.
owned() { get "/v1/players/$account/data?keys=PiecesInStock" | jq -r '.data.PiecesInStock'; }
before=$(owned)
cat >"$work/progress.script" <<SCRIPT
wait-visible $squad/Play 20
wait-text $squad/Rating Rating: $rate
wait 2
screenshot $out/progress-start-game.png
tap Menu/TabBar/NewPiecesTab
wait-text Menu/Areas/NewPiecesArea/Column/Points Rewards points: $points
wait 1
screenshot $out/progress-new-pieces.png
tap Menu/TabBar/ProfileTab
wait-text Menu/Areas/ProfileArea/Column/RateAmount Rating: $rate
wait-text Menu/Areas/ProfileArea/Column/Record/Wins Wins: 1
wait 1
screenshot $out/progress-profile.png
tap Menu/TabBar/NewPiecesTab
wait-visible $track/Level1/Gain_FreePiece2/Take
wait 1
tap $track/Level1/Gain_FreePiece2/Take
wait-visible $reveal/Close
wait 1
screenshot $out/progress-gain-reveal.png
tap $reveal/Close
wait 1
screenshot $out/progress-gain-taken.png
wait 2
quit
SCRIPT
run_app progress
for screen in start-game new-pieces profile; do
  cmp -s "$out/after-match-$screen.png" "$out/progress-$screen.png" ||
    fail "the $screen screen after the match differs from the stored data's"
done
gained=$(sed -n 's/^New piece //p' "$work/progress.log")
[ -n "$gained" ] || fail "the gain showed no new piece"
saved=$(get "/v1/players/$account/data?keys=BattlePassGainsIsGotten") || fail "the gains could not be read"
kind=$(jq -r '.data.BattlePassGainsIsGotten' <<<"$saved" | jq .battlePassGainsIsGotten.FreePiece2)
grep -qx "The gain FreePiece2 gave $gained" "$work/progress.log" ||
  fail "the gain of level 1 did not give the $gained the reveal showed: $(draws progress)"
[ "$kind" = "$(kind_number "$gained")" ] ||
  fail "the gain of level 1 is not the $gained it showed: $saved; $(draws progress)"
count() { jq --arg k "$gained" '.PieceTypeAmount[$k] // 0' <<<"$1"; }
[ "$(count "$(owned)")" = $(($(count "$before") + 1)) ] ||
  fail "the gained $gained is not in the stock: $before then $(owned)"

# 5. The next start plays the AI in the app: a match against it is resigned and the menu comes
# back; the player adds a friend and an AI friend, redeems a referral code (three new pieces),
# looks at the options in Japanese, is warned before signing out of the account without an
# e-mail login, links one and signs out.
play_against_app_ai
curl -sf -H "Content-Type: application/json" -d "$(jq -nc '{titleId: "CHESSVARIANT",
  email: "mira@mail.com", password: "secret1", username: "miramailcom", displayName: "Mira"}')" \
  "$url/v1/auth/register" >"$work/mira.json" || fail "the friend's account could not be made"
mira=$(jq -r .accountId "$work/mira.json")
curl -sf -H "X-Secret-Key: $key" -H "Content-Type: application/json" \
  -d '{"statistics": [{"name": "Rate", "value": 1275}]}' "$url/v1/players/$mira/statistics" \
  >/dev/null || fail "the friend's rating could not be stored"
profile=Menu/Areas/ProfileArea
options=$profile/OptionsArea/Column/OptionButtons
reveal=Menu/Panels/NewPieceArea/Block
cat >"$work/menu.script" <<SCRIPT
wait 3
tap Menu/Areas/StartGameArea/Column/Play
wait-visible ShowOptions 20
wait-visible Piece_Crossbow
wait 1
tap ShowOptions
tap ButtonResign
wait-visible EndGameArea
wait 1
tap EndGameArea/Close
wait 1
tap ButtonGoToMenu
wait 4
tap Menu/TabBar/ProfileTab
wait-visible $profile/Column/FriendsHead/AddFriend 20
wait 1
tap $profile/Column/FriendsHead/AddFriend
tap $profile/Column/AddFriendsBlock/Input
type Mira
tap $profile/Column/AddFriendsBlock/Controls/Confirm
wait-text $profile/Column/FriendsList/Content/Friend0/Row/FriendName Mira
tap $profile/Column/FriendsHead/AddFriend
tap $profile/Column/AddFriendsBlock/Input
key Backspace
key Backspace
key Backspace
key Backspace
type Kenji
tap $profile/Column/AddFriendsBlock/Controls/Confirm
wait-text $profile/Column/FriendsList/Content/Friend3/Row/FriendName Kenji
tap $profile/Column/FriendsList/Content/Friend0/Row
wait 1
screenshot $out/profile-friends.png
tap $profile/Column/Options
wait 1
screenshot $out/profile-options.png
tap $options/AffiliateCode
tap $profile/OptionsArea/Column/AffiliateCodeBlock/Input
type WELCOME
tap $profile/OptionsArea/Column/AffiliateCodeBlock/Controls/Confirm
wait-visible $reveal/Close
wait 1
screenshot $out/profile-referral-reveal.png
tap $reveal/Close
wait 1
wait-visible $reveal/Close
wait 1
tap $reveal/Close
wait 1
wait-visible $reveal/Close
wait 1
tap $reveal/Close
wait 1
tap $options/Language
tap $profile/OptionsArea/LanguageArea/Column/Row4/Language_ja
wait 1
screenshot $out/profile-options-ja.png
tap $options/Language
tap $profile/OptionsArea/LanguageArea/Column/Row1/Language_en
tap $options/LogOut
wait-visible $profile/OptionsArea/Column/LogOutAlarm
wait 1
screenshot $out/profile-log-out-warning.png
tap $profile/OptionsArea/Column/LogOutAlarm/LinkAccount
wait-visible $form/ButtonLinkMail
wait 1
tap $form/Email
type first.run@mail.com
tap $form/Password
type secret1
tap $form/ConfirmPassword
type secret1
tap $form/ButtonLinkMail
wait-text $options/Account Signed in with your e-mail address.
wait 2
tap $options/LogOut
wait-visible $form/ButtonLogin
wait 1
screenshot $out/sign-in.png
wait 2
quit
SCRIPT
run_app menu
logged menu "startMenu.Invoke()"
grep -qF "Tutorial stage" "$work/menu.log" && fail "the guide ran again"
logged menu "In-app game stored"
[ "$(grep -c "Scene loaded: Menu" "$work/menu.log")" = 2 ] || fail "the match did not lead back to the menu"
[ "$(grep -cx AutoDeviceLogin "$work/menu.log")" = 1 ] || fail "the return from the match signed in again"
logged menu "Friend added successfully"
[ "$(grep -c "^New piece " "$work/menu.log")" = 3 ] || fail "the referral code did not give three pieces"
code=$(get "/v1/players/$account/data?keys=MainData" | jq -r '.data.MainData' | jq -r .affiliateCode)
[ "$code" = WELCOME ] || fail "the referral code was not stored: $code"
logged menu "Mail linked successfully"
logged menu "Device unlinked"

# 6. Signed out: the next start shows the registration form; the player signs in instead and
# looks at his progress, squad and pieces. A second device (another preferences folder, so
# another device id) whose own guest has signed out does the same and shows the same screens.
rate=$(get "/v1/players/$account/statistics?names=Rate" | jq '.statistics[0].value')
points=$(get "/v1/players/$account/data?keys=ProgressData" | jq -r '.data.ProgressData' |
  jq '.battlePassPoints // 0')
[[ $rate =~ ^[0-9]+$ && $points =~ ^[0-9]+$ ]] || fail "the progress could not be read: $rate $points"
sign_in_and_look() {  # NAME: the e-mail sign-in, then a screenshot of each tab as NAME-*.png
  cat <<SCRIPT
wait-visible $form/ButtonSignUp 20
wait 1
screenshot $out/$1-register.png
tap $form/LoginFromSignUpReference
tap $form/Email
type first.run@mail.com
tap $form/Password
type secret1
tap $form/ButtonLogin
wait-text $squad/Rating Rating: $rate
wait 2
screenshot $out/$1-start-game.png
tap $squad/ChangeSquad
wait-visible $squad/EditingControls/Cancel
wait 2
screenshot $out/$1-squad-editor.png
tap $squad/EditingControls/Cancel
tap Menu/TabBar/NewPiecesTab
wait-text Menu/Areas/NewPiecesArea/Column/Points Rewards points: $points
wait 1
screenshot $out/$1-new-pieces.png
tap Menu/TabBar/ProfileTab
wait-text $profile/Column/RateAmount Rating: $rate
wait-text $profile/Column/FriendsList/Content/Friend0/Row/FriendName Mira
wait 1
screenshot $out/$1-profile.png
quit
SCRIPT
}
sign_in_and_look first-device >"$work/signin.script"
run_app signin
grep -qF AutoDeviceLogin "$work/signin.log" && fail "a signed-out player was signed in by device"
logged signin DeviceLinked
logged signin "startMenu.Invoke()"

mkdir -p "$work/second/chess-variant"
echo '{"isAutoLogin": 0}' >"$work/second/chess-variant/preferences.json"
sign_in_and_look second-device >"$work/second.script"
device=second run_app second
grep -qF AutoDeviceLogin "$work/second.log" && fail "the second device was signed in by device"
logged second "startMenu.Invoke()"
cmp -s "$work/config/chess-variant/device-id" "$work/second/chess-variant/device-id" &&
  fail "the second device has the first one's id"
# The same account shows the same squad, pieces, track and profile on both devices.
for screen in start-game squad-editor new-pieces profile; do
  cmp -s "$out/first-device-$screen.png" "$out/second-device-$screen.png" ||
    fail "the second device's $screen screen differs from the first's"
done
echo "ok"

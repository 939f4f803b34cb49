#!/usr/bin/env bash
# Matches found from the menu, in windows (Xvfb), as real processes: chess-app against a
# chess-backend on a free loopback port that starts real chess-match-server processes. A lone
# app waits out its queue limit and plays the AI on a server of its own; one app invites
# another, which accepts, and both play the friend match from his friends list. Every match is
# resigned and ends back in the menu, which shows the stored record (a friend match is unrated
# and changes nothing). Screenshots of the search panel, the invitation received and sent, and
# the menu after a match are kept in OUT. (A queue match against a chess-bot is part of the
# first run's test.)
#
#   matchmaking_window_test.sh CHESS_APP CHESS_BACKEND CHESS_MATCH_SERVER OUT
set -euo pipefail
# shellcheck source=testing/backend.sh
source "$(dirname "$0")/../../../testing/backend.sh"
# shellcheck source=testing/app_players.sh
source "$(dirname "$0")/../../../testing/app_players.sh"
app=$1 backend=$2 server=$3 out=$4
mkdir -p "$out"
take_port_block
use_test_folder chess-matchmaking-window
stop_all() {
  stop_displays
  stop_backend_and_remove_folder
}
trap stop_all EXIT

match_server_wrapper "$server"
key=GOJOQNDBPHTYV0GNNWL85XBUH16FMA5FQ1NKCS0S60QB16I9A9
start_backend "$backend" "$work" --secret-key "$key" --match-server-builds "default=$work/server.sh" \
  --match-server-pool 0 --match-server-ports "$port_range" || fail "chess-backend did not start"

start_display anna
start_display boris

run_app() { app_command "$@" || fail "chess-app failed in $2"; }
logged() { grep -qF "$2" "$work/$1.log" || fail "$1: chess-app did not log \"$2\""; }
new_player anna Anna
new_player boris "Boris O'Neil"

play=Menu/Areas/StartGameArea/Column/Play
losses=Menu/Areas/ProfileArea/Column/Record/Losses
# Resigns the match on the screen and goes back to the menu's profile.
resign_and_see_profile() {  # NAME
  resign_and_return "$1"
  printf 'tap Menu/TabBar/ProfileTab\nwait 1\n'
}

# 1. Alone in the queue: the time waited counts up, then the AI on an allocated server.
{
  echo "wait-visible $play 20"
  echo "wait 2"
  echo "tap $play"
  echo "wait-text SearchOpponentArea/OpponentWaintingTime 0:3"
  echo "screenshot $out/search-panel.png"
  resign_and_see_profile ai-fallback
  echo "wait-text $losses Losses: 1"
  echo "screenshot $out/menu-after-ai-fallback.png"
  echo "quit"
} >"$work/fallback.script"
run_app anna fallback
for line in "Submitting Ticket" "Ticket created" "status: WaitingForMatch" \
  "Matchmaking ticket cancelled."; do
  logged fallback "$line"
done
grep -qF "status: Matched" "$work/fallback.log" && fail "the lone app was matched"
[ "$(grep -c "Scene loaded: Menu" "$work/fallback.log")" = 2 ] || fail "the fallback match did not lead back to the menu"

# 2. A friend invitation: Anna's menu polls; Boris invites her; she accepts; both play it.
{
  echo "wait-visible InvitationReceived 60"
  echo "wait 0.5"
  echo "screenshot $out/invitation-received.png"
  echo "tap InvitationReceived/Accept"
  resign_and_see_profile friend-match
  echo "wait-text $losses Losses: 1"
  echo "screenshot $out/menu-after-friend-match.png"
  echo "quit"
} >"$work/invitee.script"
# Boris adds Anna to his friends and invites her from her entry.
friends=Menu/Areas/ProfileArea/Column
{
  echo "wait-visible $play 20"
  echo "tap Menu/TabBar/ProfileTab"
  echo "wait-visible $friends/FriendsHead/AddFriend 20"
  echo "wait 1"
  echo "tap $friends/FriendsHead/AddFriend"
  echo "tap $friends/AddFriendsBlock/Input"
  echo "type Anna"
  echo "tap $friends/AddFriendsBlock/Controls/Confirm"
  echo "wait-text $friends/FriendsList/Content/Friend0/Row/FriendName Anna"
  echo "tap $friends/FriendsList/Content/Friend0/Row"
  echo "wait-visible $friends/FriendsList/Content/Friend0/ExtraFunctional/Invite"
  echo "wait 0.5"
  echo "tap $friends/FriendsList/Content/Friend0/ExtraFunctional/Invite"
  echo "wait-visible InvitationSending 30"
  echo "wait 2.5"
  echo "screenshot $out/invitation-sending.png"
  echo "wait-visible EndGameArea 90"
  echo "wait 1"
  echo "screenshot $out/friend-inviter-end.png"
  echo "tap EndGameArea/Close"
  echo "wait 1"
  echo "tap ButtonGoToMenu"
  echo "wait-visible $play 20"
  echo "wait 2"
  echo "screenshot $out/friend-inviter-menu.png"
  echo "tap Menu/TabBar/ProfileTab"
  echo "wait 1"
  echo "wait-text $losses Losses: 0"
  echo "quit"
} >"$work/inviter.script"
app_command anna invitee & invitee_pid=$!
await_log invitee "UnInitialize Lobbies got!"
app_command boris inviter & inviter_pid=$!
wait $invitee_pid || fail "chess-app failed in invitee"
wait $inviter_pid || fail "chess-app failed in inviter"
for line in "There is Lobby!" "In Lobby!" "OnRequestMultiplayerServer" "Lobby updated!"; do
  logged invitee "$line"
done
logged inviter "Lobby created!"
logged inviter "Go to GamePlay"
[ "$(grep -c "Scene loaded: Menu" "$work/invitee.log")" = 2 ] || fail "the friend match did not lead the invitee back"
[ "$(grep -c "Scene loaded: Menu" "$work/inviter.log")" = 2 ] || fail "the friend match did not lead the inviter back"
echo "ok"

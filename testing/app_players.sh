# shellcheck shell=bash
# Players of chess-app in windows for the scripts that start real processes; source after
# testing/backend.sh, with $app (chess-app), $url (the backend), $key (its secret key) and
# $work set.
#
# start_display PLAYER: a private Xvfb display for the player (its pid joins xvfb_pids); a
# window that opens on another's display would take its focus, and a menu without focus
# stops its matchmaking.
# app_command PLAYER NAME [ARGS...]: runs $work/NAME.script as PLAYER (its own preference
# folder and device id) on the player's display, logging to $work/NAME.log.
# new_player PLAYER DISPLAYNAME: the first start makes the device's account; the account is
# named and its tutorial boards and guide marked passed, so the next start opens the menu.
# resign_and_return NAME: the script lines that resign a match on the screen and go back to
# the menu, keeping the board, its options, the end of the match and the menu as
# $out/NAME-board.png, NAME-options.png, NAME-end.png and NAME-menu.png.
xvfb_pids=()
stop_displays() {
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; done
}
start_display() {
  Xvfb -displayfd 3 -screen 0 600x1000x24 -nolisten tcp 3>"$work/display-$1" >/dev/null 2>&1 &
  xvfb_pids+=($!)
  for _ in $(seq 200); do [ -s "$work/display-$1" ] && break; sleep 0.05; done
  [ -s "$work/display-$1" ] || fail "Xvfb did not start"
  printf -v "display_$1" ':%s' "$(head -n 1 "$work/display-$1")"
}
app_suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/../platform/ui/tests" && pwd)/lsan_suppressions.txt
app_command() {
  local player=$1 name=$2
  shift 2
  local display_var="display_$player"
  DISPLAY=${!display_var} XDG_CONFIG_HOME="$work/$player" SDL_AUDIODRIVER=dummy \
    SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
    LSAN_OPTIONS="suppressions=$app_suppressions${LSAN_OPTIONS:+:$LSAN_OPTIONS}" timeout 180 "$app" \
    --backend "$url" --script "$work/$name.script" "$@" >"$work/$name.log" 2>&1
}
json_post() { curl -sf -H "Content-Type: application/json" "$@"; }
new_player() {
  printf 'wait-visible TutorialBlock 20\nquit\n' >"$work/$1-first.script"
  app_command "$1" "$1-first" || fail "chess-app failed in $1-first"
  local device answer account token main
  device=$(cat "$work/$1/chess-variant/device-id")
  answer=$(json_post -d "$(jq -nc --arg d "$device" \
    '{deviceId: $d, createAccount: false, titleId: "CHESSVARIANT"}')" "$url/v1/auth/device") ||
    fail "$1 could not sign in"
  account=$(jq -r .accountId <<<"$answer") token=$(jq -r .sessionToken <<<"$answer")
  json_post -H "Authorization: Bearer $token" -d "$(jq -nc --arg n "$2" '{displayName: $n}')" \
    "$url/v1/players/$account/display-name" >/dev/null || fail "$1 could not be named"
  main=$(curl -sf -H "X-Secret-Key: $key" "$url/v1/players/$account/data?keys=MainData" |
    jq -r '.data.MainData' | jq -c '.tutorialStage = 23')
  json_post -H "X-Secret-Key: $key" -d "$(jq -nc --arg t "$main" '{data: {MainData: $t}}')" \
    "$url/v1/players/$account/data" >/dev/null || fail "$1's stage could not be stored"
}
# match_server_wrapper CHESS_MATCH_SERVER: $work/server.sh, the build the backend starts: the
# servers log beside the other files, and their AI answers without its thinking pause.
match_server_wrapper() {
  printf '#!/bin/sh\nexport CHESS_MATCH_AI_THINKING_PAUSE=0\nexec "%s" "$@" >"%s/server-$$.log" 2>&1\n' \
    "$1" "$work" >"$work/server.sh"
  chmod +x "$work/server.sh"
}
resign_and_return() {
  cat <<SCRIPT
wait-visible ShowOptions 60
wait 2
screenshot $out/$1-board.png
tap ShowOptions
wait 0.5
screenshot $out/$1-options.png
tap ButtonResign
wait-visible EndGameArea 20
wait 1
screenshot $out/$1-end.png
tap EndGameArea/Close
wait 1
tap ButtonGoToMenu
wait-visible Menu/Areas/StartGameArea/Column/Play 20
wait 2
screenshot $out/$1-menu.png
SCRIPT
}

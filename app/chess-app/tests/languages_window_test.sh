#!/usr/bin/env bash
# The app in Japanese and in Arabic, in a window (Xvfb), as real processes: chess-app against a
# chess-backend on a free loopback port. For each language a new installation that has it
# chosen shows its first tutorial board; then one player, in the menu, switches the language on
# the options screen and visits every tab, the squad editor, a match against the AI (resigned)
# with its end panel, and the profile with its options, once in Japanese and once in Arabic.
# The text layer logs a character no font has ("Missing glyph") and a label wider than its box
# ("Text cut off", past the side of the screen or of a clipping parent); neither may appear. A screenshot of every screen is kept in OUT as
# LANGUAGE-SCREEN.png.
#
#   languages_window_test.sh CHESS_APP CHESS_BACKEND OUT
set -euo pipefail
# shellcheck source=testing/backend.sh
source "$(dirname "$0")/../../../testing/backend.sh"
# shellcheck source=testing/app_players.sh
source "$(dirname "$0")/../../../testing/app_players.sh"
app=$1 backend=$2 out=$3
mkdir -p "$out"
use_test_folder chess-languages
stop_all() {
  stop_displays
  stop_backend_and_remove_folder
}
trap stop_all EXIT

key=GOJOQNDBPHTYV0GNNWL85XBUH16FMA5FQ1NKCS0S60QB16I9A9
start_backend "$backend" "$work" --secret-key "$key" || fail "chess-backend did not start"
play_against_app_ai
start_display kaori

clean_text() {  # NAME: the run drew every character and every label whole
  grep -F "Missing glyph" "$work/$1.log" && fail "$1: a character has no glyph"
  grep -F "Text cut off" "$work/$1.log" && fail "$1: a text is cut off"
  return 0
}

# 1. The first tutorial board of a new installation in each language.
for language in ja ar; do
  mkdir -p "$work/first_$language/chess-variant"
  jq -n --arg l "$language" '{language: $l}' >"$work/first_$language/chess-variant/preferences.json"
  printf 'wait-visible TutorialBlock 20\nwait 2\nscreenshot %s\nquit\n' \
    "$out/$language-tutorial.png" >"$work/tutorial-$language.script"
  printf -v "display_first_$language" '%s' "$display_kaori"
  app_command "first_$language" "tutorial-$language" || fail "chess-app failed in tutorial-$language"
  clean_text "tutorial-$language"
done

# 2. A player in the menu switches the language and visits every screen in it.
new_player kaori Kaori
profile=Menu/Areas/ProfileArea
options=$profile/OptionsArea/Column/OptionButtons
squad=Menu/Areas/StartGameArea/Column
visit() {  # LANGUAGE ROW: switch to the language on the options screen, then every screen
  cat <<SCRIPT
tap Menu/TabBar/ProfileTab
wait-visible $profile/Column/Options
wait 1
tap $profile/Column/Options
wait-visible $options/Language
wait 0.5
tap $options/Language
wait 1
screenshot $out/$1-languages.png
tap $profile/OptionsArea/LanguageArea/Column/$2/Language_$1
wait 1
screenshot $out/$1-profile-options.png
tap Menu/TabBar/StartGameTab
wait 1
screenshot $out/$1-start-game.png
tap $squad/ChangeSquad
wait-visible $squad/EditingControls/Cancel
wait 1
screenshot $out/$1-squad-editor.png
tap Block_Bishop/Piece/Button
wait-visible PieceInfoArea/CloseBlock/Close
wait 1
screenshot $out/$1-piece-info.png
tap PieceInfoArea/CloseBlock/Close
wait 1
tap $squad/EditingControls/Cancel
tap Menu/TabBar/NewPiecesTab
wait 1
screenshot $out/$1-new-pieces.png
tap Menu/TabBar/ProfileTab
wait 1
screenshot $out/$1-profile.png
tap Menu/TabBar/StartGameTab
wait 1
tap $squad/Play
SCRIPT
  resign_and_return "$1"
}
{
  echo "wait-visible $squad/Play 20"
  echo "wait 2"
  visit ja Row4
  visit ar Row0
  echo "quit"
} >"$work/menu.script"
app_command kaori menu || fail "chess-app failed in menu"
clean_text menu
[ "$(grep -c "In-app game stored" "$work/menu.log")" = 2 ] || fail "the two matches were not stored"
[ "$(grep -c "Scene loaded: Menu" "$work/menu.log")" = 3 ] || fail "a match did not lead back to the menu"
[ "$(jq -r .language "$work/kaori/chess-variant/preferences.json")" = ar ] ||
  fail "the language chosen last was not kept"
echo "ok"

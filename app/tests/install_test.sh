#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that the installed programs stand on their
# own: the five programs, the assets, the desktop entry and the service unit are in their usual
# places, and an installed program reads the installed assets, not the source tree's.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for program in chess-app chess-backend chess-match-server chess-bot chess-cli; do
  [ -x "$prefix/bin/$program" ] || fail "$program is not installed"
done
assets=$prefix/share/chess-variant/assets
for file in data/pieces.json balance/pieces.csv strings/en.json sounds/button.wav pieces/King_frame.svg; do
  [ -f "$assets/$file" ] || fail "asset $file is not installed"
done
[ ! -e "$assets/CMakeLists.txt" ] || fail "build files were installed with the assets"

desktop=$prefix/share/applications/chess-app.desktop
grep -qx "Exec=$prefix/bin/chess-app" "$desktop" || fail "the desktop entry does not start the installed app"
[ -f "$prefix/share/icons/hicolor/scalable/apps/chess-variant.svg" ] || fail "no icon"
unit=$prefix/lib/systemd/system/chess-backend.service
grep -q "^ExecStart=$prefix/bin/chess-backend " "$unit" || fail "the service unit does not start the installed backend"

unset CHESS_ASSETS_DIR
position=$("$prefix/bin/chess-cli" setup 8x8 4,2,3,5,6,3,2,4 4,2,3,5,6,3,2,4) ||
  fail "the installed chess-cli does not run"
[ -n "$position" ] || fail "the installed chess-cli printed no position"

# The installed program reads the installed game data: a broken copy there stops it at once,
# while the same program pointed at the source tree's assets still runs.
echo '{' >"$assets/data/pieces.json"
if "$prefix/bin/chess-cli" setup 8x8 4,2,3,5,6,3,2,4 4,2,3,5,6,3,2,4 >/dev/null 2>&1; then
  fail "the installed chess-cli did not read the installed assets"
fi
CHESS_ASSETS_DIR=$(dirname "$0")/../../assets "$prefix/bin/chess-cli" setup 8x8 \
  4,2,3,5,6,3,2,4 4,2,3,5,6,3,2,4 >/dev/null || fail "CHESS_ASSETS_DIR no longer overrides"
echo "install layout: ok"

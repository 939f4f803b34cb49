#!/usr/bin/env bash
# The backend's pages in a real headless browser (chromium over its DevTools protocol): a
# recovery mail's reset link sets a new password that then signs in, and the balance page
# refuses a pieces table the converter stops on, naming its row, then publishes a good edit
# that the export route (which the menu reads at its start) serves.
# Usage: pages_in_browser_test.sh PATH_TO_CHESS_BACKEND
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../../testing/backend.sh"
backend=$1
use_test_folder chess-pages
command -v node >/dev/null || { echo "SKIP: node is missing (scripts/install-deps)"; exit 77; }

start_backend "$backend" "$work" --admin-key PAGE-ADMIN-KEY --secret-key PAGE-SECRET-KEY || fail "the backend did not start"
post() { curl -s -X POST -H 'Content-Type: application/json' -d "$2" "$url$1"; }
post /v1/auth/register '{"titleId":"CHESSVARIANT","email":"page@mail.com","password":"oldpass1","username":"PageUser","displayName":"PageUser"}' |
  jq -e .accountId >/dev/null || fail "no account"
post /v1/auth/recovery '{"titleId":"CHESSVARIANT","email":"page@mail.com"}' >/dev/null
token=$(curl -s -H "X-Secret-Key: PAGE-SECRET-KEY" "$url/v1/server/outbox" |
  jq -r '.mails[0].body' | sed -n 's/.*token=\([0-9a-f]\{64\}\).*/\1/p')
[ -n "$token" ] || fail "no reset link in the outbox"

node "$here/pages_in_browser.js" "$url" "$token" PAGE-ADMIN-KEY >"$work/browser.log" 2>&1
status=$?
[ "$status" -eq 77 ] && { cat "$work/browser.log"; exit 77; }
[ "$status" -eq 0 ] || fail "the pages did not behave in the browser"

post /v1/auth/email '{"titleId":"CHESSVARIANT","email":"page@mail.com","password":"newpass1"}' |
  jq -e .sessionToken >/dev/null || fail "the new password does not sign in"
curl -s "$url/spreadsheets/d/pieces/export?format=csv" | grep -qx 'Pawn,1,12,1' ||
  fail "the published table is not served"
echo PASS

#!/usr/bin/env bash
# Runs chess-cli's eval and search and compares what they print with their exact formats;
# errors go to standard error with exit status 2. Usage: ai_commands_test.sh PATH_TO_CHESS_CLI
set -u
cli=$1
. "$(dirname "$0")/expect.sh"

# White: King and Rook; Black: King, Queen (takeable by the Rook) and a Knight.
position="B6 . . . . . . ./. . . . . . . ./. . . . . . . ./B5 . . . . . . ./. . . . . . . ./. . . . . . . ./. . . . . . . ./W4 . . . B2 . . W6 W"
# Kings 10000 each, Rook 50, Queen 90, Knight 30 on its own home row (no bonus).
expect eval-white "-70" -- eval "$position" W
expect eval-black "70" -- eval "$position" B
expect search-1 "score 20
[0, 0] -> [4, 0]" -- search "$position" 1
# Two Rooks, two equal Knights: both captures tie, listed in generation order.
ties="B6 . . . . . . ./. . . . . . . ./. . . . . . . ./B2 . . . . . . B2/. . . . . . . ./. . . . . . . ./. . . W6 . . . ./W4 . . . . . . W4 W"
expect search-ties "score 70
[0, 0] -> [4, 0]
[0, 7] -> [4, 7]" -- search "$ties" 1
start="B4 B2 B3 B5 B6 B3 B2 B4/B1 B1 B1 B1 B1 B1 B1 B1/. . . . . . . ./. . . . . . . ./. . . . . . . ./. . . . . . . ./W1 W1 W1 W1 W1 W1 W1 W1/W4 W2 W3 W5 W6 W3 W2 W4 W"
expect perft-4 "197742" -- perft "$start" 4

depth0=$("$cli" search "$position" 0)
if ! printf '%s\n' "$depth0" | head -1 | grep -Eq '^score [0-9]{1,3}$' ||
    [ "$(printf '%s\n' "$depth0" | wc -l)" -ne 2 ]; then
    echo "FAIL search-0: $depth0"
    failures=$((failures + 1))
fi

expect_error eval-colour -- eval "$position" Q
expect_error eval-arguments -- eval "$position"
expect_error search-depth -- search "$position" x
expect_error search-too-deep -- search "$position" 9
expect_error search-position -- search "not a position" 2

if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "all passed"

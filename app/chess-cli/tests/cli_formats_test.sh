#!/usr/bin/env bash
# Runs chess-cli and compares what it prints with the exact formats of its commands; errors go
# to standard error with exit status 2. Usage: cli_formats_test.sh PATH_TO_CHESS_CLI
set -u
cli=$1
. "$(dirname "$0")/expect.sh"

start="B4 B2 B3 B5 B6 B3 B2 B4/B1 B1 B1 B1 B1 B1 B1 B1/. . . . . . . ./. . . . . . . ./. . . . . . . ./. . . . . . . ./W1 W1 W1 W1 W1 W1 W1 W1/W4 W2 W3 W5 W6 W3 W2 W4 W"
expect setup-classic "$start" -- setup 8x8 4,2,3,5,6,3,2,4 4,2,3,5,6,3,2,4
expect setup-1x8 "B6/./././././W5/W6 W" -- setup 1x8 "" ""
expect setup-4x8 "B6 . . ./B1 B1 B1 B1/. . . ./. . . ./. . . ./. . . ./W1 W1 W1 W1/W6 W5 W5 W5 W" -- setup 4x8 "" 6
expect legal-knight "[2, 2]
[2, 0]" -- legal "$start" 0 1
expect legal-empty "" -- legal "$start" 4 4
expect move-pawn "B4 B2 B3 B5 B6 B3 B2 B4/B1 B1 B1 B1 B1 B1 B1 B1/. . . . . . . ./. . . . . . . ./. . . . W1 . . ./. . . . . . . ./W1 W1 W1 W1 . W1 W1 W1/W4 W2 W3 W5 W6 W3 W2 W4 B
target [3, 4]
powerChanged false
lost none" -- move "$start" 1 4 3 4 0
king="B6 . . ./. . . ./. . . ./. . . ./. . . ./. . . ./. . . ./W4 . . . W"
expect move-king-falls "W4 . . ./. . . ./. . . ./. . . ./. . . ./. . . ./. . . ./. . . . B
target [7, 0]
powerChanged true
lost B" -- move "$king" 0 0 7 0 0
madknight=". . . . . . . ./. . . . . . . ./. . . . . . . ./. . . . . . . ./. . . . . . . ./. . . . . . . ./. . . . . . . ./. W9 . . . . . . W"
expect move-madknight ". . . . . . . ./. . . . . . . ./. . . . . . . ./. . . . . . . ./. . . . . . . ./. . W9 . . . . ./. . . . . . . ./. . . . . . . . B
target [2, 2]
powerChanged false
lost none" -- move "$madknight" 0 1 1 3 45
expect perft-3 "8902" -- perft "$start" 3
expect pieces-file "8902" -- --pieces "$(dirname "$0")/../../../assets/balance/pieces.csv" perft "$start" 3

expect_error no-command --
expect_error unknown-command -- frobnicate
expect_error bad-position -- legal "W4 W" 0 0
expect_error off-board -- legal "$start" 8 0
expect_error move-from-empty -- move "$start" 4 4 5 4 0
expect_error bad-random -- move "$start" 1 4 3 4 100
expect_error bad-format -- setup 9x9 "" ""
expect_error bad-squad -- setup 8x8 4,2,x 1
expect_error short-squad -- setup 8x8 4,2 4,2
expect_error bad-depth -- perft "$start" 0
expect_error missing-pieces-file -- --pieces /nonexistent/pieces.csv perft "$start" 1
expect_error wrong-count -- perft "$start"

if [ "$failures" -ne 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "all chess-cli formats as expected"

#!/usr/bin/env python3
"""Stores the piece descriptions in assets/data/pieces.json.

The content (paragraph keys and example boards) is worked out by the rules engine and printed
by `chess-cli descriptions`; this script puts each kind's part into the "fullPieceInfo" member
of that kind and leaves every other member as it is. A row of an example board is written on
one line so that a board reads as a board.

    tools/write_piece_descriptions.py build/bin/chess-cli
"""

import json
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
PIECES = ROOT / "assets" / "data" / "pieces.json"


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    output = subprocess.run([sys.argv[1], "descriptions"], check=True, capture_output=True,
                            text=True).stdout
    descriptions = json.loads(output)
    data = json.loads(PIECES.read_text(encoding="utf-8"))
    rows = {}
    for entry in data["pieces"]:
        kind = entry["pieceType"]
        if kind not in descriptions:
            print(f"no description for {kind}", file=sys.stderr)
            return 1
        info = descriptions[kind]
        for board in info["pieceBoardExamples"]:
            for name, row in board.items():
                # A placeholder now, the one-line row after the dump.
                marker = f"@@row{len(rows)}@@"
                rows[marker] = json.dumps(row, ensure_ascii=False)
                board[name] = marker
        entry["fullPieceInfo"] = info
    text = json.dumps(data, indent=2, ensure_ascii=False) + "\n"
    for marker, row in rows.items():
        text = text.replace(f'"{marker}"', row, 1)
    PIECES.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())

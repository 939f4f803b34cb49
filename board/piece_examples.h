#pragma once
// The description content of the 35 kinds: for each kind its paragraphs (string keys) and the
// example boards between them. A board is written as a position and a piece to show; the rules
// engine works out the marks, so the stored boards are right by construction: the places the
// piece can reach are its legal places on that position, and a board that shows a move is the
// position after the engine has played it, marked with the board's own last-move places.
// `chess-cli descriptions` prints what is built here; tools/write_piece_descriptions.py stores
// it in assets/data/pieces.json, and a test checks that the stored content matches.

#include <optional>
#include <string>
#include <vector>

#include "data/game_data.h"

namespace chess {

// One example board. `pieces` lists "d4:W5" entries: a place in the board's letters and rank
// numbers, then a piece as the position text writes it (side, kind number, marks).
struct ExampleBoardSetup {
    std::vector<std::string> pieces;
    std::string shown;  // the place of the piece whose legal places are marked ("" for none)
    std::string moveFrom, moveTo;  // a move the engine plays first ("" for none)
};

struct PieceDescriptionContent {
    PieceType pieceType = PieceType::Neither;
    // The script: a string key per paragraph, "" for the next board.
    std::vector<std::string> pieceText;
    std::vector<ExampleBoardSetup> boards;
};

// Every kind but Neither, in kind order.
const std::vector<PieceDescriptionContent>& PieceDescriptionContents();

// The board a setup describes; nullopt with the reason when the setup is malformed or its move
// cannot be played.
std::optional<BoardInfo> BuildExampleBoard(const GameData& gameData, const ExampleBoardSetup& setup,
                                           std::string& error);
std::optional<FullPieceInfo> BuildFullPieceInfo(const GameData& gameData,
                                                const PieceDescriptionContent& content,
                                                std::string& error);

// The description of every kind as the "fullPieceInfo" members of assets/data/pieces.json:
// one JSON object from kind name to its fullPieceInfo.
std::optional<std::string> PieceDescriptionsJson(const GameData& gameData, std::string& error);

}  // namespace chess

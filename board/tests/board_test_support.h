#pragma once
// Helpers shared by the board's tests: positions written as a few pieces on an empty board, and
// a board with a recording view loaded from a position text through the same code the command
// line uses.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/board_queries.h"
#include "board/position_text.h"
#include "board/recording_board_view.h"
#include "data/game_data.h"

namespace chess::testing {

struct At {
    int row;
    int column;
    std::string piece;  // as the position text writes it, e.g. "W4" or "B11h"
};

// The position text of an 8-row board of `columns` columns holding only `pieces`.
inline std::string Sparse(const std::vector<At>& pieces, char side = 'W', int columns = 8) {
    std::vector<std::string> places(static_cast<size_t>(8 * columns), ".");
    for (const At& at : pieces)
        places[static_cast<size_t>(at.row * columns + at.column)] = at.piece;
    std::string text;
    for (int row = 7; row >= 0; --row) {
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                text += ' ';
            text += places[static_cast<size_t>(row * columns + column)];
        }
        if (row > 0)
            text += '/';
    }
    text += ' ';
    text += side;
    return text;
}

inline std::string Join(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty())
            text += ' ';
        text += part;
    }
    return text;
}

// A match link that keeps what the board sends it: the moves and the sides that lost, and
// both in the order they came.
class RecordingLink : public BoardMatchLink {
  public:
    void MakeServerMove(const BoardMove& move) override {
        moves.push_back({move.start.row, move.start.column, move.target.row, move.target.column,
                         move.randomParameter});
        calls.push_back("move");
    }
    void OnSideLost(GameColor looseColor) override {
        lost.push_back(looseColor);
        calls.push_back("lost");
    }
    std::vector<std::array<int, 5>> moves;
    std::vector<GameColor> lost;
    std::vector<std::string> calls;
};

class TestBoard {
  public:
    explicit TestBoard(const std::string& text, GameColor playerColor = GameColor::White) {
        board.SetView(&view);
        Load(text, playerColor);
    }

    void Load(const std::string& text, GameColor playerColor = GameColor::White) {
        PositionParse parse = ParsePositionText(text);
        ASSERT_TRUE(parse.position) << parse.error;
        ASSERT_TRUE(board.LoadPosition(*parse.position, playerColor));
    }

    // The legal places of the piece on [row, column], joined by spaces.
    std::string Legal(int row, int column) {
        auto lines = LegalPlacesText(board, row, column);
        return lines ? Join(*lines) : "off the board";
    }

    std::string Text() const { return PositionText(board); }
    Place& At(int row, int column) { return board.PlaceAt(row, column); }
    void Tap(int row, int column) { board.PlaceAt(row, column).OnClick(); }

    GameData gameData;
    Board board{gameData, 7};
    RecordingBoardView view;
};

}  // namespace chess::testing

/*
 * Turns a table of small example positions into marked boards, and those into JSON. A setup's
 * pieces become position text, which is parsed and loaded into a temporary board; the engine then
 * plays the setup's move or lists the legal places of the shown piece, so the pictures follow the
 * real rules. The marks are collected in a grid by board row and copied out with the top rank
 * first. A failure at any stage stops the build and is passed up through the error string, with
 * the kind's name put in front on the way.
 */
#include "board/piece_examples.h"

#include <algorithm>
#include <array>

#include "board/board.h"
#include "board/position_text.h"

namespace chess {

namespace {

// Reads "d4" as [row 3, column 3]; false for anything else.
bool ReadSquare(const std::string& square, int& row, int& column) {
    // The length is tested first, so both characters exist when they are read. The outputs are
    // written only on success; a caller must not use them after false.
    if (square.size() != 2 || square[0] < 'a' || square[0] > 'h' || square[1] < '1' ||
        square[1] > '8')
        return false;
    column = square[0] - 'a';
    row = square[1] - '1';
    return true;
}

// Paragraphs are numbered from 1, so a kind with two boards uses the endings _1 and _2.
std::string Key(PieceType kind, int paragraph) {
    return "PieceInfo_" + std::string(ToName(kind)) + "_" + std::to_string(paragraph);
}

// A board that marks the legal places of the piece on `shown`.
ExampleBoardSetup Show(std::vector<std::string> pieces, std::string shown) {
    return {std::move(pieces), std::move(shown), "", ""};
}
// A board after the engine has played a move.
ExampleBoardSetup After(std::vector<std::string> pieces, std::string from, std::string to) {
    return {std::move(pieces), "", std::move(from), std::move(to)};
}

// One paragraph, one board.
PieceDescriptionContent One(PieceType kind, ExampleBoardSetup board) {
    return {kind, {Key(kind, 1), ""}, {std::move(board)}};
}
// Two paragraphs, each followed by its board.
PieceDescriptionContent Two(PieceType kind, ExampleBoardSetup first, ExampleBoardSetup second) {
    return {kind, {Key(kind, 1), "", Key(kind, 2), ""}, {std::move(first), std::move(second)}};
}

// An entry is a square, a colon and a piece code; PositionOf splits it and passes the code on
// unread. Nothing is checked here, so a mistake in an entry shows up when its board is built. The
// order of this list is also the order of the kinds in the JSON.
std::vector<PieceDescriptionContent> MakeContents() {
    using K = PieceType;
    // White pieces are shown; Black pieces are what they meet. Kings are left out where they
    // would only crowd the picture: the engine plays these positions without them.
    return {
        Two(K::Pawn, Show({"d2:W1", "c3:B2", "e3:B7", "g5:W1", "g6:B4"}, "d2"),
            After({"e7:W1", "d8:B4", "a2:W1"}, "e7", "e8")),
        One(K::Knight, Show({"d4:W2", "e6:B1", "c2:W1", "b5:B3"}, "d4")),
        One(K::Bishop, Show({"d4:W3", "f6:W1", "b2:B2", "g1:B1"}, "d4")),
        One(K::Rook, Show({"d4:W4", "d7:B1", "f4:W1", "b4:B3"}, "d4")),
        One(K::Queen, Show({"d4:W5", "f6:B3", "b4:W1", "d7:B1"}, "d4")),
        One(K::King, Show({"e4:W6", "e5:B2", "d3:W1", "f8:B6"}, "e4")),
        One(K::Briber, Show({"d4:W7", "e5:B1", "c5:B1", "d5:B3"}, "d4")),
        One(K::Miner, Show({"d3:W8", "d4:W1", "d5:B1", "d6:B2", "e4:B1", "c2:W1"}, "d3")),
        One(K::MadKnight, Show({"d4:W9", "e6:B1", "c2:W1", "f3:B3"}, "d4")),
        // A Princess on rank 5 is drawn with the range 2, on every other rank with 1.
        Two(K::Princess, Show({"d3:W10", "e4:B1", "d5:B2", "b3:W1"}, "d3"),
            Show({"d5:W10p2", "f7:B1", "d8:B3", "b5:W1"}, "d5")),
        // A Spy on rank 5 is drawn at the opacity of a hiding Spy.
        Two(K::Spy, Show({"d3:W11", "e4:B1", "b2:W1"}, "d3"),
            Show({"d5:W11hm", "d8:B4", "h5:B3", "a5:W1"}, "d8")),
        One(K::Assassin, Show({"d4:W12a", "e5:B1", "c3:B2", "d5:W1", "g7:B4", "b7:B1"}, "d4")),
        Two(K::Bomber, Show({"d4:W13", "c3:B1", "e3:B2", "e5:B1"}, "d4"),
            After({"d4:W13", "c3:B1", "e3:B2", "d6:B1"}, "d4", "d5")),
        One(K::Prince, Show({"d4:W14", "e5:B1", "c3:W1", "e1:W6"}, "d4")),
        One(K::ExtraKing, Show({"d4:W15", "e5:B1", "c3:W1", "e1:W6"}, "d4")),
        One(K::Diplomat, Show({"d4:W16", "d7:B4", "f6:B1", "b4:W1", "f2:B2"}, "d4")),
        One(K::Paratroopers, Show({"d4:W17", "d8:B4", "g4:B1", "e4:W1"}, "d4")),
        One(K::General, Show({"c3:W18", "e5:B1", "a5:W1", "f3:B2"}, "c3")),
        One(K::Sergeant, Show({"d4:W19", "d5:B2", "c4:W1", "g7:B1"}, "d4")),
        One(K::Officer, Show({"d4:W20", "e5:B2", "c5:W1", "g3:B1"}, "d4")),
        One(K::Bow, Show({"d4:W21", "f6:W1", "g7:B3", "b2:B1", "a1:B2"}, "d4")),
        One(K::Crossbow, Show({"d4:W22", "d6:B1", "d8:B4", "f4:W1", "h4:B2"}, "d4")),
        One(K::Cannon, Show({"d4:W23", "d6:B1", "d8:B4", "f6:W1", "g7:B2", "b4:B1"}, "d4")),
        Two(K::Missionary, Show({"d4:W24", "e5:B2", "f6:B3", "d5:W1", "d6:B1", "b4:B1"}, "d4"),
            After({"d4:W24", "e5:B2", "f6:B3", "b4:B1"}, "d4", "f6")),
        One(K::Courtier, Show({"d4:W25", "e5:B1", "c3:W1", "d6:B2"}, "d4")),
        One(K::Jester, Show({"d4:W26", "d6:B1", "f4:B2", "d3:W1"}, "d4")),
        One(K::Spartan, Show({"d4:W27", "d7:B1", "e3:B2", "c5:W1"}, "d4")),
        One(K::Bull, Show({"d4:W28", "e7:B1", "g5:W1", "c5:B2"}, "d4")),
        One(K::Camel, Show({"d4:W29", "f7:B1", "g6:W1", "c5:B2"}, "d4")),
        One(K::Warship, Show({"d4:W30", "d7:B1", "e5:B2", "c3:W1", "f4:B1"}, "d4")),
        One(K::MerchantShip, Show({"d4:W31", "g4:B1", "e5:B2", "b4:W1", "d6:B1"}, "d4")),
        One(K::Pegasus, Show({"d4:W32", "e7:B1", "f5:B2", "c2:W1"}, "d4")),
        One(K::Griffin, Show({"d4:W33", "f6:B1", "b2:W1", "e6:B2"}, "d4")),
        One(K::Phoenix, Show({"d4:W34", "d7:B1", "f4:W1", "c6:B2"}, "d4")),
        One(K::Dragon, Show({"d4:W35", "f6:B1", "b4:W1", "e6:B2", "d8:B4"}, "d4")),
    };
}

// The position text of a setup's pieces, White to move.
std::optional<std::string> PositionOf(const ExampleBoardSetup& setup, std::string& error) {
    // Indexed by row * 8 + column, so d4 is 3 * 8 + 3 = 27. Squares without an entry keep the dot.
    std::array<std::string, 64> places;
    places.fill(".");
    for (const std::string& entry : setup.pieces) {
        const size_t colon = entry.find(':');
        int row = 0, column = 0;
        if (colon == std::string::npos || !ReadSquare(entry.substr(0, colon), row, column)) {
            error = "malformed piece entry " + entry;
            return std::nullopt;
        }
        // If two entries name the same square, the later one replaces the earlier.
        places[static_cast<size_t>(row * 8 + column)] = entry.substr(colon + 1);
    }
    std::string text;
    // The text runs from row 7 down to row 0, with columns left to right. A slash closes each row
    // but the last, which gets the side to move instead, so an empty bottom row ends as ". . . . .
    // . . . W".
    for (int row = 7; row >= 0; --row) {
        for (int column = 0; column < 8; ++column) {
            if (column > 0)
                text += ' ';
            text += places[static_cast<size_t>(row * 8 + column)];
        }
        text += row > 0 ? "/" : " W";
    }
    return text;
}

// An absent place is written as null, which keeps its position in the row's array. The names go in
// without escaping, so they must not contain quotes or backslashes.
void AppendPlaceJson(std::string& out, const std::optional<PlaceInfo>& place) {
    if (!place) {
        out += "null";
        return;
    }
    const auto flag = [](bool value) { return value ? "true" : "false"; };
    out += "{\"pieceType\": \"" + std::string(ToName(place->pieceType)) + "\", \"gameColor\": \"" +
           std::string(ToName(place->gameColor)) +
           "\", \"isLegalPlace\": " + flag(place->isLegalPlace) +
           ", \"isPlaceSelected\": " + flag(place->isPlaceSelected) +
           ", \"isLastMove\": " + flag(place->isLastMove) + "}";
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // The added backslash keeps a quote in the text from ending the string early: a"b is
        // written as "a\"b".
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// The table is built on the first call and kept until the program ends, so the returned reference
// stays valid and later calls cost nothing.
const std::vector<PieceDescriptionContent>& PieceDescriptionContents() {
    static const std::vector<PieceDescriptionContent> contents = MakeContents();
    return contents;
}

// Works on a board of its own, which is gone when the function returns; the result holds values,
// not pointers into it. The move is played before anything is read, so the pieces and marks
// describe the position after it. On failure the result is empty and error says why.
std::optional<BoardInfo> BuildExampleBoard(const GameData& gameData, const ExampleBoardSetup& setup,
                                           std::string& error) {
    auto text = PositionOf(setup, error);
    // PositionOf has already filled in error.
    if (!text)
        return std::nullopt;
    PositionParse parse = ParsePositionText(*text);
    if (!parse.position) {
        error = parse.error;
        return std::nullopt;
    }
    Board board(gameData, Board::kNoTapsSeed);
    if (!board.LoadPosition(*parse.position, GameColor::White)) {
        error = "the position cannot be set up";
        return std::nullopt;
    }
    if (!setup.moveFrom.empty()) {
        BoardMove move;
        // The order of these tests matters: both squares must be read before the rules are asked
        // about them, and the move is played only once it is known to be legal. randomParameter
        // keeps its default of 0, so a move that depends on chance gets the same draw on every
        // build.
        if (!ReadSquare(setup.moveFrom, move.start.row, move.start.column) ||
            !ReadSquare(setup.moveTo, move.target.row, move.target.column) ||
            !board.IsLegalMove(GameColor::White, move.start, move.target) ||
            !board.MakeMove(move).isPlayed) {
            error = "the move " + setup.moveFrom + "-" + setup.moveTo + " is not legal";
            return std::nullopt;
        }
    }
    // Fixed at 8 x 8 to match the eight rows that PositionOf writes.
    std::array<std::array<PlaceInfo, 8>, 8> marks{};  // [row][column] of the board
    for (const Place& place : board.Places()) {
        PlaceInfo& info = marks[static_cast<size_t>(place.positionNumber)]
                               [static_cast<size_t>(place.positionSymbol)];
        if (place.piece) {
            info.pieceType = place.piece->pieceType;
            info.gameColor = place.piece->gameColor;
        }
    }
    // Places without a piece are marked too, such as the start place a piece has just left.
    for (const Place* place : board.input().lastTurnPlaces())
        marks[static_cast<size_t>(place->positionNumber)]
             [static_cast<size_t>(place->positionSymbol)]
                 .isLastMove = true;
    if (!setup.shown.empty()) {
        int row = 0, column = 0;
        // A malformed square and an empty one both give a null piece, and so share the error
        // below.
        Piece* piece =
            ReadSquare(setup.shown, row, column) ? board.PlaceAt(row, column).piece : nullptr;
        if (!piece) {
            error = "no piece to show on " + setup.shown;
            return std::nullopt;
        }
        marks[static_cast<size_t>(row)][static_cast<size_t>(column)].isPlaceSelected = true;
        // The list may name a place twice; setting the flag again changes nothing.
        for (const Place* place : piece->GetLegalPlacesToMove(board.PlaceAt(row, column)))
            marks[static_cast<size_t>(place->positionNumber)]
                 [static_cast<size_t>(place->positionSymbol)]
                     .isLegalPlace = true;
    }
    BoardInfo info;
    // These are pointers to the rows inside info, so filling them fills the result.
    auto rows = BoardInfoRows(info);
    for (size_t i = 0; i < 8; ++i) {
        const std::array<PlaceInfo, 8>& row = marks[7 - i];  // raw1 is rank 8
        // A place equal to the default has neither piece nor mark and becomes an empty optional. A
        // marked place without a piece is kept: with the Rook on d4, the free d5 must still carry
        // its isLegalPlace flag.
        for (const PlaceInfo& place : row)
            rows[i]->push_back(place == PlaceInfo{} ? std::nullopt
                                                    : std::optional<PlaceInfo>(place));
    }
    return info;
}

// All or nothing: one board that cannot be built discards those already finished. The boards keep
// the order of the setups, which is how they stay matched to the paragraphs.
std::optional<FullPieceInfo> BuildFullPieceInfo(const GameData& gameData,
                                                const PieceDescriptionContent& content,
                                                std::string& error) {
    FullPieceInfo info;
    info.pieceText = content.pieceText;
    for (const ExampleBoardSetup& board : content.boards) {
        auto built = BuildExampleBoard(gameData, board, error);
        if (!built) {
            // The kind is named here because the messages from BuildExampleBoard mention only
            // squares or entries.
            error = std::string(ToName(content.pieceType)) + ": " + error;
            return std::nullopt;
        }
        info.pieceBoardExamples.push_back(std::move(*built));
    }
    return info;
}

// Writes one object with a member per kind, holding its boards and then its text. Every board is
// built again on each call, and a single failure returns nothing rather than a partial document.
std::optional<std::string> PieceDescriptionsJson(const GameData& gameData, std::string& error) {
    static constexpr const char* kRows[] = {"raw1", "raw2", "raw3", "raw4",
                                            "raw5", "raw6", "raw7", "raw8"};
    std::string out = "{\n";
    const auto& contents = PieceDescriptionContents();
    for (size_t k = 0; k < contents.size(); ++k) {
        auto info = BuildFullPieceInfo(gameData, contents[k], error);
        if (!info)
            return std::nullopt;
        out += "  " + JsonString(std::string(ToName(contents[k].pieceType))) +
               ": {\"pieceBoardExamples\": [";
        for (size_t b = 0; b < info->pieceBoardExamples.size(); ++b) {
            // Separators are written before every element except the first, so no array or object
            // ends with a stray comma.
            out += b ? ", {" : "{";
            const auto rows = BoardInfoRows(info->pieceBoardExamples[b]);
            for (size_t r = 0; r < 8; ++r) {
                out += (r ? ", \"" : "\"") + std::string(kRows[r]) + "\": [";
                for (size_t p = 0; p < rows[r]->size(); ++p) {
                    if (p)
                        out += ", ";
                    AppendPlaceJson(out, (*rows[r])[p]);
                }
                out += "]";
            }
            out += "}";
        }
        out += "], \"pieceText\": [";
        for (size_t t = 0; t < info->pieceText.size(); ++t)
            out += (t ? ", " : "") + JsonString(info->pieceText[t]);
        // Here the comma follows the element instead, so the last kind must be told apart by its
        // index.
        out += k + 1 < contents.size() ? "]},\n" : "]}\n";
    }
    return out + "}\n";
}

}  // namespace chess

#pragma once
// The whole match as a client that comes back after a lost connection needs it to rebuild its
// board and go on: the squads and size of the board, every move relayed on it in order (with
// its randomParameter), the side to move, the clocks and the open draw offer.

#include <vector>

#include "board/move.h"
#include "data/enums.h"

namespace chess {

struct MatchResume {
    std::vector<PieceType> whiteSquad;
    std::vector<PieceType> blackSquad;
    int boardNumbersCount = 0;
    int boardSymbolsCount = 0;
    std::vector<BoardMove> moves;
    GameColor turnColor = GameColor::White;
    int whiteMainTime = 0;
    int whiteReserveTime = 0;
    int blackMainTime = 0;
    int blackReserveTime = 0;
    GameColor drawOfferedBy = GameColor::Neither;  // the side whose draw offer is open
};

}  // namespace chess

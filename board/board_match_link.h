#pragma once
// What the board hands to the match it belongs to: the move this client's player has just
// played, and the fall of a side. The match wires it to its server call, its game end, its
// screen and its tutorial; a board without a link (the command line's, the tests') keeps both
// to itself.

#include "board/move.h"
#include "data/enums.h"

namespace chess {

class BoardMatchLink {
  public:
    virtual ~BoardMatchLink() = default;

    // The player's move, already played on this board (the server call MakeServerMove). The
    // target is the tapped place, even when the piece ended elsewhere.
    virtual void MakeServerMove(const BoardMove& move) = 0;

    // A King or ExtraKing of looseColor left the board and no Prince of its side could take
    // its place. The board has already set its turnColor to Neither; the board still stands as
    // the move left it.
    virtual void OnSideLost(GameColor looseColor) = 0;
};

}  // namespace chess

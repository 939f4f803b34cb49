/*
 * Turns a kind and a side into the object that plays that kind, through a single switch. The
 * caller gets sole ownership through the unique_ptr, while the board is passed by reference and
 * has to outlive the piece. Nothing here puts the piece on a place or calls Prepare, so a King
 * fresh from this function does not react to its own removal until Prepare or SetRemovalReaction
 * arms it. A new kind needs its class, an include and a case here.
 */
#include "board/piece_factory.h"

#include "board/pieces/assassin.h"
#include "board/pieces/bishop.h"
#include "board/pieces/bomber.h"
#include "board/pieces/bow.h"
#include "board/pieces/briber.h"
#include "board/pieces/bull.h"
#include "board/pieces/camel.h"
#include "board/pieces/cannon.h"
#include "board/pieces/courtier.h"
#include "board/pieces/crossbow.h"
#include "board/pieces/diplomat.h"
#include "board/pieces/dragon.h"
#include "board/pieces/general.h"
#include "board/pieces/griffin.h"
#include "board/pieces/jester.h"
#include "board/pieces/king.h"
#include "board/pieces/knight.h"
#include "board/pieces/mad_knight.h"
#include "board/pieces/merchant_ship.h"
#include "board/pieces/miner.h"
#include "board/pieces/missionary.h"
#include "board/pieces/officer.h"
#include "board/pieces/paratroopers.h"
#include "board/pieces/pawn.h"
#include "board/pieces/pegasus.h"
#include "board/pieces/phoenix.h"
#include "board/pieces/prince.h"
#include "board/pieces/princess.h"
#include "board/pieces/queen.h"
#include "board/pieces/rook.h"
#include "board/pieces/sergeant.h"
#include "board/pieces/spartan.h"
#include "board/pieces/spy.h"
#include "board/pieces/warship.h"

namespace chess {

std::unique_ptr<Piece> CreatePiece(Board& board, PieceType pieceType, GameColor gameColor) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a kind added to PieceType but forgotten here. At run time such a value matches no case and
    // ends at the final return.
    switch (pieceType) {
        case PieceType::Pawn:
            return std::make_unique<Pawn>(board, gameColor);
        case PieceType::Knight:
            return std::make_unique<Knight>(board, gameColor);
        case PieceType::Bishop:
            return std::make_unique<Bishop>(board, gameColor);
        case PieceType::Rook:
            return std::make_unique<Rook>(board, gameColor);
        case PieceType::Queen:
            return std::make_unique<Queen>(board, gameColor);
        // Both kinds share one class, so the kind has to be handed to the constructor. The other
        // classes fix their own kind, which is why their cases pass just the board and the side.
        case PieceType::King:
        case PieceType::ExtraKing:
            return std::make_unique<King>(board, gameColor, pieceType);
        case PieceType::Briber:
            return std::make_unique<Briber>(board, gameColor);
        case PieceType::Miner:
            return std::make_unique<Miner>(board, gameColor);
        case PieceType::MadKnight:
            return std::make_unique<MadKnight>(board, gameColor);
        case PieceType::Princess:
            return std::make_unique<Princess>(board, gameColor);
        case PieceType::Spy:
            return std::make_unique<Spy>(board, gameColor);
        // A new Assassin starts with isPowerChanged false, so it lists no king-step captures until
        // OnMoveMaked or RestoreState sets the flag.
        case PieceType::Assassin:
            return std::make_unique<Assassin>(board, gameColor);
        case PieceType::Bomber:
            return std::make_unique<Bomber>(board, gameColor);
        case PieceType::Prince:
            return std::make_unique<Prince>(board, gameColor);
        case PieceType::Diplomat:
            return std::make_unique<Diplomat>(board, gameColor);
        case PieceType::Paratroopers:
            return std::make_unique<Paratroopers>(board, gameColor);
        // General and Officer share the TwoLegPiece base; each constructor picks its own two_leg
        // table, so the choice of class here also chooses the movement.
        case PieceType::General:
            return std::make_unique<General>(board, gameColor);
        case PieceType::Sergeant:
            return std::make_unique<Sergeant>(board, gameColor);
        case PieceType::Officer:
            return std::make_unique<Officer>(board, gameColor);
        case PieceType::Bow:
            return std::make_unique<Bow>(board, gameColor);
        case PieceType::Crossbow:
            return std::make_unique<Crossbow>(board, gameColor);
        case PieceType::Cannon:
            return std::make_unique<Cannon>(board, gameColor);
        case PieceType::Missionary:
            return std::make_unique<Missionary>(board, gameColor);
        case PieceType::Courtier:
            return std::make_unique<Courtier>(board, gameColor);
        case PieceType::Jester:
            return std::make_unique<Jester>(board, gameColor);
        case PieceType::Spartan:
            return std::make_unique<Spartan>(board, gameColor);
        case PieceType::Bull:
            return std::make_unique<Bull>(board, gameColor);
        case PieceType::Camel:
            return std::make_unique<Camel>(board, gameColor);
        case PieceType::Warship:
            return std::make_unique<Warship>(board, gameColor);
        case PieceType::MerchantShip:
            return std::make_unique<MerchantShip>(board, gameColor);
        case PieceType::Pegasus:
            return std::make_unique<Pegasus>(board, gameColor);
        case PieceType::Griffin:
            return std::make_unique<Griffin>(board, gameColor);
        case PieceType::Phoenix:
            return std::make_unique<Phoenix>(board, gameColor);
        case PieceType::Dragon:
            return std::make_unique<Dragon>(board, gameColor);
        // Listed so that the switch covers this enumerator too; it leaves by the same nullptr as
        // an unknown number, and callers must check for it.
        case PieceType::Neither:
            break;
    }
    return nullptr;
}

}  // namespace chess

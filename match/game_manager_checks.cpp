// The authority of the server: every server call is checked against the connection that sent
// it and against the server's own board before it changes anything.
//
//   StartBoardGenerating  from a player of the match whose colour is fixed; once per player.
//   CheckAIForMoveRpc     from a player of the match.
//   MakeServerMove        from the player whose side is to move (against the AI run by the
//                         player's client the one player sends both sides' moves, the random
//                         move included; against the AI this server plays, only the player's
//                         own), with a randomParameter of 0..99, legal for the side to move on
//                         the server's board. After the end: from a player, legal for its own
//                         side (against the client's AI for either side); relayed, but nothing
//                         is stored.
//   AdjustTimeAfterPause  only in a match against the AI that the player's client runs, from
//                         its player, for the player's own side, during the AI's turn; at most
//                         the seconds that turn has really lasted are moved.
//   OfferDrawServer, MakeDefaultDrawStatusServer
//                         from a player of the match.
//   GameEnd               from a player of the match; KingIsDefeated only for the side whose
//                         King fell without successor on the server's board; Resign only for
//                         the sender's own side; Draw (losing side Neither) only after the
//                         other player offered one, against the client's AI from its player,
//                         against this server's AI when it offered one still open or agrees
//                         now, or when the server's board holds only two pieces; Disconnect never
//                         (only the server's clock and lost connections end a game so).
#include "match/game_manager.h"
#include "match/server_ai.h"
#include "platform/log/log.h"

namespace chess {

MatchPlayer* GameManager::FindSender(net::ConnectionId sender) const {
    for (MatchPlayer* player : host_.Players())
        if (player->connection == sender)
            return player;
    return nullptr;
}

void GameManager::Refuse(std::string_view call, net::ConnectionId sender,
                         std::string_view reason) const {
    ++figures_.refusedCalls;
    refusals_.Write("Refused GameManager." + std::string(call) + " from connection " +
                    std::to_string(sender) + ": " + std::string(reason));
}

int GameManager::PiecesOnBoard() const {
    int count = 0;
    for (const Place& place : board_.Places())
        if (place.piece)
            ++count;
    return count;
}

std::optional<std::string> GameManager::CheckMove(net::ConnectionId sender, const BoardMove& move) {
    const MatchPlayer* player = FindSender(sender);
    if (!player)
        return "not a player of this match";
    if (!IsRandomParameterInRange(move.randomParameter))
        return "randomParameter outside 0..99";
    if (!isBoardStarted_)
        return "the board is not set up yet";
    const Place* start = board_.FindPlace(move.start);
    const GameColor pieceColor =
        start && start->piece ? start->piece->gameColor : GameColor::Neither;
    GameColor mover = turnColor_;
    const bool isAIHere = vsAI_ && serverAI_;
    if (isGameEnded_) {
        mover = vsAI_ && !isAIHere ? pieceColor : player->gameColor;
    } else {
        if (isAIHere && player->gameColor != turnColor_)
            return "the AI's side is played by the server";
        if (!vsAI_ && player->gameColor != turnColor_)
            return "not the side to move";
        if (pieceColor != GameColor::Neither && pieceColor != turnColor_)
            return "not the side to move";
    }
    if (mover == GameColor::Neither || !board_.IsLegalMove(mover, move.start, move.target))
        return "not a legal move on the server's board";
    return std::nullopt;
}

std::optional<std::string> GameManager::CheckGameEnd(net::ConnectionId sender, GameColor looseColor,
                                                     GameEndReason gameEndReason) {
    const MatchPlayer* player = FindSender(sender);
    if (!player)
        return "not a player of this match";
    switch (gameEndReason) {
        case GameEndReason::KingIsDefeated:
            if (looseColor == GameColor::Neither || looseColor != boardLostColor_)
                return "that King has not fallen on the server's board";
            return std::nullopt;
        case GameEndReason::Resign:
            if (looseColor == GameColor::Neither || looseColor != player->gameColor)
                return "a player may resign only for its own side";
            return std::nullopt;
        case GameEndReason::Draw:
            if (looseColor != GameColor::Neither)
                return "a draw has no losing side";
            if (PiecesOnBoard() == 2)
                return std::nullopt;
            if (vsAI_ && serverAI_) {
                if (isAIDrawOffered_ || serverAI_->IsAgreeWithDraw())
                    return std::nullopt;
                return "the AI has neither offered nor agreed to a draw";
            }
            if (vsAI_)
                return std::nullopt;
            for (net::ConnectionId offerer : drawOffers_)
                if (offerer != sender)
                    return std::nullopt;
            return "no draw was offered by the other player";
        case GameEndReason::Disconnect:
            return "only the server ends a game by Disconnect";
    }
    return "unknown reason";
}

std::optional<std::string> GameManager::CheckAdjustTime(net::ConnectionId sender,
                                                        GameColor playerColor) {
    if (!vsAI_)
        return "only in a match against the AI";
    if (serverAI_)
        return "the AI's side is played by the server";
    const MatchPlayer* player = FindSender(sender);
    if (!player)
        return "not a player of this match";
    const GameColor side = playerColor == GameColor::White ? GameColor::White : GameColor::Black;
    if (side != player->gameColor)
        return "not the sender's own side";
    if (isGameEnded_)
        return "the game has ended";
    if (turnColor_ == player->gameColor)
        return "not the AI's turn";
    return std::nullopt;
}

}  // namespace chess

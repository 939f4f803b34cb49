#pragma once
// What the match's referee knows of one player object on the server: the data its client
// announced (name, squads, powers, rating record, tutorial stage, session) and the colour the
// referee gave it, together with the connection that owns it, against which every server call
// is checked. The network's Player object fills one of these when its client's data arrives.

#include <optional>
#include <string>
#include <vector>

#include "data/enums.h"
#include "match/wire/game_end_player_info.h"
#include "platform/net/message.h"

namespace chess {

struct MatchPlayer {
    net::ConnectionId connection = net::kLocalConnection;
    GameColor gameColor = GameColor::Neither;
    std::optional<std::string> playerName;
    TutorialStage tutorialStage = TutorialStage::TutorialPassed;
    bool vsAI = false;
    bool vsFriend = false;
    std::optional<std::string> sessionID;
    std::vector<PieceType> squad;
    std::vector<PieceType> AIsquad;
    std::vector<PieceType> stock;
    int squadPower = 0;
    int AIsquadPower = 0;
    int rateLimit = 0;
    GameEndPlayerInfo gameEndPlayerInfo;
};

}  // namespace chess

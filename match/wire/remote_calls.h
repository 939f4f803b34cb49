#pragma once
// Every remote call of the match scene, one table per component: index (counted from 0 in
// table order), name, direction and parameter types in wire order. A server call is made by a
// client and carried out by the server's copy; an observer call is made by the server and
// carried out on every client. Strings may be null (NullableString); lists keep their order.

#include <vector>

#include "match/wire/wire_codecs.h"
#include "platform/net/endpoint.h"
#include "platform/net/remote_call.h"

namespace chess::net {
class NetworkLayer;
}

namespace chess::wire {

using net::Call;
using net::Component;
using net::Direction;
using net::NullableString;
using Squad = std::vector<PieceType>;

// The fixed objects of the match scene, the same in every process.
inline constexpr net::ObjectId kAIObject = 1;
inline constexpr net::ObjectId kBoardObject = 2;
inline constexpr net::ObjectId kGameManagerObject = 3;
inline constexpr net::ObjectId kSceneManagerObject = 4;

namespace ai {
using DoRandomMove = Call<0, "DoRandomMove", Direction::Observer, GameColor /*_turnColor*/>;
using DoAIMoveLikeHuman = Call<1, "DoAIMoveLikeHuman", Direction::Observer>;
using Calls = Component<"AI", 1, DoRandomMove, DoAIMoveLikeHuman>;
}  // namespace ai

namespace board {
using BothPlayersConnected =
    Call<0, "BothPlayersConnected", Direction::Observer, Squad /*whiteSquad*/, Squad /*blackSquad*/,
         int32_t /*_boardNumbersCount*/, int32_t /*_boardSymbolsCount*/>;
using MakeObserverMove =
    Call<1, "MakeObserverMove", Direction::Observer, GameColor /*turnColor*/,
         int32_t /*startPlacePositionNumber*/, int32_t /*startPlacePositionSymbol*/,
         int32_t /*targetPlacePositionNumber*/, int32_t /*targetPlacePositionSymbol*/,
         int32_t /*randomParameter*/>;
using Calls = Component<"Board", 2, BothPlayersConnected, MakeObserverMove>;
}  // namespace board

namespace game_manager {
using StartBoardGenerating = Call<0, "StartBoardGenerating", Direction::Server>;
using CheckAIForMoveRpc = Call<1, "CheckAIForMoveRpc", Direction::Server>;
using AdjustTimeAfterPause = Call<2, "AdjustTimeAfterPause", Direction::Server, int32_t /*timeLag*/,
                                  GameColor /*playerColor*/>;
using MakeServerMove =
    Call<3, "MakeServerMove", Direction::Server, int32_t /*startPlacePositionNumber*/,
         int32_t /*startPlacePositionSymbol*/, int32_t /*targetPlacePositionNumber*/,
         int32_t /*targetPlacePositionSymbol*/, int32_t /*randomParameter*/>;
using OfferDrawServer = Call<4, "OfferDrawServer", Direction::Server>;
using MakeDefaultDrawStatusServer = Call<5, "MakeDefaultDrawStatusServer", Direction::Server>;
using GameEnd = Call<6, "GameEnd", Direction::Server, GameColor /*looseColor*/,
                     GameEndReason /*gameEndReason*/, int32_t /*whitePositionValue*/>;
using Calls =
    Component<"GameManager", 3, StartBoardGenerating, CheckAIForMoveRpc, AdjustTimeAfterPause,
              MakeServerMove, OfferDrawServer, MakeDefaultDrawStatusServer, GameEnd>;
}  // namespace game_manager

namespace scene_manager {
using RefreshTimeUI =
    Call<0, "RefreshTimeUI", Direction::Observer, int32_t /*whiteMainTime*/,
         int32_t /*whiteReserveTime*/, int32_t /*blackMainTime*/, int32_t /*blackReserveTime*/>;
using OfferDrawObserver = Call<1, "OfferDrawObserver", Direction::Observer>;
using MakeDefaultDrawStatusObserver = Call<2, "MakeDefaultDrawStatusObserver", Direction::Observer>;
using GameEnd = Call<3, "GameEnd", Direction::Observer, GameColor /*loseColor*/,
                     GameEndReason /*gameEndReason*/, GameEndPlayerInfo /*whiteGameEndPlayerInfo*/,
                     GameEndPlayerInfo /*blackGameEndPlayerInfo*/>;
// To a client that came back after a lost connection, and to it alone: the moves of the board
// so far, in order, in parts of at most kResumeMovesPerCall, then the rest of the match, after
// which that client rebuilds its board (moveCount tells it that no part went missing).
// drawOfferedBy is the side whose draw offer is open, or Neither.
using ResumeMovesObserver =
    Call<4, "ResumeMovesObserver", Direction::Observer, std::vector<BoardMove> /*moves*/>;
using ResumeMatchObserver =
    Call<5, "ResumeMatchObserver", Direction::Observer, Squad /*whiteSquad*/, Squad /*blackSquad*/,
         int32_t /*_boardNumbersCount*/, int32_t /*_boardSymbolsCount*/, int32_t /*moveCount*/,
         GameColor /*turnColor*/, int32_t /*whiteMainTime*/, int32_t /*whiteReserveTime*/,
         int32_t /*blackMainTime*/, int32_t /*blackReserveTime*/, GameColor /*drawOfferedBy*/>;
// To every client, each second while a side's player is away: the seconds left before that
// side loses by Disconnect; then, when the player is back, PlayerBackObserver.
using PlayerAwayObserver = Call<6, "PlayerAwayObserver", Direction::Observer,
                                GameColor /*awayColor*/, int32_t /*secondsLeft*/>;
using PlayerBackObserver = Call<7, "PlayerBackObserver", Direction::Observer, GameColor /*color*/>;
using Calls = Component<"SceneManager", 4, RefreshTimeUI, OfferDrawObserver,
                        MakeDefaultDrawStatusObserver, GameEnd, ResumeMovesObserver,
                        ResumeMatchObserver, PlayerAwayObserver, PlayerBackObserver>;
inline constexpr size_t kResumeMovesPerCall = 512;
}  // namespace scene_manager

// On each player object (one per client, owned by it).
namespace player {
using InitializeOnServer =
    Call<0, "InitializeOnServer", Direction::Server, NullableString /*_playerName*/,
         int32_t /*_rateLimit*/, bool /*_vsFriend*/, bool /*_vsAI*/, NullableString /*_sessionID*/,
         Squad /*_squad*/, Squad /*_AIsquad*/, Squad /*_stock*/, int32_t /*_squadPower*/,
         int32_t /*_AIsquadPower*/, GameEndPlayerInfo /*_gameEndPlayerInfo*/,
         TutorialStage /*_tutorialStage*/>;
using InitializeInitInfoOnObserver =
    Call<1, "InitializeInitInfoOnObserver", Direction::Observer, GameColor /*_gameColor*/,
         NullableString /*_playerName*/, int32_t /*_rate*/, TutorialStage /*_tutorialStage*/,
         bool /*_vsAI*/>;
using StartSyncCheckObserver = Call<2, "StartSyncCheckObserver", Direction::Observer>;
// To the owning client alone, once its side is fixed on a server that keeps the seats of
// players whose connection is lost: the key of its seat and how long the seat is kept.
using SeatObserver = Call<3, "SeatObserver", Direction::Observer, NullableString /*seatKey*/,
                          int32_t /*graceSeconds*/>;
// From a client whose connection was lost, on its new player object, instead of announcing a
// new player: it takes its seat back.
using ReclaimSeat = Call<4, "ReclaimSeat", Direction::Server, NullableString /*seatKey*/>;
using Calls = Component<"Player", 5, InitializeOnServer, InitializeInitInfoOnObserver,
                        StartSyncCheckObserver, SeatObserver, ReclaimSeat>;
}  // namespace player

// Adds the endpoints of the scene's fixed objects to a network layer's scene.
struct SceneEndpoints {
    net::Endpoint<ai::Calls>& ai;
    net::Endpoint<board::Calls>& board;
    net::Endpoint<game_manager::Calls>& gameManager;
    net::Endpoint<scene_manager::Calls>& sceneManager;
};
SceneEndpoints AddSceneEndpoints(net::NetworkLayer& network);
void RemoveSceneEndpoints(net::NetworkLayer& network);

}  // namespace chess::wire

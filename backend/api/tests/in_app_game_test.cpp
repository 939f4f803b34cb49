// Rated matches against the AI played inside the app: the backend replays the game the app
// sends and stores what a hosted match server stores at the end, or refuses the game whole.
#include <cmath>

#include "backend/api/tests/api_fixture.h"
#include "board/board.h"
#include "data/game_data_loader.h"
#include "data/progress_text.h"
#include "match/game_manager.h"
#include "match/game_record.h"
#include "match/player.h"
#include "platform/random/random.h"
#include "platform/rating/glicko2.h"

namespace chess::backend {
namespace {

const GameData& Rules() {
    static const GameData* data = [] {
        auto* d = new GameData();
        LoadGameDataOrExit(*d);
        return d;
    }();
    return *data;
}

bool IsKingOf(const Place& place, GameColor color) {
    return place.piece && place.piece->gameColor == color &&
           place.piece->pieceType == PieceType::King;
}

// A game as the app plays it: the standard squads, colours by squad power, then random legal
// moves (a seeded draw) until a King falls; the player takes the AI's King when it can, the AI
// never takes the player's.
GameRecord PlayHonestGame(uint64_t seed, int aiRate) {
    const GameData& rules = Rules();
    GameRecord game;
    const std::vector<PieceType> player = chess::Player::SquadAsList(rules.newPlayerSquad);
    const std::vector<PieceType> ai = chess::Player::SquadAsList(rules.aiStandardStock);
    // A squad's power is the sum of its pieces' values in the pieces table.
    const auto power = [&](const std::vector<PieceType>& squad) {
        int sum = 0;
        for (PieceType kind : squad)
            if (const auto* entry = rules.allPieceTypeParameters.piecesParameters.get(kind))
                sum += entry->value;
        return sum;
    };
    const bool playerIsWhite = power(player) < power(ai);
    game.playerColor = playerIsWhite ? GameColor::White : GameColor::Black;
    game.whiteSquad = playerIsWhite ? player : ai;
    game.blackSquad = playerIsWhite ? ai : player;
    game.aiRate = aiRate;

    Board board(rules, Board::kNoTapsSeed);
    EXPECT_TRUE(
        board.BothPlayersConnected(game.whiteSquad, game.blackSquad, 8, 8, GameColor::White));
    Random random(seed);
    GameColor turn = GameColor::White;
    for (int ply = 0; ply < 2000; ++ply) {
        board.SetTurnColor(turn);
        const GameColor other = Opposite(turn);
        std::vector<BoardMove> moves;
        std::optional<BoardMove> kingTaken;
        for (const Place& start : board.Places()) {
            if (!start.piece || start.piece->gameColor != turn)
                continue;
            for (const Place& target : board.Places()) {
                if (!board.IsLegalMove(turn, start.address(), target.address()))
                    continue;
                const BoardMove move{start.address(), target.address(), random.Range(0, 100)};
                if (IsKingOf(target, other)) {
                    kingTaken = move;
                    continue;
                }
                moves.push_back(move);
            }
        }
        const bool playerMoves = turn == game.playerColor;
        if (moves.empty() && !(playerMoves && kingTaken))
            break;
        const BoardMove move =
            playerMoves && kingTaken
                ? *kingTaken
                : moves[static_cast<size_t>(random.Range(0, static_cast<int>(moves.size())))];
        game.moves.push_back(move);
        const MoveResult result = board.MakeMove(move);
        if (result.lostColor != GameColor::Neither) {
            game.loseColor = result.lostColor;
            game.gameEndReason = GameEndReason::KingIsDefeated;
            game.whitePositionValue = 17;
            return game;
        }
        turn = other;
    }
    ADD_FAILURE() << "no King fell in the game of seed " << seed;
    return game;
}

class InAppGameTest : public ApiTest {
  protected:
    Answer Send(const Player& player, const GameRecord& game) {
        return Post(player.Path("/games"), WriteGameRecord(game), Auth(player));
    }
    json Statistics(const Player& player) {
        json out = json::object();
        const Answer answer = Get(player.Path("/statistics"), Auth(player));
        for (const json& s : answer.body["statistics"])
            out[s["name"].get<std::string>()] = s["value"];
        return out;
    }
};

TEST_P(InAppGameTest, AnHonestGameIsStoredAsAHostedServerStoresIt) {
    const Player player = NamedPlayer("device-honest", "Honest");
    const GameData& rules = Rules();
    const GameRecord game = PlayHonestGame(7, rules.startRate + 20);
    ASSERT_EQ(game.loseColor, Opposite(game.playerColor));

    const Answer stored = Send(player, game);
    ASSERT_EQ(stored.status, 200) << stored.body.dump();

    // What the referee of a hosted server computes for a new player who beats an equal.
    const rating::Glicko2Rating before{static_cast<double>(rules.startRate),
                                       rules.newPlayerProgressData.extraRatingInfo.ratingDeviation,
                                       rules.newPlayerProgressData.extraRatingInfo.volatility};
    const bool playerIsWhite = game.playerColor == GameColor::White;
    const rating::Glicko2Pair after =
        rating::RateOneGame(before, before, playerIsWhite ? 1.0 : 0.0, GameManager::kTau);
    const rating::Glicko2Rating& mine = playerIsWhite ? after.a : after.b;
    const int rate = static_cast<int>(
        std::max(0.0, std::min(std::trunc(mine.rating),
                               static_cast<double>(rules.gamePlayParameters.rateLimit))));
    EXPECT_GT(rate, rules.startRate);
    EXPECT_EQ(Statistics(player), (json{{"Losses", 0}, {"Rate", rate}, {"Wins", 1}}));
    EXPECT_EQ(stored.body["statistics"], (json{{"Losses", 0}, {"Rate", rate}, {"Wins", 1}}));

    const Answer data = Get(player.Path("/data?keys=ProgressData"), Auth(player));
    const auto progress = ReadProgressText(data.body["data"]["ProgressData"].get<std::string>());
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->battlePassPoints, rules.newPlayerProgressData.battlePassPoints + 5);
    EXPECT_EQ(progress->multiplier.multiplier, 4);
    EXPECT_DOUBLE_EQ(progress->extraRatingInfo.ratingDeviation, mine.deviation);
    EXPECT_DOUBLE_EQ(progress->extraRatingInfo.volatility, mine.volatility);
    EXPECT_FALSE(progress->isReviewRequired);
    // The win bonus is dated today: within a day before the end of the game.
    const int64_t end = now_.load() * 1'000'000;
    EXPECT_LE(progress->multiplier.rechargeDate.unixMicros, end);
    EXPECT_GT(progress->multiplier.rechargeDate.unixMicros, end - int64_t{86400} * 1'000'000);

    const Answer events =
        Get("/v1/server/events?name=GameResult1&accountId=" + player.accountId, ServerKey());
    ASSERT_EQ(events.body["events"].size(), 1u);
    const json report = json::parse(events.body["events"][0]["body"].get<std::string>());
    EXPECT_EQ(report["vsFriend"], false);
    EXPECT_EQ(report["vsAI"], true);
    EXPECT_EQ(report["loseColor"], ToNumber(game.loseColor));
    EXPECT_EQ(report["gameEndReason"], ToNumber(GameEndReason::KingIsDefeated));
    EXPECT_EQ(report["whitePositionValue"], 17);
    EXPECT_EQ(report["movesAmount"], game.moves.size());
    EXPECT_EQ(report["playerColor"], ToNumber(game.playerColor));
    EXPECT_EQ(report["whiteRateBefore"], rules.startRate);
    EXPECT_EQ(report[playerIsWhite ? "whiteRateAfter" : "blackRateAfter"], rate);
    EXPECT_EQ(report["whiteWins"], 0);

    // A second game starts from the stored record, not from what the app holds.
    const GameRecord next = PlayHonestGame(11, rate);
    ASSERT_EQ(Send(player, next).status, 200);
    EXPECT_EQ(Statistics(player)["Wins"], 2);
    EXPECT_GT(Statistics(player)["Rate"].get<int>(), rate);
}

TEST_P(InAppGameTest, GamesThatDidNotHappenAreRefusedWhole) {
    const Player player = NewDevicePlayer("device-cheat");
    const GameData& rules = Rules();
    const GameRecord honest = PlayHonestGame(7, rules.startRate);
    ASSERT_GT(honest.moves.size(), 4u);

    struct Case {
        const char* what;
        GameRecord game;
    };
    std::vector<Case> cases;
    {
        GameRecord game = honest;  // a move no piece can make
        game.moves[2].target = game.moves[2].start;
        cases.push_back({"an illegal move", game});
    }
    {
        GameRecord game = honest;  // the AI moves twice
        game.moves.erase(game.moves.begin() + 2);
        cases.push_back({"a move out of turn", game});
    }
    {
        GameRecord game = honest;  // the game stops before the King falls
        game.moves.resize(4);
        cases.push_back({"a false King capture", game});
    }
    {
        GameRecord game = honest;  // the AI's clock never runs out in the app
        game.gameEndReason = GameEndReason::Disconnect;
        cases.push_back({"the AI's disconnect", game});
    }
    {
        GameRecord game = honest;  // the player resigns for the AI
        game.moves.resize(4);
        game.gameEndReason = GameEndReason::Resign;
        cases.push_back({"a resignation for the AI", game});
    }
    {
        GameRecord game = honest;
        game.aiRate = rules.startRate + 51;
        cases.push_back({"an AI rated above the rule", game});
    }
    {
        GameRecord game = honest;  // the colours do not follow the squads' powers
        game.playerColor = Opposite(game.playerColor);
        cases.push_back({"the other colour", game});
    }
    {
        GameRecord game = honest;
        game.blackSquad.erase(
            std::find(game.blackSquad.begin(), game.blackSquad.end(), PieceType::King));
        cases.push_back({"a squad without a King", game});
    }
    {
        GameRecord game = honest;  // a squad the player does not have
        auto& squad = game.playerColor == GameColor::White ? game.whiteSquad : game.blackSquad;
        std::replace(squad.begin(), squad.end(), PieceType::Knight, PieceType::Queen);
        cases.push_back({"a stronger squad than the stored one", game});
    }
    {
        GameRecord game = honest;  // an AI squad past the squad rules
        auto& squad = game.playerColor == GameColor::White ? game.blackSquad : game.whiteSquad;
        squad.push_back(PieceType::Rook);
        cases.push_back({"an AI squad too large", game});
    }
    for (const Case& c : cases) {
        const Answer answer = Send(player, c.game);
        EXPECT_EQ(answer.status, 400) << c.what;
        EXPECT_EQ(answer.error(), "GameRefused") << c.what << ": " << answer.body.dump();
    }
    EXPECT_EQ(Statistics(player), json::object());
    EXPECT_TRUE(
        Get("/v1/server/events?accountId=" + player.accountId, ServerKey()).body["events"].empty());

    // The honest game counts once.
    ASSERT_EQ(Send(player, honest).status, 200);
    const Answer again = Send(player, honest);
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.error(), "GameAlreadyStored");
    EXPECT_EQ(Statistics(player)["Wins"], 1);

    // Only the player's own games, with the player's session.
    const Player other = NewDevicePlayer("device-other");
    EXPECT_EQ(Post(player.Path("/games"), WriteGameRecord(honest), Auth(other)).error(),
              "Forbidden");
    EXPECT_EQ(Post(player.Path("/games"), WriteGameRecord(honest), ServerKey()).error(),
              "Forbidden");
    EXPECT_EQ(Post(other.Path("/games"), {{"moves", 3}}, Auth(other)).error(), "InvalidParameter");
}

CHESS_API_STORES(InAppGameTest);

}  // namespace
}  // namespace chess::backend

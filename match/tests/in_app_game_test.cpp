// A match against the AI inside the app as the backend gets it: the record's JSON form, the
// recorder between the referee and its host, and the replay, which must store exactly what
// the referee of the match stored.
#include <gtest/gtest.h>

#include "ai/squad.h"
#include "data/progress_text.h"
#include "match/game_record.h"
#include "match/game_recorder.h"
#include "match/in_app_game_replay.h"
#include "match/player.h"
#include "match/tests/match_fakes.h"

namespace chess {
namespace {

using test::FakeBackend;
using test::FakeHost;
using test::TestGameData;

// The squads differ in length and content and the position value is negative, so swapped squads or
// a lost sign would show when the record is read back.
GameRecord SampleRecord() {
    GameRecord game;
    game.whiteSquad = {PieceType::Rook, PieceType::King, PieceType::Queen};
    game.blackSquad = {PieceType::King, PieceType::Knight};
    game.playerColor = GameColor::Black;
    game.aiRate = 1234;
    game.moves = {{{1, 2}, {3, 2}, 0}, {{6, 1}, {5, 1}, 99}};
    game.loseColor = GameColor::White;
    game.gameEndReason = GameEndReason::KingIsDefeated;
    game.whitePositionValue = -40;
    return game;
}

TEST(GameRecordTest, ReadsBackWhatItWritesAndRefusesWhatIsMalformed) {
    const GameRecord game = SampleRecord();
    std::string error;
    const nlohmann::json text = WriteGameRecord(game);
    EXPECT_EQ(ReadGameRecord(text, error), game);
    // A move is written as one flat array: start row, start column, target row, target column,
    // random parameter.
    EXPECT_EQ(text["moves"][1], (nlohmann::json{6, 1, 5, 1, 99}));

    // `member` serves twice: as the key whose value is replaced and as the error text the reader
    // must give.
    struct Case {
        const char* member;
        nlohmann::json value;
    };
    // The values cover an empty or unknown squad, a wrong type, a number outside its enumeration,
    // a fraction, an integer beyond 32 bits, and moves with too few or non-numeric parts.
    for (const Case& c : std::vector<Case>{
             {"whiteSquad", nlohmann::json::array()},
             {"whiteSquad", {1, 999}},
             {"blackSquad", "King"},
             {"playerColor", 0},
             {"playerColor", 7},
             {"aiRate", 1.5},
             {"aiRate", int64_t{1} << 40},
             {"moves", {{1, 2, 3}}},
             {"moves", {{1, 2, 3, 4, "5"}}},
             {"loseColor", -1},
             {"gameEndReason", 4},
             {"whitePositionValue", nullptr},
         }) {
        // Starting from the well-formed text again leaves one fault per case, so the error can
        // only name that member.
        nlohmann::json bad = text;
        bad[c.member] = c.value;
        error.clear();
        EXPECT_FALSE(ReadGameRecord(bad, error)) << c.member << " " << c.value.dump();
        EXPECT_EQ(error, c.member);
        bad.erase(c.member);
        EXPECT_FALSE(ReadGameRecord(bad, error)) << "without " << c.member;
    }
    nlohmann::json tooLong = text;
    tooLong["moves"] = nlohmann::json::array();
    // The `<=` makes one move more than kMaxRecordedMoves, the shortest list that must be refused.
    for (size_t i = 0; i <= kMaxRecordedMoves; ++i)
        tooLong["moves"].push_back({1, 2, 3, 2, 0});
    EXPECT_FALSE(ReadGameRecord(tooLong, error));
}

TEST(InAppGameTest, AIRatingsFollowTheRuleForTheStoredRating) {
    // The AI's rating may lie up to 50 points either side of the player's, both ends included:
    // 1450 to 1550 for a player of 1500.
    EXPECT_TRUE(AIRateFits(1450, 1500, 3000));
    EXPECT_TRUE(AIRateFits(1550, 1500, 3000));
    EXPECT_FALSE(AIRateFits(1551, 1500, 3000));
    EXPECT_FALSE(AIRateFits(1449, 1500, 3000));
    // Capped as the AI caps it: a player of 1520 under a limit of 1450 meets exactly 1450.
    EXPECT_TRUE(AIRateFits(1450, 1520, 1450));
    EXPECT_FALSE(AIRateFits(1451, 1520, 1450));
    // For a player of 20 the window would reach down to -30, but a rating below zero is still
    // refused.
    EXPECT_TRUE(AIRateFits(0, 20, 3000));
    EXPECT_FALSE(AIRateFits(-1, 20, 3000));
}

// The legal moves of a side on a board of the test's own, as a client finds them.
std::vector<BoardMove> LegalMoves(Board& board, GameColor side) {
    // The list follows the order of Places(), start first and then target, so equal boards give
    // equal lists and an index picks the same move in each run.
    std::vector<BoardMove> moves;
    for (const Place& start : board.Places()) {
        if (!start.piece || start.piece->gameColor != side)
            continue;
        for (const Place& target : board.Places())
            if (board.IsLegalMove(side, start.address(), target.address()))
                moves.push_back({start.address(), target.address(), 42});
    }
    return moves;
}

// Plays a short match through the referee with a recorder in between, builds a GameRecord from
// what was recorded, and replays it against a second backend. The writes of both backends must
// then agree field by field.
TEST(InAppGameTest, TheReplayStoresWhatTheRefereeOfTheMatchStored) {
    const GameData& data = TestGameData();
    ManualClock clock;
    Scheduler scheduler(clock);
    FakeHost host;
    MatchPlayer& player = host.AddPlayer(net::kLocalConnection, 0);
    player.vsAI = true;
    player.squad = Player::SquadAsList(data.newPlayerSquad);
    player.AIsquad = Player::SquadAsList(data.aiStandardStock);
    player.squadPower = SquadPower(data.allPieceTypeParameters, player.squad);
    player.AIsquadPower = SquadPower(data.allPieceTypeParameters, player.AIsquad);
    player.rateLimit = data.gamePlayParameters.rateLimit;
    // Copied before the match starts, because the record for the replay and the stored player must
    // be built from the values the match began with.
    const GameEndPlayerInfo before = player.gameEndPlayerInfo;
    // The match and the replay get the same fixed instant, so a time within the stored texts
    // cannot make them differ.
    const auto wallClock = [] { return int64_t{1'700'000'000} * 1'000'000; };

    // The match inside the app, with a recorder between the referee and its host.
    FakeBackend played(scheduler);
    std::optional<std::pair<GameColor, GameEndReason>> ended;
    // The callback is how the test learns the loser and the reason; `ended` stays empty until the
    // recorder reports the end.
    GameRecorder recorder(
        host, [&](GameColor lose, GameEndReason reason) { ended.emplace(lose, reason); });
    GameManager manager(data, scheduler, recorder, &played, 600, 60, wallClock);
    manager.OnNewPlayerConnected();
    manager.StartBoardGenerating(player.connection);
    // Stands in for the client's board. It is set up with the referee's squads and gets the same
    // moves, so legal moves can be found on it without asking the referee.
    Board mirror(data, Board::kNoTapsSeed);
    ASSERT_TRUE(mirror.BothPlayersConnected(manager.whiteSquad(), manager.blackSquad(), 8, 8,
                                            GameColor::White));
    GameColor turn = GameColor::White;
    for (int i = 0; i < 6; ++i) {
        const auto moves = LegalMoves(mirror, turn);
        ASSERT_FALSE(moves.empty());
        // Steps through the list by sevens, wrapping round, to vary the moves without chance: with
        // 20 legal moves the six turns take 0, 7, 14, 1, 8 and 15.
        const BoardMove move = moves[static_cast<size_t>(i * 7) % moves.size()];
        // The player's connection sends the moves of both sides, since the AI plays inside the app
        // and has no connection of its own.
        manager.MakeServerMove(player.connection, move);
        mirror.MakeMove(move);
        turn = Opposite(turn);
    }
    // The AI wins by the player's resignation.
    manager.GameEnd(player.connection, player.gameColor, GameEndReason::Resign, 31);
    ASSERT_TRUE(ended);
    EXPECT_EQ(recorder.Moves().size(), 6u);
    EXPECT_EQ(recorder.WhiteSquad(), manager.whiteSquad());
    ASSERT_EQ(played.writes.size(), 3u);

    GameRecord game;
    game.whiteSquad = recorder.WhiteSquad();
    game.blackSquad = recorder.BlackSquad();
    game.playerColor = player.gameColor;
    // The player's own rating lies in the middle of the range that AIRateFits accepts.
    game.aiRate = before.rate;
    game.moves = recorder.Moves();
    game.loseColor = ended->first;
    game.gameEndReason = ended->second;
    game.whitePositionValue = manager.endWhitePositionValue();
    EXPECT_EQ(game.whitePositionValue, 31);

    // What the backend has stored of the player: the record the match started from.
    ProgressData progress;
    progress.battlePassPoints = before.battlePassPoints;
    progress.extraRatingInfo = before.extraRatingInfo;
    progress.multiplier = before.multiplier;
    // Rating, wins and losses go in as statistics and the rest as progress text, both taken from
    // `before`, so the replay counts from the same start as the match.
    InAppGamePlayer stored{
        *before.backendID,
        {{{"Rate", before.rate}, {"Wins", before.wins}, {"Losses", before.losses}},
         WriteProgressText(progress),
         std::nullopt,
         std::nullopt},
        {data.newPlayerProgressData, data.startRate, data.newPlayerSquad, data.newPlayerStock},
        player.playerName};
    FakeBackend replayed(scheduler);
    // An empty optional means the replay accepted the game; otherwise it holds the reason for the
    // refusal.
    EXPECT_EQ(ReplayInAppGame(data, game, stored, replayed, wallClock), std::nullopt);
    ASSERT_EQ(replayed.writes.size(), played.writes.size());
    for (size_t i = 0; i < played.writes.size(); ++i) {
        EXPECT_EQ(replayed.writes[i].kind, played.writes[i].kind);
        EXPECT_EQ(replayed.writes[i].accountId, played.writes[i].accountId);
        EXPECT_EQ(replayed.writes[i].key, played.writes[i].key);
        EXPECT_EQ(replayed.writes[i].text, played.writes[i].text);
        EXPECT_EQ(replayed.writes[i].statistics, played.writes[i].statistics);
    }

    // The same game with one move changed is refused, and nothing is written.
    game.moves[3].target = game.moves[3].start;
    FakeBackend refused(scheduler);
    // A move that ends where it starts is not legal. The message counts from one, so index 3 is
    // move 4. The three moves before it are legal, yet nothing of them may reach the backend.
    EXPECT_EQ(ReplayInAppGame(data, game, stored, refused, wallClock), "move 4 is not legal");
    EXPECT_TRUE(refused.writes.empty());
}

}  // namespace
}  // namespace chess

/*
 * Gives tests a host and a backend that stand in for everything around the referee, and keep what
 * it asked of them for later checks. FakeHost owns the players it hands to the referee and notes
 * the calls made on it as a name with numbers, putting texts and records in separate members.
 * FakeBackend notes a write at once but posts the answer to the scheduler, so a test must run the
 * scheduler before the referee hears of success or failure. The data loaders at the end share one
 * loaded copy per program.
 */
#pragma once
// Test doubles of what the referee reaches outside itself: a host that records every call it
// is asked to make, and a backend that records every request and answers each through the
// scheduler with success, or with an error when told to fail.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/game_data_loader.h"
#include "match/game_manager.h"
#include "match/player.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"

namespace chess::test {

// Compares by name and values together, so a test can check a whole call in one expression. Flags
// are stored as 1 or 0.
struct RecordedCall {
    std::string name;
    std::vector<int> values;  // the call's whole-number arguments in order (colours as numbers)
    bool operator==(const RecordedCall&) const = default;
};

inline int N(GameColor c) {
    return ToNumber(c);
}

// Calls are appended in the order they arrive, so `calls` also shows the sequence across different
// methods.
class FakeHost final : public GameManagerHost {
  public:
    std::vector<std::unique_ptr<MatchPlayer>> players;
    std::vector<RecordedCall> calls;
    // White's record first, then Black's, one pair for each GameEnd call in the order of the
    // calls.
    std::vector<std::pair<GameEndPlayerInfo, GameEndPlayerInfo>> endRecords;
    // Overwritten by each BothPlayersConnected, so it holds the squads of the latest board only.
    std::vector<std::vector<PieceType>> boardSquads;  // white, black of each board
    int quitCount = 0;
    bool startBoardGeneratingCalled = false;
    std::map<net::ConnectionId, std::string> seatKeys;  // the last key each connection got
    std::vector<MatchResume> resumes;

    // Makes a player with a standard squad, rating 1500 and names derived from the connection: 40
    // gives "player40" and "ACCOUNT40". Players share the session "session-1". The returned
    // reference stays valid when more players are added, because the vector holds pointers and the
    // player itself does not move.
    MatchPlayer& AddPlayer(net::ConnectionId connection, int squadPower) {
        auto player = std::make_unique<MatchPlayer>();
        player->connection = connection;
        player->squadPower = squadPower;
        player->playerName = "player" + std::to_string(connection);
        player->sessionID = "session-1";
        player->rateLimit = 3000;
        player->squad = {PieceType::Rook, PieceType::Knight, PieceType::Bishop, PieceType::Queen,
                         PieceType::King, PieceType::Bishop, PieceType::Knight, PieceType::Rook};
        player->gameEndPlayerInfo.rate = 1500;
        player->gameEndPlayerInfo.backendID = "ACCOUNT" + std::to_string(connection);
        player->gameEndPlayerInfo.extraRatingInfo = {200, 0.06};
        players.push_back(std::move(player));
        return *players.back();
    }

    // The pointers are borrowed: `players` keeps the ownership, and removing an entry there leaves
    // a list made earlier dangling.
    std::vector<MatchPlayer*> Players() override {
        std::vector<MatchPlayer*> list;
        for (auto& p : players)
            list.push_back(p.get());
        return list;
    }
    void InitializeInitInfoOnObserver(const MatchPlayer& player, GameColor _gameColor,
                                      const std::optional<std::string>&, int _rate,
                                      TutorialStage _tutorialStage, bool _vsAI) override {
        calls.push_back({"InitializeInitInfoOnObserver",
                         {static_cast<int>(player.connection), N(_gameColor), _rate,
                          ToNumber(_tutorialStage), _vsAI ? 1 : 0}});
    }
    void BothPlayersConnected(const std::vector<PieceType>& whiteSquad,
                              const std::vector<PieceType>& blackSquad, int rows,
                              int columns) override {
        // The values hold whole numbers only, so the squads go to boardSquads and the call keeps
        // just the size of the board.
        calls.push_back({"BothPlayersConnected", {rows, columns}});
        boardSquads = {whiteSquad, blackSquad};
    }
    void MakeObserverMove(GameColor turnColor, const BoardMove& move) override {
        // Six numbers: the colour, the start row and column, the target row and column, and the
        // random parameter.
        calls.push_back({"MakeObserverMove",
                         {N(turnColor), move.start.row, move.start.column, move.target.row,
                          move.target.column, move.randomParameter}});
    }
    void DoAIMoveLikeHuman() override { calls.push_back({"DoAIMoveLikeHuman", {}}); }
    void DoRandomMove(GameColor color) override { calls.push_back({"DoRandomMove", {N(color)}}); }
    void RefreshTimeUI(int wm, int wr, int bm, int br) override {
        calls.push_back({"RefreshTimeUI", {wm, wr, bm, br}});
    }
    void OfferDrawObserver() override { calls.push_back({"OfferDrawObserver", {}}); }
    void MakeDefaultDrawStatusObserver() override {
        calls.push_back({"MakeDefaultDrawStatusObserver", {}});
    }
    void GameEnd(GameColor loseColor, GameEndReason reason, const GameEndPlayerInfo& white,
                 const GameEndPlayerInfo& black) override {
        calls.push_back({"GameEnd", {N(loseColor), ToNumber(reason)}});
        endRecords.emplace_back(white, black);
    }
    void SeatObserver(const MatchPlayer& player, const std::string& seatKey,
                      int graceSeconds) override {
        // The key is text and is kept by connection in seatKeys, where a later key for the same
        // connection replaces the earlier one.
        calls.push_back({"SeatObserver", {static_cast<int>(player.connection), graceSeconds}});
        seatKeys[player.connection] = seatKey;
    }
    void ResumeMatch(const MatchPlayer& player, const MatchResume& resume) override {
        calls.push_back({"ResumeMatch", {static_cast<int>(player.connection)}});
        resumes.push_back(resume);
    }
    void PlayerAwayObserver(GameColor awayColor, int secondsLeft) override {
        calls.push_back({"PlayerAwayObserver", {N(awayColor), secondsLeft}});
    }
    void PlayerBackObserver(GameColor color) override {
        calls.push_back({"PlayerBackObserver", {N(color)}});
    }
    // This call and Quit leave no entry in `calls`; tests look at the flag and at quitCount
    // instead.
    void StartBoardGeneratingServerCall() override { startBoardGeneratingCalled = true; }
    void Quit() override { ++quitCount; }

    size_t Count(const std::string& name) const {
        size_t n = 0;
        for (const auto& c : calls)
            n += c.name == name;
        return n;
    }
    // Searches from the end and gives null when there was no such call. The pointer leads into
    // `calls`, so a further recorded call may invalidate it.
    const RecordedCall* Last(const std::string& name) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->name == name)
                return &*it;
        return nullptr;
    }
};

// A request is recorded before its outcome is decided, so with `fail` set `writes` still lists the
// attempts. Membership and stored-record queries are answered from the maps and leave no entry in
// `writes`.
class FakeBackend final : public MatchBackend {
  public:
    explicit FakeBackend(Scheduler& scheduler) : scheduler_(scheduler) {}

    // Members that a kind has no use for stay empty: Statistics has no key or text, the other
    // kinds have no statistics.
    struct Write {
        std::string kind;  // "UserData", "Statistics", "Event"
        std::string accountId;
        std::string key;   // user-data key or event name
        std::string text;  // user-data text or event body
        std::vector<StatisticValue> statistics;
    };
    std::vector<Write> writes;
    // Read when a request is made, not when its answer runs, so changing it later does not affect
    // answers already posted.
    bool fail = false;
    std::map<std::string, bool> members;  // "session/account" -> member
    std::map<std::string, StoredPlayerRecord> stored;

    void UpdateUserData(const std::string& accountId, const std::string& key,
                        const std::string& text, OnDone ok, OnError err) override {
        writes.push_back({"UserData", accountId, key, text, {}});
        Answer(std::move(ok), std::move(err));
    }
    void UpdatePlayerStatistics(const std::string& accountId,
                                const std::vector<StatisticValue>& statistics, OnDone ok,
                                OnError err) override {
        writes.push_back({"Statistics", accountId, "", "", statistics});
        Answer(std::move(ok), std::move(err));
    }
    void WritePlayerEvent(const std::string& accountId, const std::string& name,
                          const EventBody& body, OnDone ok, OnError err) override {
        writes.push_back({"Event", accountId, name, body.dump(), {}});
        Answer(std::move(ok), std::move(err));
    }
    void IsSessionMember(const std::string& sessionId, const std::string& accountId,
                         std::function<void(bool)> ok, OnError err) override {
        // The key has the form "session-1/ACCOUNT40". An account not entered counts as no member,
        // and the lookup adds it to the map as false. The result is captured now, so a later
        // change to the map does not alter this answer.
        const bool member = members[sessionId + "/" + accountId];
        Answer([ok, member] { ok(member); }, std::move(err));
    }
    void GetStoredPlayerRecord(const std::string& accountId,
                               std::function<void(const StoredPlayerRecord&)> ok,
                               OnError err) override {
        // An account without an entry gets an empty default record, which is answered as a success
        // and not as an error.
        const StoredPlayerRecord record = stored[accountId];
        Answer([ok, record] { ok(record); }, std::move(err));
    }

  private:
    // Posting rather than calling lets the request return to the referee first, as with a real
    // backend. Success and failure take the same path, so exactly one of the two callbacks is
    // posted.
    void Answer(std::function<void()> ok, OnError err) {
        if (fail)
            scheduler_.Post([err] { err({500, "Internal", "store down"}); });
        else
            scheduler_.Post(std::move(ok));
    }
    Scheduler& scheduler_;
};

// The game's data, loaded once per test program.
inline const GameData& TestGameData() {
    // The static holds a pointer that is never deleted, so the data can still be used while other
    // statics are destroyed at the program's end.
    static GameData* data = [] {
        auto* d = new GameData;
        LoadGameDataOrExit(*d);
        return d;
    }();
    return *data;
}

// A server's game data (its scene may change it), loaded once per test program.
inline GameData& ServerGameData() {
    // A second copy, apart from TestGameData, so that changes made through this reference do not
    // reach tests that rely on the constant data. They do remain for later users of this one
    // within the same program.
    static GameData* data = [] {
        auto* d = new GameData;
        LoadGameDataOrExit(*d);
        return d;
    }();
    return *data;
}

// The AI's squad functions of a client's announcement: the stock as the AI's squad, and a
// squad's length as its power.
struct LengthSquads : PlayerSquads {
    // Keeps expected values easy to work out: a squad of eight pieces has power 8, whatever the
    // pieces are.
    std::vector<PieceType> AISquad(const std::vector<PieceType>& stock) override { return stock; }
    int SquadPower(const std::vector<PieceType>& squad) const override {
        return static_cast<int>(squad.size());
    }
};

}  // namespace chess::test

/*
 * Lets a test drive the match screen with no server, AI search, backend or device behind it.
 * SceneFixture ties a real Board and a SceneManager to the fakes, whose public fields are both the
 * inputs a test sets and the records it checks. A test builds the fixture, changes fields as
 * needed, calls Load to place the pieces and start the screen, then moves the clock with Advance.
 * The fakes do not call back into the manager on their own, so a test plays the server's replies
 * itself.
 */
#pragma once
// Fakes of the match screen's outside world that record what the screen asks of them, and a
// fixture with a real board and a SceneManager on a manual clock.

#include <map>
#include <string>
#include <vector>

#include "board/board.h"
#include "match_screen/scene_manager.h"
#include "match_screen/tests/screen_test_support.h"

namespace chess::testing {

// The defaulted comparison lets a test check a whole list of calls at once. The value comes out as
// 7 in the tests because FakeAI::PositionValue returns 7 for either colour.
struct GameEndCall {
    GameColor looseColor;
    GameEndReason reason;
    int whitePositionValue;
    bool operator==(const GameEndCall&) const = default;
};

class FakeMatch : public SceneMatchLink {
  public:
    bool HasGameManager() const override { return hasGameManager; }
    GameColor turnColor() const override { return turn; }
    GameColor myColor() const override { return color; }
    bool vsAI() const override { return isVsAI; }
    std::optional<std::string> opponentName() const override { return name; }
    int opponentRate() const override { return rate; }
    int PlayerCount() const override { return players; }
    // Shares its flag with vsAI(), so the two cannot disagree in a test.
    bool FirstPlayerVsAI() const override { return isVsAI; }
    // Flattens a move to five ints in the order start row, start column, target row, target
    // column, random parameter, so it compares with a plain list.
    void MakeServerMove(const BoardMove& move) override {
        moves.push_back({move.start.row, move.start.column, move.target.row, move.target.column,
                         move.randomParameter});
    }
    // Records the request and ends nothing; a test that wants the end panel calls
    // SceneManager::GameEnd itself.
    void GameEnd(GameColor looseColor, GameEndReason reason, int value) override {
        gameEnds.push_back({looseColor, reason, value});
    }
    void OfferDrawServer() override { ++drawOffers; }
    void MakeDefaultDrawStatusServer() override { ++drawResets; }
    void AdjustTimeAfterPause(int timeLag, GameColor playerColor) override {
        lags.push_back({timeLag, playerColor});
    }
    // The stage is recorded before the optional hook runs, so the hook already finds it in
    // tutorialInits.
    void TutorialInit(TutorialStage stage) override {
        tutorialInits.push_back(stage);
        if (onTutorialInit)
            onTutorialInit(stage);
    }

    bool hasGameManager = true;
    GameColor turn = GameColor::White;
    GameColor color = GameColor::White;
    bool isVsAI = false;
    std::optional<std::string> name = "Rival";
    int rate = 1480;
    int players = 2;
    std::vector<std::vector<int>> moves;
    std::vector<GameEndCall> gameEnds;
    int drawOffers = 0;
    int drawResets = 0;
    std::vector<std::pair<int, GameColor>> lags;
    std::vector<TutorialStage> tutorialInits;
    std::function<void(TutorialStage)> onTutorialInit;
};

class FakeAI : public SceneAI {
  public:
    void Prepare() override { ++prepared; }
    std::string AIName() override { return "Bot"; }
    int AIRate() override { return 1450; }
    bool IsAgreeWithDraw() override { return agrees; }
    int PositionValue(GameColor) override { return 7; }
    void SetCanContinue(bool value) override { canContinue.push_back(value); }
    void DoAIBestMoveWithAsync(bool isNullWaitingTime) override {
        searches.push_back(isNullWaitingTime);
    }

    int prepared = 0;
    bool agrees = false;
    std::vector<bool> canContinue;
    std::vector<bool> searches;
};

class FakeBackend : public SceneBackend {
  public:
    struct Event {
        std::string name;
        std::map<std::string, int> body;
    };
    // Answers with success inside the call, before it returns, unlike SaveMainData, which leaves
    // its answer in pendingSaves.
    void WritePlayerEvent(const std::string& name, const std::map<std::string, int>& body,
                          Done done) override {
        events.push_back({name, body});
        done(true, "");
    }
    void SaveMainData(const MainData& mainData, Done done) override {
        saved.push_back(mainData.tutorialStage);
        pendingSaves.push_back(std::move(done));
    }
    void StoreInAppGame(const GameRecord& game, Done done) override {
        games.push_back(game);
        done(true, "");
    }
    std::vector<Event> events;
    std::vector<TutorialStage> saved;
    std::vector<Done> pendingSaves;  // answered by the test
    std::vector<GameRecord> games;
};

class FakeDevice : public SceneDevice {
  public:
    void PlaySound(const std::string& name) override { sounds.push_back(name); }
    void SetVolume(float value) override { volume = value; }
    bool HasVibrationPulses() const override { return false; }
    void VibrationPulse(float, float) override { ++pulses; }
    void Vibrate(int milliseconds) override { vibrations.push_back(milliseconds); }
    bool IsNetworkReachable() const override { return reachable; }
    std::string LanguagePreference() const override { return language; }
    bool ShowKingThreatPreference() const override { return showKingThreat; }
    void SelectLanguage(size_t position) override { languages.push_back(position); }
    void LoadScene(const std::string& name) override { scenes.push_back(name); }

    std::vector<std::string> sounds;
    // Negative until the first SetVolume call, which tells an untouched volume from one set to 0.
    float volume = -1;
    int pulses = 0;
    std::vector<int> vibrations;
    bool reachable = true;
    std::string language = "default";
    bool showKingThreat = true;
    std::vector<size_t> languages;
    std::vector<std::string> scenes;
};

// The manager is declared last, so it is destroyed first, while the board and the fakes it was
// linked to still exist. It is an optional because it is built in the constructor's body, after
// the game data has been filled in.
struct SceneFixture : ScreenFixture {
    explicit SceneFixture(bool withBackend = true) {
        gameData.mainData.tutorialStage = TutorialStage::TutorialPassed;
        // Moved in from a temporary: GCC 12 at -O3 warns falsely on copying the literal.
        gameData.userData.displayName = std::string("N");
        gameData.userData.rate = 1500;
        // With withBackend false the backend link is null, which lets a test run the screen with
        // no backend.
        manager.emplace(ui.Root(), ui::Vec2{540, 960}, scheduler, tweens, gameData, board,
                        SceneManager::Links{match, ai, withBackend ? &backend : nullptr, device});
    }
    // The colour is set before the board and the screen start, since both depend on the side
    // played. If the position does not load, ASSERT_TRUE leaves Load before InitializeUI, but the
    // calling test goes on.
    void Load(const std::string& text, GameColor playerColor = GameColor::White) {
        match.color = playerColor;
        ASSERT_TRUE(board.LoadPosition(ParseOrFail(text), playerColor));
        manager->InitializeUI();
    }
    // Lets every fade of the screen start finish.
    void Settle() { Advance(1); }
    const MatchScreenNodes& N() const { return manager->Nodes(); }

    Board board{gameData, 5};
    FakeMatch match;
    FakeAI ai;
    FakeBackend backend;
    FakeDevice device;
    std::optional<SceneManager> manager;
};

}  // namespace chess::testing

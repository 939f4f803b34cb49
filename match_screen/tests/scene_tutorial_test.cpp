// The tutorial's stages on the match screen, and pause, focus and connection loss.

#include <gtest/gtest.h>

#include "match_screen/tests/scene_fakes.h"

namespace chess {
namespace {

using testing::SceneFixture;

// A fixture whose fake server builds each tutorial stage's board like the in-app server.
struct TutorialFixture : SceneFixture {
    // The stage goes into the game data before the first Build, and the callback is hooked up as
    // well, so a stage that the manager starts later comes back through the same Build as the
    // first one. The callback holds `this`, so a fixture has to stay where it was constructed.
    explicit TutorialFixture(TutorialStage stage, bool withBackend = true)
        : SceneFixture(withBackend) {
        gameData.mainData.tutorialStage = stage;
        match.isVsAI = true;
        match.onTutorialInit = [this](TutorialStage s) { Build(s); };
        Build(stage);
    }
    // Stands apart from the constructor because ASSERT_TRUE returns from the function it is in,
    // which a constructor does not allow. A failed assertion leaves Build before the screen is
    // initialised, but the test that called it runs on.
    void Build(TutorialStage stage) {
        switch (stage) {
            case TutorialStage::Stage1x8:
                // The small boards get empty squads. The sizes are rows, then columns: 8 and 1
                // make a single file, on which a piece can go from row 1 to row 7 in column 0.
                ASSERT_TRUE(board.BothPlayersConnected({}, {}, 8, 1, GameColor::White));
                break;
            case TutorialStage::Stage4x8_1:
                ASSERT_TRUE(board.BothPlayersConnected({}, {}, 8, 4, GameColor::White));
                break;
            default: {
                // Any other stage gets the full board with the same squad on both sides: eight
                // Rooks, of which the one at index 4 is replaced by a King.
                const std::vector<PieceType> row(8, PieceType::Rook);
                std::vector<PieceType> squad = row;
                squad[4] = PieceType::King;
                ASSERT_TRUE(board.BothPlayersConnected(squad, squad, 8, 8, GameColor::White));
            }
        }
        // Runs after every build, the rebuilds included, since the screen has to follow the new
        // board's size and stage.
        manager->InitializeUI();
    }
    size_t Events(const std::string& name) const {
        size_t count = 0;
        // Each comparison adds 0 or 1, so a name that was never sent gives 0.
        for (const auto& event : backend.events)
            count += event.name == name;
        return count;
    }
};

TEST(SceneTutorialTest, StageBlocksNamesAndTheFirstStagesComment) {
    struct Case {
        TutorialStage stage;
        bool tutorialBlock, comment, playerBlocks;
        const char* stageText;
        const char* opponent;
    };
    const Case cases[] = {
        {TutorialStage::Stage1x8, true, true, false, "1", ""},
        {TutorialStage::Stage4x8_1, true, false, false, "2", ""},
        {TutorialStage::Stage8x8, false, false, true, "", "(4/4)"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so nothing shown for one stage carries over to the next.
        TutorialFixture f(c.stage);
        EXPECT_EQ(f.N().tutorialBlock->active, c.tutorialBlock);
        // The last board has no tutorial block on show, so its stage text and comment are left
        // unchecked there.
        if (c.tutorialBlock) {
            EXPECT_EQ(f.N().tutorial1Comment->active, c.comment);
            EXPECT_EQ(f.manager->tutorialStage(), c.stageText);
            EXPECT_EQ(f.N().tutorialBlock->Find("Stage")->text->args,
                      std::vector<std::string>{c.stageText});
        }
        EXPECT_EQ(f.N().myBlock->active, c.playerBlocks);
        EXPECT_EQ(f.N().opponentNameRate->DisplayedText(), c.opponent);
        EXPECT_FALSE(f.N().showOptions->active);
        EXPECT_FALSE(f.N().buttonGoToMenu->active);
        EXPECT_TRUE(f.N().restartButton->active);
        // Powers only on the last board.
        EXPECT_EQ(f.N().mySquadPower->DisplayedText().empty(), !c.playerBlocks);
    }
}

TEST(SceneTutorialTest, AWonStageWritesOneEventStoresTheStageAndBuildsTheNext) {
    TutorialFixture f(TutorialStage::Stage1x8);
    f.Settle();
    // The Queen takes the black King.
    f.board.MakeMove({{1, 0}, {7, 0}, 0});
    // Has to be an ASSERT, as the next lines read the first event by index.
    ASSERT_EQ(f.backend.events.size(), 1u);
    EXPECT_EQ(f.backend.events[0].name, "TutorialStepPasted");
    // The event counts stages from 0 while the screen counts from 1: the stage shown as "1" is
    // sent as 0.
    EXPECT_EQ(f.backend.events[0].body, (std::map<std::string, int>{{"TutorialStep", 0}}));
    EXPECT_TRUE(f.match.tutorialInits.empty());  // the board fades out first
    EXPECT_TRUE(f.manager->IsPlayOver());        // the AI searches no more on this board
    // The winning capture stays in view for a moment before the fade.
    f.Advance(1);
    EXPECT_FLOAT_EQ(f.N().areaBoard->opacity, 1);
    EXPECT_TRUE(f.match.tutorialInits.empty());
    // Two seconds after the capture the fade is over, and the stage has been advanced, saved and
    // built.
    f.Advance(1);
    EXPECT_EQ(f.gameData.mainData.tutorialStage, TutorialStage::Stage4x8_1);
    // What is stored is the stage to play next, not the one just won.
    EXPECT_EQ(f.backend.saved, std::vector<TutorialStage>{TutorialStage::Stage4x8_1});
    EXPECT_EQ(f.match.tutorialInits, std::vector<TutorialStage>{TutorialStage::Stage4x8_1});
    // Rebuilding the board took the old Kings away without another event.
    EXPECT_EQ(f.backend.events.size(), 1u);
    // Four columns show that the 8 x 4 board has replaced the single file.
    EXPECT_EQ(f.board.boardSymbolsCount(), 4);
    // The fake store answers only when the test calls the pending callback. Before the last stage,
    // a successful save opens no scene.
    f.backend.pendingSaves[0](true, "");
    EXPECT_TRUE(f.device.scenes.empty());
    f.Advance(1);
    EXPECT_FLOAT_EQ(f.N().areaBoard->opacity, 1);  // the new board fades in
}

// Both ways into a restart, the control and a fallen white King, have to end in the same state, so
// they share every check.
TEST(SceneTutorialTest, ALostOrRestartedStageWritesOneRestartEventAndRebuildsIt) {
    struct Case {
        bool byControl;
    };
    for (const Case& c : {Case{true}, Case{false}}) {
        TutorialFixture f(TutorialStage::Stage4x8_1);
        f.Settle();
        if (c.byControl) {
            f.manager->RestartTutorialLevel();
        } else {
            // The black King takes the white King (a relayed move is played unchecked).
            f.board.MakeMove({{7, 0}, {0, 0}, 0});
        }
        EXPECT_EQ(f.Events("TutorialStepRestart"), 1u);
        // The second stage is sent as 1, counted from 0 like the step event.
        EXPECT_EQ(f.backend.events.back().body,
                  (std::map<std::string, int>{{"TutorialRestart", 1}}));
        // One second is enough here, whereas a won stage takes two because its capture stays in
        // view first.
        f.Advance(1);
        EXPECT_EQ(f.match.tutorialInits, std::vector<TutorialStage>{TutorialStage::Stage4x8_1});
        EXPECT_EQ(f.gameData.mainData.tutorialStage, TutorialStage::Stage4x8_1);
        // Checked again after the rebuild: replacing the board, Kings included, must not count as
        // another loss or as a win.
        EXPECT_EQ(f.Events("TutorialStepRestart"), 1u);
        EXPECT_EQ(f.Events("TutorialStepPasted"), 0u);
        // The stage has not changed, so there is nothing to store.
        EXPECT_TRUE(f.backend.saved.empty());
    }
}

TEST(SceneTutorialTest, TheLastStageOpensTheMenuOnlyOnceTheStoreConfirms) {
    for (bool stored : {true, false}) {
        TutorialFixture f(TutorialStage::Stage8x8);
        f.Settle();
        // Called directly, so no King has to be captured on the full board.
        f.manager->TutorialStepPasted();
        f.Advance(2);
        EXPECT_EQ(f.gameData.mainData.tutorialStage, TutorialStage::TutorialInfo);
        EXPECT_EQ(f.backend.saved, std::vector<TutorialStage>{TutorialStage::TutorialInfo});
        // No board follows the last stage, so none is asked for.
        EXPECT_TRUE(f.match.tutorialInits.empty());
        ASSERT_EQ(f.backend.pendingSaves.size(), 1u);
        // Plays the store's answer, success or failure. The stage in memory has already moved on
        // either way; only the scene change depends on the answer.
        f.backend.pendingSaves[0](stored, stored ? "" : "store down");
        f.Advance(1);
        EXPECT_EQ(f.device.scenes,
                  stored ? std::vector<std::string>{"Menu"} : std::vector<std::string>{});
    }
}

TEST(SceneTutorialTest, WithoutABackendTheStageIsKeptForTheRunAndTheMenuOpens) {
    TutorialFixture f(TutorialStage::Stage8x8, false);
    f.Settle();
    f.manager->TutorialStepPasted();
    // With no store to wait for, the same two seconds also bring the menu.
    f.Advance(2);
    EXPECT_EQ(f.gameData.mainData.tutorialStage, TutorialStage::TutorialInfo);
    EXPECT_EQ(f.device.scenes, std::vector<std::string>{"Menu"});
    EXPECT_TRUE(f.backend.events.empty());
}

TEST(SceneTutorialTest, TheLagSinceTheLossOfFocusIsSentInWholeSeconds) {
    SceneFixture f;
    f.match.isVsAI = true;
    // Sparse puts a piece at row * 8 + column, so the Kings' places are 4 and 60. Its side to move
    // defaults to White, which is why the turn is set by hand below.
    f.Load(testing::Sparse({{0, 4, "W6"}, {7, 4, "B6"}}));
    f.Settle();
    f.match.turn = GameColor::Black;  // the AI is to move
    f.manager->OnApplicationFocus(false);
    EXPECT_EQ(f.ai.canContinue, std::vector<bool>{false});
    f.Advance(39.6);
    f.manager->OnApplicationFocus(true);
    EXPECT_EQ(f.ai.canContinue, (std::vector<bool>{false, true}));
    // Coming back starts the search again, since it is still the AI's turn.
    EXPECT_EQ(f.ai.searches, std::vector<bool>{true});
    // The lag is not sent at the moment of return but within the following second.
    EXPECT_TRUE(f.match.lags.empty());
    f.Advance(1);
    ASSERT_EQ(f.match.lags.size(), 1u);
    // 39.6 seconds away are sent as 40, so the fraction is rounded and not cut off. The colour
    // sent is White, although Black is to move.
    EXPECT_EQ(f.match.lags[0], (std::pair<int, GameColor>{40, GameColor::White}));
}

// Each case changes one thing in a set-up that otherwise matches the lag test above, where the
// same loss and return of focus do stop the AI, restart it and send a lag.
TEST(SceneTutorialTest, FocusChangesAreIgnoredWhenTheyMustBe) {
    struct Case {
        const char* what;
        std::function<void(SceneFixture&)> arrange;
    };
    const Case cases[] = {
        {"after the end",
         [](SceneFixture& f) {
             f.manager->GameEnd(GameColor::Black, GameEndReason::Resign, {}, {});
         }},
        {"test account", [](SceneFixture& f) { f.gameData.userData.isTest = true; }},
        {"in-app host",
         [](SceneFixture& f) {
             f.gameData.gamePlayParameters.multiplayerMode = MultiplayerMode::LocalHost;
         }},
        {"no game manager", [](SceneFixture& f) { f.match.hasGameManager = false; }},
        {"screen fading", [](SceneFixture& f) { f.N().canvas->opacity = 0.5f; }},
    };
    for (const Case& c : cases) {
        SceneFixture f;
        f.match.isVsAI = true;
        f.Load(testing::Sparse({{0, 4, "W6"}, {7, 4, "B6"}}));
        f.Settle();
        f.match.turn = GameColor::Black;
        // Applied after Settle, so that the loading and fading of the screen are over before the
        // case changes anything.
        c.arrange(f);
        f.manager->OnApplicationFocus(false);
        f.Advance(5);
        f.manager->OnApplicationFocus(true);
        // Longer than the second in which a lag would be sent, so an empty list means that none is
        // coming.
        f.Advance(2);
        EXPECT_TRUE(f.ai.canContinue.empty()) << c.what;
        EXPECT_TRUE(f.ai.searches.empty()) << c.what;
        EXPECT_TRUE(f.match.lags.empty()) << c.what;
    }
}

TEST(SceneTutorialTest, AgainstTheAIOnAMatchServerTheAppNeitherSearchesNorCorrectsTheTime) {
    SceneFixture f;
    // Set before Load, so the match is a server one from the start. Only this mode differs from
    // the lag test in which the app does search and send.
    f.gameData.gamePlayParameters.multiplayerMode = MultiplayerMode::GlobalvsAI;
    f.match.isVsAI = true;
    f.Load(testing::Sparse({{0, 4, "W6"}, {7, 4, "B6"}}));
    f.Settle();
    f.match.turn = GameColor::Black;  // the server's AI is to move
    f.manager->OnApplicationFocus(false);
    f.Advance(30);
    f.manager->OnApplicationFocus(true);
    f.Advance(2);
    EXPECT_TRUE(f.ai.searches.empty());
    EXPECT_TRUE(f.match.lags.empty());
}

TEST(SceneTutorialTest, AMissingOpponentIsNotedAfterFifteenSeconds) {
    struct Case {
        int players;
        bool vsAI, noted;
    };
    // One player alone is noted; a second player or an AI opponent each prevents it.
    for (const Case& c : {Case{1, false, true}, Case{2, false, false}, Case{1, true, false}}) {
        SceneFixture f;
        f.match.players = c.players;
        f.match.isVsAI = c.vsAI;
        f.manager->StartClient();
        f.Advance(14.9);
        EXPECT_FALSE(f.N().opponentDisconnected->active);
        // 14.9 and 0.2 seconds make 15.1, so the two checks stand just either side of the
        // fifteen-second limit.
        f.Advance(0.2);
        EXPECT_EQ(f.N().opponentDisconnected->active, c.noted);
    }
}

TEST(SceneTutorialTest, TheNoConnectionMarkBlinksOncePerPeriod) {
    SceneFixture f;
    f.device.reachable = false;
    f.Load(testing::Sparse({{0, 4, "W6"}, {7, 4, "B6"}}));
    const float period = SceneStyle{}.noInternetAnimationSpeed;
    EXPECT_TRUE(f.N().noInternet->active);
    // Up in the first half of every period, down by its end.
    for (int blink = 0; blink < 3; ++blink) {
        f.Advance(period / 2);
        EXPECT_GT(f.N().noInternet->opacity, 0.9f) << blink;
        // Stops 0.02 seconds short of the period to catch the mark at its lowest, before the next
        // blink raises it. The remaining 0.02 below completes the period, so the three rounds do
        // not drift.
        f.Advance(period / 2 - 0.02);
        EXPECT_LT(f.N().noInternet->opacity, 0.1f) << blink;
        f.Advance(0.02);
    }
    f.device.reachable = true;
    // Several periods give a blink already under way time to finish before the mark is expected to
    // stay down.
    f.Advance(3 * period);
    EXPECT_LT(f.N().noInternet->opacity, 0.05f);
    // A tutorial match that lost its connection goes to the menu at the next pass.
    f.manager->SetNeedTutorialRestart();
    // Setting the flag opens nothing by itself; the periodic connection check acts on it, within
    // one period.
    EXPECT_TRUE(f.device.scenes.empty());
    f.Advance(period);
    EXPECT_EQ(f.device.scenes.front(), "Menu");
}

}  // namespace
}  // namespace chess

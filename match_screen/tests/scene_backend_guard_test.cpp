/*
 * Checks that an answer from the backend reaches its listener while the guard that passed the call
 * on exists, and is dropped once that guard is gone. The backend here holds its answers, so the
 * test sends two calls through one guard, gives the first answer, destroys the guard and then
 * gives the second. What the listener heard is the measure.
 */
#include "match_screen/scene_backend_guard.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace chess {
namespace {

// Keeps every answer for the test to give later, as a real backend answers later.
class HeldBackend : public SceneBackend {
  public:
    void WritePlayerEvent(const std::string& name, const std::map<std::string, int>& body,
                          Done done) override {
        events.push_back({name, body});
        answers.push_back(std::move(done));
    }
    void SaveMainData(const MainData& mainData, Done done) override {
        saved.push_back(mainData.tutorialStage);
        answers.push_back(std::move(done));
    }
    void StoreInAppGame(const GameRecord& game, Done done) override {
        games.push_back(game);
        answers.push_back(std::move(done));
    }
    std::vector<std::pair<std::string, std::map<std::string, int>>> events;
    std::vector<TutorialStage> saved;
    std::vector<GameRecord> games;
    // One list serves the three calls, so an answer's index is the order of the calls: 0 for the
    // event and 1 for the save.
    std::vector<Done> answers;
};

TEST(SceneBackendGuardTest, AnswersReachTheSceneOnlyWhileItsGuardLives) {
    HeldBackend backend;
    std::vector<std::string> heard;
    const auto listener = [&heard](bool ok, const std::string& error) {
        heard.push_back(ok ? "ok" : error);
    };
    // The optional lets the test end the guard's life early while the backend and the heard list
    // live on.
    std::optional<SceneBackendGuard> guard(backend);
    MainData mainData;
    mainData.tutorialStage = TutorialStage::Stage4x8_2;
    guard->WritePlayerEvent("TutorialStepPasted", {{"TutorialStep", 1}}, listener);
    guard->SaveMainData(mainData, listener);
    ASSERT_EQ(backend.answers.size(), 2u);
    EXPECT_EQ(backend.events[0].first, "TutorialStepPasted");
    EXPECT_EQ(backend.events[0].second, (std::map<std::string, int>{{"TutorialStep", 1}}));
    EXPECT_EQ(backend.saved, std::vector<TutorialStage>{TutorialStage::Stage4x8_2});

    backend.answers[0](false, "NotSignedIn: no session");
    EXPECT_EQ(heard, std::vector<std::string>{"NotSignedIn: no session"});
    guard.reset();  // the scene closed before the save's answer came
    backend.answers[1](true, "");
    // The save's answer was a success, so had it got through, "ok" would be the second entry.
    EXPECT_EQ(heard.size(), 1u);
}

}  // namespace
}  // namespace chess

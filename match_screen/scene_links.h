#pragma once
// What the match screen reaches outside itself, as small interfaces: the match it shows (the
// local player object, the client's copy of the side to move, the server calls), the AI
// opponent inside the app, the game backend, and the device and scene facilities. The app
// wires them to the network layer, the AI, the backend client and the window; tests use fakes.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "board/move.h"
#include "data/enums.h"
#include "data/records.h"
#include "match/game_record.h"

namespace chess {

// The local connection's match: its player object and the server calls of the GameManager.
class SceneMatchLink {
  public:
    virtual ~SceneMatchLink() = default;

    // False until the scene's GameManager is known on this client.
    virtual bool HasGameManager() const = 0;
    // GameManager.turnColor, this client's copy.
    virtual GameColor turnColor() const = 0;
    // The local player object's side and opponent kind.
    virtual GameColor myColor() const = 0;
    virtual bool vsAI() const = 0;
    // The other player object (person matches): its name and the rating of its result record;
    // nullopt while it is not there.
    virtual std::optional<std::string> opponentName() const = 0;
    virtual int opponentRate() const = 0;
    // How many player objects the scene holds, and whether the first one found plays the AI.
    virtual int PlayerCount() const = 0;
    virtual bool FirstPlayerVsAI() const = 0;

    // ---- Server calls
    virtual void MakeServerMove(const BoardMove& move) = 0;
    virtual void GameEnd(GameColor looseColor, GameEndReason gameEndReason,
                         int whitePositionValue) = 0;
    virtual void OfferDrawServer() = 0;
    virtual void MakeDefaultDrawStatusServer() = 0;
    virtual void AdjustTimeAfterPause(int timeLag, GameColor playerColor) = 0;
    // Sets up a tutorial stage's board and squads (the in-app server).
    virtual void TutorialInit(TutorialStage stage) = 0;
};

// The AI opponent of the app.
class SceneAI {
  public:
    virtual ~SceneAI() = default;
    // Lets the AI prepare itself for the board that was just set up.
    virtual void Prepare() = 0;
    virtual std::string AIName() = 0;
    // Chooses (and answers) the AI's rating; it sets the search depth too.
    virtual int AIRate() = 0;
    virtual bool IsAgreeWithDraw() = 0;
    // The material evaluation of the board for `color`.
    virtual int PositionValue(GameColor color) = 0;
    virtual void SetCanContinue(bool isCanContinue) = 0;
    virtual void DoAIBestMoveWithAsync(bool isNullWaitingTime) = 0;
};

// The game backend's calls the screen makes; answers arrive later on the main thread.
class SceneBackend {
  public:
    using Done = std::function<void(bool ok, const std::string& errorReport)>;
    virtual ~SceneBackend() = default;
    // The body's members are whole numbers (the tutorial's stage values).
    virtual void WritePlayerEvent(const std::string& eventName,
                                  const std::map<std::string, int>& body, Done done) = 0;
    // Stores the settings: a user-data update of the one key "MainData" with its text.
    virtual void SaveMainData(const MainData& mainData, Done done) = 0;
    // Hands a rated match against the AI played inside the app to the backend, which replays
    // it and stores its results.
    virtual void StoreInAppGame(const GameRecord& game, Done done) = 0;
};

// Sounds, vibration, the network's reachability, the player's device options (language, King
// warning) and scene loading.
class SceneDevice {
  public:
    virtual ~SceneDevice() = default;
    virtual void PlaySound(const std::string& name) = 0;
    virtual void SetVolume(float volume) = 0;
    virtual bool HasVibrationPulses() const = 0;
    virtual void VibrationPulse(float intensity, float sharpness) = 0;
    virtual void Vibrate(int milliseconds) = 0;
    virtual bool IsNetworkReachable() const = 0;
    // The stored preference "language" ("default" when none).
    virtual std::string LanguagePreference() const = 0;
    // The option "showKingThreat" (on unless the player turned it off): tint the own King's
    // place while an opponent's piece could take it.
    virtual bool ShowKingThreatPreference() const = 0;
    // Selects a language by its position in the string tables' list.
    virtual void SelectLanguage(size_t position) = 0;
    virtual void LoadScene(const std::string& name) = 0;
};

}  // namespace chess

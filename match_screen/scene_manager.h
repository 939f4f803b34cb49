#pragma once
// SceneManager: the controller of the match screen on a client. It starts the screen for each
// match or tutorial stage (names, ratings, start powers), follows the board's selection and
// moves (piece information, vibration, sounds, current powers, the bare-Kings draw), shows the
// clocks the server sends every second, and runs the piece panel, the options menu, the draw
// offers, resignation and the end panel, the tutorial's stage flow, and the handling of focus
// and connection loss. It reaches the match, the AI, the backend and the device only through
// the interfaces of scene_links.h; everything runs on the main thread.

#include <array>
#include <optional>
#include <string>

#include "board/board.h"
#include "data/game_data.h"
#include "match/match_resume.h"
#include "match/wire/game_end_player_info.h"
#include "match_screen/board_screen_view.h"
#include "match_screen/match_screen_layout.h"
#include "match_screen/piece_info_creator.h"
#include "match_screen/scene_links.h"
#include "platform/random/random.h"
#include "platform/schedule/scheduler.h"
#include "platform/ui/palette.h"
#include "platform/ui/tween.h"

namespace chess {

// The screen set-up's values: durations (seconds), colours and result keys.
struct SceneStyle {
    float noInternetAnimationSpeed = 1.0f;
    float gameEndAreaAnimationSpeed = 0.6f;
    float gameEndAlphaAnimationSpeed = 0.4f;
    float gameEndAlphaTarget = 0.6f;
    float extraTabAnimationSpeed = 0.35f;
    float smoothShowSpeed = 0.3f;
    ui::Color defaultFrameColor = ui::palette::kInk;
    ui::Color myTurnTimeColor = ui::Color::Hex(0x2f7d32);
    ui::Color alarmColor = ui::Color::Hex(0xc62828);
    ui::Color goodColor = ui::Color::Hex(0x2e7d32);
    std::string defeatEndGameKey = "UI_Defeat";
    std::string drawEndGameKey = "UI_Draw";
    std::string victoryEndGameKey = "UI_Victory";
};

// A clock's text: minutes, ":" and two-digit seconds ("1:05", "10:00", "0:03").
std::string ClockText(int seconds);
// A player's name with the rating in brackets: "Ann (1500)".
std::string NameRate(const std::string& name, int rate);

class SceneManager : public BoardMatchLink {
  public:
    enum class DrawStatus { Default = 0, Initiator = 1, Receiver = 2 };

    struct Links {
        SceneMatchLink& match;
        SceneAI& ai;
        SceneBackend* backend;  // null: none configured (events logged, the stage kept for the run)
        SceneDevice& device;
    };

    // Builds the screen under `root` and draws the board into its board area.
    SceneManager(ui::Node& root, ui::Vec2 canvasSize, Scheduler& scheduler, ui::Tweens& tweens,
                 GameData& gameData, Board& board, Links links, SceneStyle style = {},
                 BoardScreenStyle boardStyle = {}, uint64_t seed = 1);
    ~SceneManager() override;
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // ---- Match screen and clocks
    // The client side of the screen starts (the opponent-waiting routine).
    void StartClient();
    void InitializeUI();
    void SelectPieceType();
    void MakeMoveUI(bool isPowerChanged);
    void RefreshTimeUI(int whiteMainTime, int whiteReserveTime, int blackMainTime,
                       int blackReserveTime);
    // The side to move changed: the clocks take its colours at once, not at the next second.
    void RefreshClockColours();
    void ShowPieceInfo();
    void ShowExtraTab(ui::Node& _extraTab);
    void HideExtraTab(ui::Node& _extraTab);
    void ShowOptions();
    void HideOptions();
    void GoToMenu();
    void InitLanguage(const std::string& language);
    void ShowCanvas();
    void HideCanvas(std::function<void()> act);

    // ---- Draw offers, resignation and end of game
    void OfferDraw();
    void ConfirmDraw();
    void CancelDraw();
    void Resign();
    void CloseEndGameBlock();
    void OfferDrawObserver();
    void MakeDefaultDrawStatusObserver();
    void GameEnd(GameColor loseColor, GameEndReason gameEndReason,
                 const GameEndPlayerInfo& whiteGameEndPlayerInfo,
                 const GameEndPlayerInfo& blackGameEndPlayerInfo);
    void ShowDrawOffer();
    void DisconnectedGameEnd();
    // The server played a random move for this player, whose time ran out: a short note.
    void ShowRandomMoveNote();

    // ---- The board's calls: this player's move goes to the server; a fallen side ends the
    // game, or in a tutorial stage wins or restarts the stage.
    void MakeServerMove(const BoardMove& move) override;
    void OnSideLost(GameColor looseColor) override;

    // ---- Tutorial
    void TutorialStepPasted();
    void RestartTutorialLevel();

    // ---- Pause, focus and connection loss
    void OnApplicationFocus(bool focus);
    void Disconnected();
    // Back on the match server after a lost connection: the board is built again from the
    // squads and every move (without a sound per move), the screen starts again on it, and the
    // clocks and the draw offer are as the server keeps them.
    void ResumeMatch(const MatchResume& resume);
    // The opponent's connection is lost: "Waiting for your opponent to reconnect…" with the
    // seconds before the opponent's side loses; hidden when the opponent is back or the game
    // ends.
    void ShowOpponentReconnecting(int secondsLeft);
    void HideOpponentReconnecting();
    // This player's own connection is lost and is being brought back: "Connection lost.
    // Reconnecting…" (in place of a note on the opponent, which is out of date now); hidden
    // once the match is resumed or ends.
    void ShowReconnecting();
    void HideReconnecting();
    // The player object lost the connection of a tutorial match.
    void SetNeedTutorialRestart() { isNeedTutorialRestart_ = true; }

    // ---- State the match and the tests read
    int opponentReserveTimeForAI() const { return opponentReserveTimeForAI_; }
    // The tutorial stage as its text.
    const std::string& tutorialStage() const { return tutorialStage_; }
    const std::string& rewardsRibbonPoints() const { return rewardsRibbonPoints_; }
    const std::string& rewardsRibbonPointsDif() const { return rewardsRibbonPointsDif_; }
    bool isGameEnded() const { return isGameEnded_; }
    DrawStatus drawStatus() const { return drawStatus_; }
    // True once nothing more is played on this board: the game has ended, or the tutorial
    // stage was won or lost and its next board is coming.
    bool IsPlayOver() const { return isGameEnded_ || isStageOver_; }

    const MatchScreenNodes& Nodes() const { return nodes_; }
    BoardScreenView& View() { return view_; }
    PieceInfoCreator& PieceInfo() { return pieceInfo_; }
    const RoutineHandle& checkForConnection() const { return checkForConnection_; }

  private:
    // ---- State
    bool isShowPossibleMoves_ = true;
    int opponentReserveTimeForAI_ = 0;
    std::optional<std::array<int, 4>> lastClocks_;  // the last RefreshTimeUI's times
    std::string tutorialStage_;
    std::string rewardsRibbonPoints_;
    std::string rewardsRibbonPointsDif_;
    bool isGameEnded_ = false;
    bool isNeedTutorialRestart_ = false;
    int mySquadStartPower_ = 0;
    int opponentStartPower_ = 0;
    bool vsAI_ = false;
    DrawStatus drawStatus_ = DrawStatus::Default;
    double pauseMoment_ = 0;        // scheduler time of the last loss of focus
    double lastDrawOffer_ = -1e18;  // scheduler time of the last offer
    GameColor myColor_ = GameColor::White;

    bool IsTutorialPassed() const;
    // Against the AI inside the app, this app searches the AI's moves; against the AI on a
    // match server (GlobalvsAI) the server plays them and this app only plays its own.
    bool IsAIInThisApp() const;
    int PieceValue(PieceType kind) const;
    void ShowEndPanel();
    void SaveTutorialStep();
    void StartConnectionCheck();
    void ConnectionPass();
    void SetClock(ui::Node& label, int mainTime, int reserveTime, bool isMine);
    int WhitePositionValue();
    // Both sides' current power over their start power; the number of pieces on the board, or
    // nothing while a side has no King.
    std::optional<int> ShowCurrentPowers();
    void FadeBoard(float to, std::function<void()> then);
    // Tints the own King's place while an opponent's piece could take it with its next move
    // (there is no check in this game: this is the warning), unless the player turned it off.
    void UpdateKingThreat();
    void Log(const std::string& line) const;

    Scheduler& scheduler_;
    ui::Tweens& tweens_;
    GameData& gameData_;
    Board& board_;
    Links links_;
    SceneStyle style_;
    ui::Vec2 canvasSize_;
    MatchScreenNodes nodes_;
    BoardScreenView view_;
    PieceInfoCreator pieceInfo_;
    Random rnd_;
    ui::Node* extraTab_ = nullptr;
    RoutineHandle checkForConnection_;
    int moveListener_ = 0;
    bool isStageOver_ = false;
    bool showKingThreat_ = true;
    std::string opponentName_;
    RoutineHandle randomMoveNoteHide_;
    RoutineGroup routines_;
};

}  // namespace chess

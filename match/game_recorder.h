#pragma once
// Stands between a referee and its host and writes down the game as it goes: the two squads as
// the board places them (its first entries, one per column: an in-app server's lists hold the
// client's entries twice), and every move the referee relays until the end, in order, with its
// randomParameter. Every call goes on to the host unchanged. At the end it calls `onEnd` (after the
// host's GameEnd), so the in-app server can hand the whole game to the backend (game_record.h).

#include <algorithm>
#include <functional>
#include <vector>

#include "match/game_manager_host.h"

namespace chess {

class GameRecorder final : public GameManagerHost {
  public:
    using OnEnd = std::function<void(GameColor loseColor, GameEndReason gameEndReason)>;

    GameRecorder(GameManagerHost& host, OnEnd onEnd) : host_(host), onEnd_(std::move(onEnd)) {}

    // The squads of the last board, and the moves relayed on it before the end, in order.
    const std::vector<PieceType>& WhiteSquad() const { return whiteSquad_; }
    const std::vector<PieceType>& BlackSquad() const { return blackSquad_; }
    const std::vector<BoardMove>& Moves() const { return moves_; }

    std::vector<MatchPlayer*> Players() override { return host_.Players(); }
    void InitializeInitInfoOnObserver(const MatchPlayer& player, GameColor _gameColor,
                                      const std::optional<std::string>& _playerName, int _rate,
                                      TutorialStage _tutorialStage, bool _vsAI) override {
        host_.InitializeInitInfoOnObserver(player, _gameColor, _playerName, _rate, _tutorialStage,
                                           _vsAI);
    }
    void BothPlayersConnected(const std::vector<PieceType>& whiteSquad,
                              const std::vector<PieceType>& blackSquad, int _boardNumbersCount,
                              int _boardSymbolsCount) override {
        // A new board (each tutorial stage has one) starts a new record.
        const auto placed = [columns = static_cast<size_t>(std::max(_boardSymbolsCount, 0))](
                                const std::vector<PieceType>& squad) {
            return std::vector<PieceType>(squad.begin(),
                                          squad.begin() + std::min(columns, squad.size()));
        };
        whiteSquad_ = placed(whiteSquad);
        blackSquad_ = placed(blackSquad);
        moves_.clear();
        ended_ = false;
        host_.BothPlayersConnected(whiteSquad, blackSquad, _boardNumbersCount, _boardSymbolsCount);
    }
    void MakeObserverMove(GameColor turnColor, const BoardMove& move) override {
        if (!ended_)
            moves_.push_back(move);
        host_.MakeObserverMove(turnColor, move);
    }
    void DoAIMoveLikeHuman() override { host_.DoAIMoveLikeHuman(); }
    void DoRandomMove(GameColor _turnColor) override { host_.DoRandomMove(_turnColor); }
    void RefreshTimeUI(int whiteMainTime, int whiteReserveTime, int blackMainTime,
                       int blackReserveTime) override {
        host_.RefreshTimeUI(whiteMainTime, whiteReserveTime, blackMainTime, blackReserveTime);
    }
    void OfferDrawObserver() override { host_.OfferDrawObserver(); }
    void MakeDefaultDrawStatusObserver() override { host_.MakeDefaultDrawStatusObserver(); }
    void GameEnd(GameColor loseColor, GameEndReason gameEndReason,
                 const GameEndPlayerInfo& whiteGameEndPlayerInfo,
                 const GameEndPlayerInfo& blackGameEndPlayerInfo) override {
        ended_ = true;
        host_.GameEnd(loseColor, gameEndReason, whiteGameEndPlayerInfo, blackGameEndPlayerInfo);
        if (onEnd_)
            onEnd_(loseColor, gameEndReason);
    }
    void SeatObserver(const MatchPlayer& player, const std::string& seatKey,
                      int graceSeconds) override {
        host_.SeatObserver(player, seatKey, graceSeconds);
    }
    void ResumeMatch(const MatchPlayer& player, const MatchResume& resume) override {
        host_.ResumeMatch(player, resume);
    }
    void PlayerAwayObserver(GameColor awayColor, int secondsLeft) override {
        host_.PlayerAwayObserver(awayColor, secondsLeft);
    }
    void PlayerBackObserver(GameColor color) override { host_.PlayerBackObserver(color); }
    void StartBoardGeneratingServerCall() override { host_.StartBoardGeneratingServerCall(); }
    void Quit() override { host_.Quit(); }

  private:
    GameManagerHost& host_;
    OnEnd onEnd_;
    std::vector<PieceType> whiteSquad_;
    std::vector<PieceType> blackSquad_;
    std::vector<BoardMove> moves_;
    bool ended_ = false;
};

}  // namespace chess

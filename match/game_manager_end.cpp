// Game end, rating and results; the relay of draw offers.
#include <algorithm>
#include <cmath>

#include "data/progress_text.h"
#include "match/game_manager.h"
#include "platform/log/log.h"
#include "platform/net/wire_time.h"

namespace chess {

namespace {

// The record keeps the rate as a whole number, so each match is rated from the truncated value
// that InitRate stored, not from the exact result of the match before.
rating::Glicko2Rating RatingOf(const GameEndPlayerInfo& record) {
    return {static_cast<double>(record.rate), record.extraRatingInfo.ratingDeviation,
            record.extraRatingInfo.volatility};
}

// Starting from array() makes an empty squad come out as an empty list instead of null. The pieces
// keep their squad order.
nlohmann::ordered_json SquadJson(const std::vector<PieceType>& squad) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (PieceType kind : squad)
        list.push_back(ToNumber(kind));
    return list;
}

// Shared failure callback of the three backend calls in SaveGameEndDataOnBackend. A failed call is
// only logged here, and the match end goes on regardless.
void LogError(const BackendError& error) {
    log::Debug("Error: " + error.GenerateErrorReport());
}

}  // namespace

// An offer reaches the clients only if the sender plays in this match and the server's AI has not
// already dealt with it.
void GameManager::OfferDrawServer(net::ConnectionId sender) {
    if (!FindSender(sender))
        return Refuse("OfferDrawServer", sender, "not a player of this match");
    // When this returns true the offer is neither recorded in drawOffers_ nor relayed to the
    // clients.
    if (AnswerDrawOfferWithServerAI())
        return;
    drawOffers_.insert(sender);
    host_.OfferDrawObserver();
}

// Either player's call wipes the offers of both sides and the AI's own, so the server state
// matches what the clients are then told.
void GameManager::MakeDefaultDrawStatusServer(net::ConnectionId sender) {
    if (!FindSender(sender))
        return Refuse("MakeDefaultDrawStatusServer", sender, "not a player of this match");
    drawOffers_.clear();  // every client's draw status goes back to its default
    isAIDrawOffered_ = false;
    host_.MakeDefaultDrawStatusObserver();
}

// Entry for an end reported by a client, which must pass CheckGameEnd first. Ends the server finds
// itself, such as a clock running out or a player leaving, go straight to GameEndOnServer.
void GameManager::GameEnd(net::ConnectionId sender, GameColor looseColor,
                          GameEndReason gameEndReason, int whitePositionValue) {
    if (auto reason = CheckGameEnd(sender, looseColor, gameEndReason))
        return Refuse("GameEnd", sender, *reason);
    GameEndOnServer(looseColor, gameEndReason, whitePositionValue);
}

void GameManager::OnPlayerStopped(const MatchPlayer& player, bool connectionLost) {
    // A seat that changes to a new connection: its old one going is no defeat.
    if (isReclaiming_)
        return;
    // Counted before KeepSeat is asked, so a player whose seat is kept counts as dropped too.
    // Leaving after the end is not counted.
    if (!isGameEnded_)
        ++figures_.playersDropped;
    // KeepSeat is asked only for a lost connection, not for a deliberate leave. When it returns
    // true the match goes on without a loser.
    if (connectionLost && KeepSeat(player))
        return;
    // On a tutorial board leaving is no defeat.
    if (player.tutorialStage == TutorialStage::TutorialPassed)
        GameEndOnServer(player.gameColor, GameEndReason::Disconnect, 0);
}

// All ends meet here. A looseColor of Neither means a draw. The order matters: ratings are settled
// first, then stored, then sent to the clients, because both later steps read the updated records.
void GameManager::GameEndOnServer(GameColor looseColor, GameEndReason gameEndReason,
                                  int whitePositionValue) {
    // 1. Only the first end counts; it stops the clock and both timers.
    if (isGameEnded_)
        return;
    // Set before any other work, so a second end arriving later returns at once and cannot rate or
    // store the match twice.
    isGameEnded_ = true;
    ++figures_.matchesPlayed;
    endWhitePositionValue_ = whitePositionValue;
    endLoseColor_ = looseColor;
    endReason_ = gameEndReason;
    turnColor_ = GameColor::Neither;
    // This can run from inside the clock routine, when a reserve runs out. TimeManagementTick then
    // returns false, so that routine also finishes by itself.
    routines_.StopAll();

    // 2. Rating and results, unless the match was a friend's (unrated, nothing stored).
    if (!vsFriend_) {
        const rating::Glicko2Rating white = RatingOf(whiteGameEndPlayerInfo_);
        const rating::Glicko2Rating black = RatingOf(blackGameEndPlayerInfo_);
        // Score from White's side: 1 for a win, 0 for a loss. In a draw it stays 0.5 and neither
        // record gets battle pass points.
        double whiteScore = 0.5;
        if (looseColor == GameColor::Black) {
            whiteScore = 1;
            InitWinnerMultiplier(whiteGameEndPlayerInfo_);
        } else if (looseColor == GameColor::White) {
            whiteScore = 0;
            InitWinnerMultiplier(blackGameEndPlayerInfo_);
        }
        // The result keeps the argument order: a belongs to White, b to Black.
        const rating::Glicko2Pair updated = rating::RateOneGame(white, black, whiteScore, kTau);
        // Must be saved before InitRate overwrites the rates; the game report sends them as the
        // rates before the match.
        whiteOriginalRate_ = whiteGameEndPlayerInfo_.rate;
        blackOriginalRate_ = blackGameEndPlayerInfo_.rate;
        InitRate(whiteGameEndPlayerInfo_, updated.a);
        InitRate(blackGameEndPlayerInfo_, updated.b);
        if (!backend_) {
            // An offline or in-app referee stores nothing by design (an in-app game reaches
            // the backend later as a whole record): one note, no error.
            log::Debug("Results not stored: this server has no backend");
        } else if (!vsAI_) {
            // Against the AI only the human side is stored; between two humans each side gets its
            // own save.
            SaveGameEndDataOnBackend(whiteGameEndPlayerInfo_, gameEndReason, looseColor,
                                     GameColor::White, whitePositionValue);
            SaveGameEndDataOnBackend(blackGameEndPlayerInfo_, gameEndReason, looseColor,
                                     GameColor::Black, whitePositionValue);
        } else if (AIColor_ == GameColor::Black) {
            SaveGameEndDataOnBackend(whiteGameEndPlayerInfo_, gameEndReason, looseColor,
                                     GameColor::White, whitePositionValue);
        } else {
            SaveGameEndDataOnBackend(blackGameEndPlayerInfo_, gameEndReason, looseColor,
                                     GameColor::Black, whitePositionValue);
        }
    }
    // 3., 4.
    host_.GameEnd(looseColor, gameEndReason, whiteGameEndPlayerInfo_, blackGameEndPlayerInfo_);
    PostEndGame();
}

DateTime GameManager::LocalMidnightToday() const {
    const int64_t now = wallClockMicros_();
    net::CivilTime today = net::ToCivil(now, net::LocalUtcOffsetSeconds(now));
    today.hour = today.minute = today.second = today.micros = 0;
    // The offset that holds at midnight itself (a change of the clocks may lie in between).
    int64_t midnight = net::FromCivil(today, net::LocalUtcOffsetSeconds(now));
    // Example: clocks went from +1 h to +2 h at 03:00 and it is noon. The first pass uses +2 h and
    // gives 22:00 UTC, where +1 h still held; this second pass gives the right 23:00 UTC.
    midnight = net::FromCivil(today, net::LocalUtcOffsetSeconds(midnight));
    return DateTime{midnight};
}

// Compares local calendar days, not a span of 24 hours: 23:59 yesterday is not today at 00:01.
// Each moment is converted with the offset valid at that moment.
bool GameManager::IsToday(const DateTime& date) const {
    if (date.IsMin())
        return false;
    const int64_t now = wallClockMicros_();
    const net::CivilTime today = net::ToCivil(now, net::LocalUtcOffsetSeconds(now));
    const net::CivilTime day =
        net::ToCivil(date.unixMicros, net::LocalUtcOffsetSeconds(date.unixMicros));
    return day.year == today.year && day.month == today.month && day.day == today.day;
}

// The first win of a local day gives 5 points and sets the multiplier to 4. Later wins that day
// give 4, 3, 2, then 1 each, so five wins bring 15 points. Losses and draws never get here.
void GameManager::InitWinnerMultiplier(GameEndPlayerInfo& record) {
    if (!IsToday(record.multiplier.rechargeDate)) {
        // This date sends the next win of the same day down the path below.
        record.multiplier.rechargeDate = LocalMidnightToday();
        record.battlePassPoints += 5;
        record.multiplier.multiplier = 4;
        return;
    }
    record.battlePassPoints += record.multiplier.multiplier;
    if (record.multiplier.multiplier >= 2)
        --record.multiplier.multiplier;
}

// A new rating of 1512.8 becomes 1512 if the limit allows it, and -3.2 becomes 0. Deviation and
// volatility are taken over without this cut.
void GameManager::InitRate(GameEndPlayerInfo& record, const rating::Glicko2Rating& newRating) {
    // The fraction cut off, then limited to 0..rateLimit (in double first: no overflow).
    const double truncated = std::trunc(newRating.rating);
    const double capped = std::max(0.0, std::min(truncated, static_cast<double>(rateLimit_)));
    record.rate = static_cast<int>(capped);
    record.extraRatingInfo.ratingDeviation = newRating.deviation;
    record.extraRatingInfo.volatility = newRating.volatility;
}

// The record comes by value, so the counts raised here stay in the copy and the member records
// keep theirs. InitRate must already have run, as the rate is stored from the record.
void GameManager::SaveGameEndDataOnBackend(GameEndPlayerInfo gameEndPlayerInfo,
                                           GameEndReason gameEndReason, GameColor loseColor,
                                           GameColor playerColor, int whitePositionValue) {
    // 1. Counts.
    bool isReviewRequired = false;
    // A draw changes neither count. The review flag is set only by a win that makes the total a
    // multiple of ten: going from 9 to 10 sets it, a loss at 10 does not.
    if (loseColor == playerColor) {
        ++gameEndPlayerInfo.losses;
    } else if (loseColor != GameColor::Neither) {
        ++gameEndPlayerInfo.wins;
        isReviewRequired = gameEndPlayerInfo.wins % 10 == 0;
    }
    const std::string accountId = gameEndPlayerInfo.backendID.value_or("");
    // 2. The progress text.
    ProgressData progress;
    progress.battlePassPoints = gameEndPlayerInfo.battlePassPoints;
    progress.extraRatingInfo = gameEndPlayerInfo.extraRatingInfo;
    progress.multiplier = gameEndPlayerInfo.multiplier;
    progress.isReviewRequired = isReviewRequired;
    // The three backend calls do not wait for one another, so one can fail while the others
    // succeed.
    backend_->UpdateUserData(
        accountId, "ProgressData", WriteProgressText(progress),
        [] { log::Debug("UserData updated"); }, LogError);
    // 3. The statistics.
    backend_->UpdatePlayerStatistics(
        accountId,
        {{"Rate", gameEndPlayerInfo.rate},
         {"Losses", gameEndPlayerInfo.losses},
         {"Wins", gameEndPlayerInfo.wins}},
        [] { log::Debug("PlayerStatistics updated"); }, LogError);
    // 4. The game report.
    MatchBackend::EventBody body;
    body["vsFriend"] = vsFriend_;
    body["vsAI"] = vsAI_;
    body["loseColor"] = ToNumber(loseColor);
    body["gameEndReason"] = ToNumber(gameEndReason);
    body["whitePositionValue"] = whitePositionValue;
    body["movesAmount"] = moveNumber_;
    body["playerColor"] = ToNumber(playerColor);
    body["whiteRateBefore"] = whiteOriginalRate_;
    body["blackRateBefore"] = blackOriginalRate_;
    body["whiteRateAfter"] = whiteGameEndPlayerInfo_.rate;
    body["blackRateAfter"] = blackGameEndPlayerInfo_.rate;
    body["whiteSquad"] = SquadJson(whiteSquad_);
    body["blackSquad"] = SquadJson(blackSquad_);
    // Read from the member records, so these are the counts before this match, while the rates
    // after it above are already the new ones.
    body["whiteWins"] = whiteGameEndPlayerInfo_.wins;
    body["whiteLosses"] = whiteGameEndPlayerInfo_.losses;
    body["blackWins"] = blackGameEndPlayerInfo_.wins;
    body["blackLosses"] = blackGameEndPlayerInfo_.losses;
    backend_->WritePlayerEvent(
        accountId, "GameResult1", body, [] { log::Debug("Event GameEnd sent"); }, LogError);
}

// The timer is kept in postEndGame_ and started after routines_ was stopped, so ending the match
// does not cancel it.
void GameManager::PostEndGame() {
    postEndGame_ = scheduler_.After(kQuitAfterEndSeconds, [this] { host_.Quit(); });
}

}  // namespace chess

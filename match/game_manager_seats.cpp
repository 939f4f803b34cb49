// Seats kept for players whose connection is lost, and the match sent whole to a player who
// takes its seat back.
#include <cmath>
#include <random>

#include "match/game_manager.h"
#include "platform/log/log.h"

namespace chess {

namespace {

constexpr size_t kSeatKeyBytes = 16;
constexpr double kClockSlack = 1e-6;  // seconds

// A key nobody can guess: bytes of the system's random source, as hexadecimal digits.
std::string NewSeatKey() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device source;
    std::string key;
    for (size_t i = 0; i < kSeatKeyBytes; ++i) {
        const auto byte = static_cast<unsigned>(source()) & 0xFFu;
        key += kHex[byte >> 4];
        key += kHex[byte & 0xFu];
    }
    return key;
}

// Compares every character, so the time taken does not tell how much of a key was right.
bool SameKey(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    unsigned difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned>(a[i] ^ b[i]);
    return difference == 0;
}

std::string ColorName(GameColor color) {
    return std::string(ToName(color));
}

}  // namespace

void GameManager::IssueSeat(const MatchPlayer& player) {
    if (reconnectSeconds_ <= 0 || player.gameColor == GameColor::Neither)
        return;
    Seat seat;
    seat.color = player.gameColor;
    seat.connection = player.connection;
    seat.key = NewSeatKey();
    seat.heldKey = seat.key;
    host_.SeatObserver(player, seat.key, reconnectSeconds_);
    seats_.push_back(std::move(seat));
}

GameManager::Seat* GameManager::SeatOf(GameColor color) {
    for (Seat& seat : seats_)
        if (seat.color == color)
            return &seat;
    return nullptr;
}

bool GameManager::IsAway(GameColor color) const {
    for (const Seat& seat : seats_)
        if (seat.color == color)
            return seat.away.has_value();
    return false;
}

bool GameManager::KeepSeat(const MatchPlayer& player) {
    Seat* seat = SeatOf(player.gameColor);
    if (!seat || isGameEnded_ || !isBoardStarted_ || seat->connection != player.connection)
        return false;
    seat->away = player;
    seat->awayUntil = scheduler_.Now() + reconnectSeconds_;
    log::Debug("The seat of " + ColorName(seat->color) + " is kept for " +
               std::to_string(reconnectSeconds_) + " s");
    // Every second the clients hear how long is left; when nothing is, the side has left.
    const GameColor color = seat->color;
    seat->grace = routines_.Add(scheduler_.Start(0, [this, color]() -> std::optional<double> {
        Seat* kept = SeatOf(color);
        if (!kept || !kept->away || isGameEnded_)
            return std::nullopt;
        // Whole seconds, rounded up; the sum and difference of two clock readings may be off
        // in the last bit, which must not show the grace time plus one.
        const int secondsLeft =
            static_cast<int>(std::ceil(kept->awayUntil - scheduler_.Now() - kClockSlack));
        if (secondsLeft <= 0) {
            log::Debug("The player of " + ColorName(color) + " did not come back");
            GameEndOnServer(color, GameEndReason::Disconnect, 0);
            return std::nullopt;
        }
        host_.PlayerAwayObserver(color, secondsLeft);
        return std::min(1.0, kept->awayUntil - scheduler_.Now());
    }));
    return true;
}

std::optional<GameManager::SeatReclaim> GameManager::ReclaimSeat(net::ConnectionId connection,
                                                                 const std::string& seatKey) {
    auto refuse = [connection](const std::string& reason) -> std::optional<SeatReclaim> {
        log::Debug("Refused the seat asked for by connection " + std::to_string(connection) + ": " +
                   reason);
        return std::nullopt;
    };
    if (isGameEnded_)
        return refuse("the match has ended");
    Seat* seat = nullptr;
    for (Seat& candidate : seats_)
        if (SameKey(candidate.key, seatKey) || SameKey(candidate.heldKey, seatKey))
            seat = &candidate;
    if (!seat)
        return refuse("no seat has that key");
    // The client holds this one; any key handed out before it opens nothing from now on.
    seat->heldKey = seatKey;
    SeatReclaim reclaim;
    if (seat->away) {
        reclaim.player = *seat->away;
    } else {
        MatchPlayer* holder = nullptr;
        for (MatchPlayer* player : host_.Players())
            if (player->connection == seat->connection)
                holder = player;
        if (!holder)
            return refuse("the seat's player is not known");
        reclaim.player = *holder;
        reclaim.replaced = holder->connection;
        // Its connection is closed next: that is no defeat.
        isReclaiming_ = true;
    }
    reclaim.player.connection = connection;
    return reclaim;
}

void GameManager::OnSeatReclaimed(const MatchPlayer& player) {
    isReclaiming_ = false;
    Seat* seat = SeatOf(player.gameColor);
    if (!seat)
        return;
    // 1. The seat is the new connection's; what the old one had offered stays offered.
    seat->away.reset();
    seat->grace.Stop();
    if (drawOffers_.erase(seat->connection) > 0)
        drawOffers_.insert(player.connection);
    if (boardRequestedBy_.count(seat->connection) > 0)
        boardRequestedBy_.insert(player.connection);
    seat->connection = player.connection;
    log::Debug("The player of " + ColorName(seat->color) + " took its seat back on connection " +
               std::to_string(player.connection));
    // 2. A new key (the old one may have been seen on the way; it still opens the seat until
    // the client shows the new one, which may be lost on the way), every player object's colour,
    // name and rating again (the returning client's objects are new), then the whole match.
    seat->key = NewSeatKey();
    host_.SeatObserver(player, seat->key, reconnectSeconds_);
    for (MatchPlayer* p : host_.Players())
        host_.InitializeInitInfoOnObserver(*p, p->gameColor, p->playerName,
                                           p->gameEndPlayerInfo.rate, TutorialStage::TutorialPassed,
                                           vsAI_);
    host_.ResumeMatch(player, Resume());
    host_.PlayerBackObserver(seat->color);
    // 3. Against this server's AI, its turn may have come while the player was away.
    CheckAIForMove();
}

MatchResume GameManager::Resume() const {
    MatchResume resume;
    resume.whiteSquad = whiteSquad_;
    resume.blackSquad = blackSquad_;
    resume.boardNumbersCount = board_.boardNumbersCount();
    resume.boardSymbolsCount = board_.boardSymbolsCount();
    resume.moves = moves_;
    resume.turnColor = turnColor_;
    resume.whiteMainTime = whiteMainTime_;
    resume.whiteReserveTime = whiteReserveTime_;
    resume.blackMainTime = blackMainTime_;
    resume.blackReserveTime = blackReserveTime_;
    if (isAIDrawOffered_)
        resume.drawOfferedBy = AIColor_;
    for (const Seat& seat : seats_)
        if (drawOffers_.count(seat.connection) > 0)
            resume.drawOfferedBy = seat.color;
    return resume;
}

}  // namespace chess

// Time control: the clock routine, the pause correction against the AI, the two long timers
// (started in game_manager.cpp).
#include <cmath>

#include "match/game_manager.h"
#include "platform/log/log.h"

namespace chess {

void GameManager::StartTimeManagement() {
    // The first tick runs at once, so its RefreshTimeUI goes out before the board.
    timeManagement_.Stop();  // a tutorial stage played again starts its clock afresh
    if (!TimeManagementTick())
        return;
    timeManagement_ = routines_.Add(scheduler_.Start(1.0, [this]() -> std::optional<double> {
        if (!TimeManagementTick())
            return std::nullopt;
        return 1.0;
    }));
}

bool GameManager::TimeManagementTick() {
    if (isGameEnded_)
        return false;
    // 1. Spend one second of the side to move: main time first, then the reserve.
    int& main = turnColor_ == GameColor::White ? whiteMainTime_ : blackMainTime_;
    int& reserve = turnColor_ == GameColor::White ? whiteReserveTime_ : blackReserveTime_;
    if (main != 0)
        --main;
    else
        --reserve;
    // 2., 3. Show the clocks, or end the game when a reserve ran out.
    if (whiteReserveTime_ >= 0 && blackReserveTime_ >= 0) {
        host_.RefreshTimeUI(whiteMainTime_, whiteReserveTime_, blackMainTime_, blackReserveTime_);
    } else {
        GameColor loser;
        if (vsAI_)
            loser = AIColor_ == GameColor::Black ? GameColor::White : GameColor::Black;
        else
            loser = whiteReserveTime_ < 0 ? GameColor::White : GameColor::Black;
        GameEndOnServer(loser, GameEndReason::Disconnect, 0);
        return false;
    }
    // 4. A side with no time left at all gets a random move from its client.
    if ((whiteMainTime_ == 0 && whiteReserveTime_ == 0) ||
        (blackMainTime_ == 0 && blackReserveTime_ == 0))
        host_.DoRandomMove(turnColor_);
    return true;
}

void GameManager::AdjustTimeAfterPause(net::ConnectionId sender, int timeLag,
                                       GameColor playerColor) {
    if (auto reason = CheckAdjustTime(sender, playerColor))
        return Refuse("AdjustTimeAfterPause", sender, *reason);
    // At most the time the AI's turn has really lasted.
    const int passed = static_cast<int>(std::floor(scheduler_.Now() - turnStartedAt_));
    if (timeLag > passed) {
        log::Debug("AdjustTimeAfterPause: timeLag " + std::to_string(timeLag) + " limited to " +
                   std::to_string(passed));
        timeLag = passed;
    }
    if (timeLag < mainTime_)
        return;
    const int d = timeLag - mainTime_;
    const bool isWhite = playerColor == GameColor::White;
    int& main = isWhite ? whiteMainTime_ : blackMainTime_;
    int& reserve = isWhite ? whiteReserveTime_ : blackReserveTime_;
    if (d < mainTime_) {
        main -= d;
    } else {
        main = 0;
        reserve -= d - mainTime_;
    }
    (isWhite ? blackReserveTime_ : whiteReserveTime_) += d;
}

}  // namespace chess

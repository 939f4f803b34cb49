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
    if (isGameEnded)
        return false;
    // 1. Spend one second of the side to move: main time first, then the reserve.
    int& main = turnColor == GameColor::White ? whiteMainTime : blackMainTime;
    int& reserve = turnColor == GameColor::White ? whiteReserveTime : blackReserveTime;
    if (main != 0)
        --main;
    else
        --reserve;
    // 2., 3. Show the clocks, or end the game when a reserve ran out.
    if (whiteReserveTime >= 0 && blackReserveTime >= 0) {
        host_.RefreshTimeUI(whiteMainTime, whiteReserveTime, blackMainTime, blackReserveTime);
    } else {
        GameColor loser;
        if (vsAI)
            loser = AIColor == GameColor::Black ? GameColor::White : GameColor::Black;
        else
            loser = whiteReserveTime < 0 ? GameColor::White : GameColor::Black;
        GameEndOnServer(loser, GameEndReason::Disconnect, 0);
        return false;
    }
    // 4. A side with no time left at all gets a random move from its client.
    if ((whiteMainTime == 0 && whiteReserveTime == 0) ||
        (blackMainTime == 0 && blackReserveTime == 0))
        host_.DoRandomMove(turnColor);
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
    if (timeLag < mainTime)
        return;
    const int d = timeLag - mainTime;
    const bool isWhite = playerColor == GameColor::White;
    int& main = isWhite ? whiteMainTime : blackMainTime;
    int& reserve = isWhite ? whiteReserveTime : blackReserveTime;
    if (d < mainTime) {
        main -= d;
    } else {
        main = 0;
        reserve -= d - mainTime;
    }
    (isWhite ? blackReserveTime : whiteReserveTime) += d;
}

}  // namespace chess

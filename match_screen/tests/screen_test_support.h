#pragma once
// Shared set-up of the match screen's tests: the game's asset records, a manual clock with its
// scheduler, a headless scene graph with tweens, and positions written as a few pieces.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/position_text.h"
#include "data/assets_path.h"
#include "data/default_balance.h"
#include "data/game_data.h"
#include "data/game_data_loader.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"

namespace chess::testing {

struct At {
    int row;
    int column;
    std::string piece;  // as the position text writes it, e.g. "W4" or "B11h"
};

// The position text of an 8 x 8 board holding only `pieces`, `side` to move.
inline std::string Sparse(const std::vector<At>& pieces, char side = 'W') {
    std::vector<std::string> places(64, ".");
    for (const At& at : pieces)
        places[static_cast<size_t>(at.row * 8 + at.column)] = at.piece;
    std::string text;
    for (int row = 7; row >= 0; --row) {
        for (int column = 0; column < 8; ++column) {
            if (column > 0)
                text += ' ';
            text += places[static_cast<size_t>(row * 8 + column)];
        }
        if (row > 0)
            text += '/';
    }
    return text + ' ' + side;
}

inline Position ParseOrFail(const std::string& text) {
    PositionParse parse = ParsePositionText(text);
    EXPECT_TRUE(parse.position) << parse.error;
    return parse.position.value_or(Position{});
}

struct ScreenFixture {
    ScreenFixture() {
        auto error = LoadGameData(AssetsDirectory(), gameData);
        EXPECT_FALSE(error) << *error;
        auto balance = ApplyDefaultBalanceTables(AssetsDirectory(), gameData);
        EXPECT_FALSE(balance) << *balance;
    }
    void Advance(double seconds) { scheduler.AdvanceBy(clock, seconds); }

    GameData gameData;
    ManualClock clock;
    Scheduler scheduler{clock};
    ui::Ui ui{scheduler};
    ui::Tweens tweens{scheduler};
};

}  // namespace chess::testing

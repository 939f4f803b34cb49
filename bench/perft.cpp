// Perft over the board's own pieces (virtual moves) from a fixed suite of positions, in nodes
// per second: the classic start, a position full of riders, hoppers and two-leg kinds, and a
// crowded middle game with special kinds. The node counts are fixed, so a change of count is a
// change of rules.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "board/board.h"
#include "board/board_queries.h"
#include "board/perft.h"
#include "data/game_data.h"
#include "platform/log/log.h"

namespace {

struct SuitePosition {
    const char* name;
    const char* text;
    int depth;
};

constexpr SuitePosition kSuite[] = {
    {"classic_start",
     "B4 B2 B3 B5 B6 B3 B2 B4/B1 B1 B1 B1 B1 B1 B1 B1/. . . . . . . ./. . . . . . . ./"
     ". . . . . . . ./. . . . . . . ./W1 W1 W1 W1 W1 W1 W1 W1/W4 W2 W3 W5 W6 W3 W2 W4 W",
     5},
    {"riders_hoppers_two_leg",
     "B19 B33 B34 B5 B6 B23 B18 B32/B1 . B1 . B1 B1 . B1/. . . B1 . . B1 ./. B1 . . . . . ./"
     ". . . W1 . W1 . ./W1 . . . . . W1 ./. W1 W1 . W1 . . W1/W23 W18 W21 W35 W6 W22 W17 W20 W",
     4},
    {"crowded_middle_game",
     "B4 . B3 B5 B6 . B2 B4/B1 B1 . B12 B3 B1 B1 B1/. . B2 B1 . B11hm . ./. . B1 . B1 . B24 ./"
     ". W13 W1 . W1 . . ./. . W2 . . W2 . ./W1 W1 . W1 W10p2 W1 W1 W1/W4 . W3 W5 W6 W3 W9 W4 W",
     4},
};

void Perft(benchmark::State& state, const SuitePosition& position) {
    chess::GameData gameData;
    chess::Board board(gameData, chess::Board::kNoTapsSeed);
    if (auto error = chess::LoadPositionText(board, position.text)) {
        state.SkipWithError(error->c_str());
        return;
    }
    int64_t nodes = 0;
    for (auto _ : state) {
        nodes = chess::CountOfPossiblePositions(board, position.depth, board.turnColor());
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["nodes_per_second"] =
        benchmark::Counter(static_cast<double>(nodes) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
    chess::log::SetSink([](std::string_view) {});
    for (const SuitePosition& position : kSuite)
        benchmark::RegisterBenchmark(position.name, Perft, position)
            ->Unit(benchmark::kMillisecond)
            ->Arg(position.depth);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

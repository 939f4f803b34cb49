// The AI's search on a fixed suite of positions: per depth from 1 to 4, the median and the
// longest time of one search and the leaf evaluations per second, for the fast search and for
// the plain search over the board's pieces in the same run, and their ratio. Then the move
// count (perft) from the classic start at depth 5, fast and over the board.
//
// The suite: the classic opening, squads full of special kinds, crowded middle games reached
// by seeded random play, sparse endings and the tutorial's 4x8 board.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "ai/tests/reference_search.h"
#include "board/perft.h"
#include "board/position_text.h"
#include "data/game_data_loader.h"
#include "platform/log/log.h"
#include "platform/schedule/clock.h"

namespace chess {
namespace {

using Clock = std::chrono::steady_clock;
using P = PieceType;

// Each of the squads here lists eight pieces with the King in fifth place, which fits the 8 by 8
// board that Played sets up.
const std::vector<PieceType> kClassic = {P::Rook, P::Knight, P::Bishop, P::Queen,
                                         P::King, P::Bishop, P::Knight, P::Rook};
const std::vector<PieceType> kSpecialsA = {P::Dragon, P::Cannon,  P::Assassin,   P::Queen,
                                           P::King,   P::General, P::Missionary, P::Spartan};
const std::vector<PieceType> kSpecialsB = {P::Griffin, P::Phoenix, P::Miner, P::Princess,
                                           P::King,    P::Bomber,  P::Spy,   P::Paratroopers};
const std::vector<PieceType> kSpecialsC = {P::Pegasus, P::Bow,     P::Crossbow, P::Diplomat,
                                           P::King,    P::Officer, P::Sergeant, P::Warship};
const std::vector<PieceType> kSpecialsD = {P::MerchantShip, P::Camel,    P::Bull,   P::Jester,
                                           P::King,         P::Courtier, P::Briber, P::MadKnight};

// The name is printed only when the two searches disagree, to tell which position to look at.
struct SuiteEntry {
    std::string name;
    Position position;
};

// Plays `moves` random legal moves (seeded) from a set-up; stops early if a side has lost.
Position Played(const GameData& data, const std::vector<PieceType>& white,
                const std::vector<PieceType>& black, int moves, uint64_t seed) {
    // The seed argument does not reach the board. It drives only the choice of moves below, so
    // with 0 moves it has no effect and the result is the plain set-up.
    Board board(data, Board::kNoTapsSeed);
    board.BothPlayersConnected(white, black, 8, 8, GameColor::White);
    Random random(seed);
    GameColor turn = GameColor::White;
    for (int i = 0; i < moves; ++i) {
        // The list follows the order of Places() and of each piece's legal places. A seed names
        // the same game only while those orders hold; changing either gives other suite positions,
        // and timings no longer compare with earlier runs.
        std::vector<std::pair<Place*, Place*>> legal;
        for (Place& place : board.Places())
            if (place.piece && place.piece->gameColor == turn)
                for (Place* target : place.piece->GetLegalPlacesToMove(place))
                    legal.emplace_back(&place, target);
        if (legal.empty())
            break;
        // Each move draws twice from the generator, first the index and then the randomParameter.
        // Another draw or a swapped order would change every later move of the game.
        const auto [from, to] =
            legal[static_cast<size_t>(random.Range(0, static_cast<int>(legal.size())))];
        const MoveResult result =
            board.MakeMove({from->address(), to->address(), random.Range(0, 100)});
        // Leaving before the turn is passed on keeps the side that just moved as the side to
        // search for.
        if (result.lostColor != GameColor::Neither)
            break;
        turn = Opposite(turn);
    }
    // Board::MakeMove does not pass the turn on, and SideLost sets it to Neither, so the turn
    // counted here is written back before the position is taken.
    board.SetTurnColor(turn);
    return board.ToPosition();
}

// A text that does not parse ends the whole run, so the suite can't quietly shrink and shift the
// medians.
Position FromText(const char* text) {
    PositionParse parse = ParsePositionText(text);
    if (!parse.position) {
        std::fprintf(stderr, "bad suite position: %s\n", parse.error.c_str());
        std::exit(2);
    }
    return *parse.position;
}

// The classic start must stay first, because the perft part of Main takes suite[0] and starts with
// White. Adding, removing or changing an entry changes the medians and totals.
std::vector<SuiteEntry> Suite(const GameData& data) {
    return {
        {"classic start", Played(data, kClassic, kClassic, 0, 1)},
        {"specials A vs B start", Played(data, kSpecialsA, kSpecialsB, 0, 1)},
        {"specials C vs D start", Played(data, kSpecialsC, kSpecialsD, 0, 1)},
        {"classic after 10", Played(data, kClassic, kClassic, 10, 11)},
        {"classic vs specials after 16", Played(data, kClassic, kSpecialsA, 16, 12)},
        {"specials A vs B after 14", Played(data, kSpecialsA, kSpecialsB, 14, 13)},
        {"specials C vs D after 18", Played(data, kSpecialsC, kSpecialsD, 18, 14)},
        {"specials B vs C after 24", Played(data, kSpecialsB, kSpecialsC, 24, 15)},
        {"rook and pawns ending",
         FromText(". . . . . . B6 ./. . . . . B1 B1 ./. . . . . . . ./. . . . . . . ./"
                  ". . . B4 . . . ./. . . . . . . ./W1 W1 . . . . . ./. W6 . . W4 . . . W")},
        {"dragon and cannon ending",
         FromText(". . . B6 . . . ./. . B1 . . . . ./. . . . . B23 . ./. . . . . . . ./"
                  ". . . . W35 . . ./. . . . . . . ./. . . . . W1 . ./. . . W6 . . . . B")},
        {"assassins and spies ending",
         FromText(". . . . B6 . . ./. . . B11h . . . ./. . . . . . . ./. B12a . . . . . ./"
                  ". . . . . . W12 ./. . . . . . . ./. . W11 . . . . ./. . . W6 . . . . W")},
        {"princess and general ending",
         FromText(". B6 . . . . . ./. . . . . . . ./. . B10p3 . . . . ./. . . . . . . ./"
                  ". . . . . W18 . ./. . . . . . . ./. . . . . . . ./. . . . . . W6 . W")},
        {"tutorial 4x8",
         FromText(
             "B6 . . ./B1 B1 B1 B1/. . . ./. . . ./. . . ./. . . ./W1 W1 W1 W1/W6 W5 W5 W5 W")},
    };
}

// Takes a copy, so sorting leaves the caller's list in suite order. It needs at least one value.
// The 13 suite positions give index 6, the seventh smallest; four values 1, 2, 4, 9 would give (2
// + 4) / 2 = 3.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Reads the clock when called, so it has to follow the measured work directly.
double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Stands in for the match screen; the bench only searches.
class BenchMatch : public AIMatch {
  public:
    GameColor turnColor() const override { return turn; }
    void SetTurnColor(GameColor color) override { turn = color; }
    GameColor playerGameColor() const override { return GameColor::Black; }
    bool isGameEnded() const override { return false; }
    int opponentReserveTimeForAI() const override { return 300; }
    void ShowDrawOffer() override {}
    void MakeServerMove(const BoardMove&) override {}
    // Main sets this to the side to move of each position before it hands the match to the AI.
    GameColor turn = GameColor::White;
};

// Returns 0 when the fast and the plain code agree throughout and 1 at the first mismatch, while
// FromText exits with 2. A depth's line of figures is printed only after all its positions
// matched.
int Main() {
    GameData data;
    LoadGameDataOrExit(data);
    // The sink is swapped only while the suite is built; later log lines go to the former sink
    // again.
    const log::Sink previous = log::SetSink([](std::string_view) {});  // the boards' set-up lines
    const std::vector<SuiteEntry> suite = Suite(data);
    log::SetSink(previous);
    const search::Evaluation evaluation(data.allPieceTypeParameters);
    // This clock serves only the AI's scheduler. The measured times come from the steady clock.
    ManualClock clock;
    Scheduler scheduler(clock);
    TaskPool pool(1);
    AI ai(data, scheduler, pool, 1);
    ai.piecesNotForAI = {};
    // One board serves every plain search and the plain perft; LoadPosition gives it the position
    // each time.
    Board board(data, Board::kNoTapsSeed);
    BenchMatch match;

    std::printf("%d positions\n", static_cast<int>(suite.size()));
    std::printf("%-5s | %-34s | %-34s | %s\n", "depth", "fast: median / max / leaves per s",
                "plain: median / max / leaves per s", "ratio (median, total)");
    for (int depth = 1; depth <= 4; ++depth) {
        std::vector<double> fastTimes, plainTimes;
        int64_t fastLeaves = 0, plainLeaves = 0;
        double fastTotal = 0, plainTotal = 0;
        for (const SuiteEntry& entry : suite) {
            // Fast: the best of three runs of the same search, so one stall does not count.
            search::SearchPosition position =
                search::MakeSearchPosition(entry.position, evaluation);
            // The position and the searcher are built before the clock starts, so the figures hold
            // the search alone.
            search::Searcher searcher(evaluation, 0);
            Random random(1);
            // Larger than any real run in seconds, so the first run always replaces it.
            double best = 1e9;
            search::SearchResult fast;
            for (int run = 0; run < 3; ++run) {
                // Without this the counter would add up three runs while only one run's time is
                // kept, and leaves per second would come out about three times too high.
                searcher.ResetLeaves();
                const auto start = Clock::now();
                // The three runs share one position, so the search has to leave it as it found it.
                // The random generator is not restarted between runs, which is why nothing below
                // relies on the order of the best moves.
                fast = searcher.SearchBestMoves(position, search::SideOf(entry.position.turnColor),
                                                depth, random);
                best = std::min(best, Seconds(start));
            }
            fastTimes.push_back(best);
            fastTotal += best;
            fastLeaves += searcher.leaves();

            // The board and the match must hold the entry before Initialize gets them, and the
            // plain search is built on the AI after that. All of this stays outside the timed
            // part.
            board.LoadPosition(entry.position);
            match.turn = entry.position.turnColor;
            ai.Initialize(board, match);
            testing::ReferenceSearch plain(ai);
            // The plain search is timed once per position, not three times, so a stall here shows
            // in its figures.
            const auto start = Clock::now();
            const auto [score, moves] = plain.SearchBestMoves(depth, entry.position.turnColor);
            const double took = Seconds(start);
            plainTimes.push_back(took);
            plainTotal += took;
            plainLeaves += plain.positionEvaluated;
            // Compares the score and the number of best moves, not the moves themselves. A fast
            // search that gave a different answer would make its speed meaningless, so the run
            // ends here.
            if (score != fast.score || moves.size() != fast.bestMoves.size()) {
                std::fprintf(stderr, "MISMATCH on %s at depth %d\n", entry.name.c_str(), depth);
                return 1;
            }
        }
        // The slowest position of the suite, taken from the best of its three runs.
        const double fastMax = *std::max_element(fastTimes.begin(), fastTimes.end());
        const double plainMax = *std::max_element(plainTimes.begin(), plainTimes.end());
        // Seconds become milliseconds and leaves become millions. The rate divides all leaves by
        // all time, so long searches weigh most. The first ratio compares medians, the second
        // totals: medians of 20 ms plain and 2 ms fast print as 10.0x.
        std::printf(
            "%-5d | %8.3f ms / %8.3f ms / %8.2fM | %8.3f ms / %8.3f ms / %8.2fM | %7.1fx, %7.1fx\n",
            depth, Median(fastTimes) * 1e3, fastMax * 1e3, fastLeaves / fastTotal / 1e6,
            Median(plainTimes) * 1e3, plainMax * 1e3, plainLeaves / plainTotal / 1e6,
            Median(plainTimes) / Median(fastTimes), plainTotal / fastTotal);
    }

    // Perft from the classic start.
    const Position start = suite[0].position;
    search::SearchPosition position = search::MakeSearchPosition(start, evaluation);
    search::Searcher counter(evaluation, 0);
    auto t0 = Clock::now();
    const int64_t fastCount = counter.CountPositions(position, 5, search::kWhite);
    const double fastSeconds = Seconds(t0);
    // Loaded before the clock is read again, so setting up the board is not counted as part of the
    // plain perft.
    board.LoadPosition(start);
    t0 = Clock::now();
    const int64_t plainCount = CountOfPossiblePositions(board, 5, GameColor::White);
    const double plainSeconds = Seconds(t0);
    std::printf(
        "perft 5 from the classic start: %lld positions; fast %.1f ms (%.1fM per s), over "
        "the board %.1f ms (%.1fM per s)\n",
        static_cast<long long>(fastCount), fastSeconds * 1e3, fastCount / fastSeconds / 1e6,
        plainSeconds * 1e3, plainCount / plainSeconds / 1e6);
    // Checked after printing, so both speeds are still shown when the counts differ.
    if (fastCount != plainCount) {
        std::fprintf(stderr, "MISMATCH in perft: %lld against %lld\n",
                     static_cast<long long>(fastCount), static_cast<long long>(plainCount));
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace chess

int main() {
    return chess::Main();
}

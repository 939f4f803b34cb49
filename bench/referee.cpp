// The match server's own cost of a move: GameManager.MakeServerMove with its checks (sender,
// side to move, legality on the server's board), the move on the server's board and the relay,
// over whole games of random legal moves between two players; and the cost of a refused call
// (a legal-looking move of the wrong side). Prints the median and the 99th percentile.
//
//   bench_referee [games]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "data/game_data_loader.h"
#include "match/game_manager.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"

namespace {

using namespace chess;

// Two players and observer calls that go nowhere.
class QuietHost final : public GameManagerHost {
  public:
    // The connection ids are 1 and 2, the numbers main later passes as sender, so players[0] is
    // reached as connection 1. Both seats get the same eight pieces; the squad powers differ, 40
    // and 41.
    QuietHost() {
        for (int i = 0; i < 2; ++i) {
            players[i].connection = static_cast<net::ConnectionId>(i + 1);
            players[i].squadPower = 40 + i;
            players[i].squad = {PieceType::Rook,   PieceType::Knight, PieceType::Bishop,
                                PieceType::Queen,  PieceType::King,   PieceType::Bishop,
                                PieceType::Knight, PieceType::Rook};
        }
    }
    // The pointers lead into this object's own array, so the host has to outlive the manager that
    // asks for them; main declares the host first for that reason.
    std::vector<MatchPlayer*> Players() override { return {&players[0], &players[1]}; }
    void InitializeInitInfoOnObserver(const MatchPlayer&, GameColor,
                                      const std::optional<std::string>&, int, TutorialStage,
                                      bool) override {}
    void BothPlayersConnected(const std::vector<PieceType>&, const std::vector<PieceType>&, int,
                              int) override {}
    // The one observer call that leaves a trace: main compares this count before and after a move
    // to learn whether the manager accepted it.
    void MakeObserverMove(GameColor, const BoardMove&) override { ++relayed; }
    void DoAIMoveLikeHuman() override {}
    void DoRandomMove(GameColor) override {}
    void RefreshTimeUI(int, int, int, int) override {}
    void OfferDrawObserver() override {}
    void MakeDefaultDrawStatusObserver() override {}
    void GameEnd(GameColor, GameEndReason, const GameEndPlayerInfo&,
                 const GameEndPlayerInfo&) override {}
    void SeatObserver(const MatchPlayer&, const std::string&, int) override {}
    void ResumeMatch(const MatchPlayer&, const MatchResume&) override {}
    void PlayerAwayObserver(GameColor, int) override {}
    void PlayerBackObserver(GameColor) override {}
    void StartBoardGeneratingServerCall() override {}
    void Quit() override {}

    MatchPlayer players[2];
    long relayed = 0;
};

// Start and target as positionNumber and positionSymbol. Plain numbers, unlike Place pointers, tie
// the list to no board object while moves are played.
struct Move {
    int sr, sc, tr, tc;
};

// Collects the moves of either side, whoever's turn it is, which is how main also obtains moves of
// the side that must wait. Empty places and the other side's pieces are skipped.
std::vector<Move> LegalMoves(const Board& board, GameColor side) {
    std::vector<Move> moves;
    for (const Place& place : board.Places()) {
        Piece* piece = place.piece;
        if (!piece || piece->gameColor != side)
            continue;
        // The board comes in as const, but the piece's query takes a mutable Place, hence the
        // cast.
        for (Place* target : piece->GetLegalPlacesToMove(const_cast<Place&>(place)))
            moves.push_back({place.positionNumber, place.positionSymbol, target->positionNumber,
                             target->positionSymbol});
    }
    return moves;
}

// Sorts the caller's vector in place, so the order of the calls is lost. With 200 samples the
// median is element 100 and the p99 element 198; an empty vector prints nothing, as there would be
// no element to read.
void Report(const char* what, std::vector<double>& ns) {
    std::sort(ns.begin(), ns.end());
    if (ns.empty())
        return;
    std::printf("%-40s %8zu calls  median %8.0f ns  p99 %8.0f ns\n", what, ns.size(),
                ns[ns.size() / 2], ns[ns.size() * 99 / 100]);
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1, so at least one game is played.
    const int games = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    log::SetSink([](std::string_view) {});
    static GameData gameData;
    LoadGameDataOrExit(gameData);
    // A fixed seed repeats this generator's sequence from run to run.
    Random random(12345);
    std::vector<double> accepted, refused;
    using Clock = std::chrono::steady_clock;
    for (int game = 0; game < games; ++game) {
        // Nothing in the loop advances this clock or runs the scheduler, so no scheduler frame
        // falls between the timed calls.
        ManualClock clock;
        Scheduler scheduler(clock);
        QuietHost host;
        GameManager manager(gameData, scheduler, host, nullptr, 10, 60);
        manager.OnNewPlayerConnected();
        manager.OnNewPlayerConnected();
        manager.StartBoardGenerating(1);
        manager.StartBoardGenerating(2);
        // Random play may wander for long, so a game is cut at 300 plies; it also ends when no
        // side is to move or the mover has no legal move.
        for (int ply = 0; ply < 300 && manager.ServerBoard().turnColor() != GameColor::Neither;
             ++ply) {
            const GameColor side = manager.turnColor();
            const GameColor other = side == GameColor::White ? GameColor::Black : GameColor::White;
            const std::vector<Move> moves = LegalMoves(manager.ServerBoard(), side);
            const std::vector<Move> wrong = LegalMoves(manager.ServerBoard(), other);
            if (moves.empty())
                break;
            // The colours are read from the host, not assumed: with White to move and players[0]
            // holding Black, the sender is connection 2.
            const net::ConnectionId mover = host.players[0].gameColor == side ? 1 : 2;
            // The sender is the player to move, but the piece belongs to the opponent, so the call
            // tests the side and not the sender. The legal move played below was listed earlier
            // and relies on this call leaving the board unchanged.
            if (!wrong.empty()) {
                const Move& w = wrong[static_cast<size_t>(random.Range(0, int(wrong.size())))];
                const auto start = Clock::now();
                manager.MakeServerMove(mover, {{w.sr, w.sc}, {w.tr, w.tc}, 0});
                refused.push_back(
                    std::chrono::duration<double, std::nano>(Clock::now() - start).count());
            }
            const Move& m = moves[static_cast<size_t>(random.Range(0, int(moves.size())))];
            const long before = host.relayed;
            const auto start = Clock::now();
            manager.MakeServerMove(mover, {{m.sr, m.sc}, {m.tr, m.tc}, random.Range(0, 100)});
            const double ns =
                std::chrono::duration<double, std::nano>(Clock::now() - start).count();
            // An unchanged relay count means the move was not played. The run stops with an error,
            // since its time would not belong among the accepted ones.
            if (host.relayed == before) {
                std::fprintf(stderr, "a legal move was refused\n");
                return 1;
            }
            accepted.push_back(ns);
        }
    }
    Report("MakeServerMove accepted (checked, played)", accepted);
    Report("MakeServerMove refused (wrong side)", refused);
    return 0;
}

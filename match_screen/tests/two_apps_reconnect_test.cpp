// Two apps' match scenes, headless, in one match on a match server's scene, each app reaching
// the server through its own fault relay (Ann's a poor phone link that loses and delays
// datagrams); each player moves by tapping a piece on its own screen and then one of the
// places marked for it. When an app's link goes dark for longer than its connection lasts
// without answers, that app says "Connection lost. Reconnecting…", the other app waits with
// "Waiting for your opponent to reconnect… N s" counting down, and the lost app comes back by
// itself: its board, its clocks and the side to move are again those of the server and of the
// other app, and play goes on to the end (a King taken, or a resignation), which is the same on
// both apps and on the server. The apps are also drawn in a real window (a private Xvfb
// display): the waiting one while its opponent is away and once it is back, and a lost one with
// its own note; the pictures are kept in build/artifacts/.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "match_screen/board_screen_view.h"
#include "match_screen/scene_manager.h"
#include "match_screen/tests/app_scene_support.h"
#include "platform/log/log.h"
#include "platform/ui/sdl/sdl_window.h"
#include "testing/fault_relay.h"
#include "testing/picture.h"
#include "testing/process.h"
#include "testing/real_time_pump.h"

namespace chess {
namespace {

namespace fs = std::filesystem;

const fs::path kArtifacts = fs::path(CHESS_BINARY_DIR) / "artifacts";
// Longer than the app's own connection lasts without answers (at most about four seconds with
// its network settings), so the app really loses it and comes back on a new one.
constexpr double kBlackoutSeconds = 5;
constexpr int kMovesToTheEnd = 30;
constexpr const char* kWaitingNote = "Waiting for your opponent to reconnect… ";
constexpr const char* kOwnNote = "Connection lost. Reconnecting…";
// Ann plays over a poor phone link: a tenth of the datagrams lost each way, and each one that
// passes 100 ms late, give or take 30 ms.
constexpr testing::FaultSettings kPhoneLink{
    .loss = 0.1, .delayMs = 100, .jitterMs = 30, .seed = 41};
constexpr unsigned kNoteColor = 0xb8452e;  // the warning colour of the connection notes

using PlaceAt = std::pair<int, int>;  // a place's row and column
// A board as a player sees it: what stands on each place ("White King"). A place under two
// pieces (one sliding over another it takes) reads as no board at all.
using Squares = std::map<PlaceAt, std::string>;

std::string PieceText(GameColor color, PieceType kind) {
    return std::string(ToName(color)) + " " + std::string(ToName(kind));
}

Squares OnServer(const GameManager& manager) {
    Squares squares;
    for (const Place& place : manager.ServerBoard().Places())
        if (place.piece)
            squares[{place.positionNumber, place.positionSymbol}] =
                PieceText(place.piece->gameColor, place.piece->pieceType);
    return squares;
}

// One app, its link to the server, and how its player picks moves.
struct LinkedApp {
    LinkedApp(const std::string& playerName, uint16_t serverPort, testing::FaultSettings faults)
        : name(playerName),
          relay(serverPort, faults),
          app(name, relay.Port()),
          random(faults.seed) {}

    bool Start() {
        if (!app.Start())
            return false;
        ownNote = app.Find("Reconnecting");
        waitingNote = app.Find("OpponentReconnecting");
        return ownNote && waitingNote;
    }
    // Counts the times its own note came up: each is one loss of its connection.
    void Watch() {
        if (ownNote->active && !wasReconnecting) {
            ++losses;
            ownNoteTexts.push_back(ownNote->DisplayedText());
        }
        wasReconnecting = ownNote->active;
    }
    ui::Node& BoardNode() { return *app.Find("Board"); }
    ui::Node* PlaceNode(PlaceAt at) {
        return BoardNode().FindDeep("Place_" + std::to_string(at.first) + "_" +
                                    std::to_string(at.second));
    }
    // The place under a node's centre, if any, as of the last layout (a layout of the whole
    // screen for every rectangle would make a move take long).
    std::optional<PlaceAt> PlaceUnder(const ui::Node& node) {
        const ui::Vec2 centre = node.LastWorldRect().Center();
        ui::Node& rows = *BoardNode().Find("Places");
        for (size_t r = 0; r < rows.ChildCount(); ++r)
            for (size_t c = 0; c < rows.Child(r).ChildCount(); ++c) {
                const ui::Node& place = rows.Child(r).Child(c);
                int row = 0, column = 0;
                if (std::sscanf(place.name.c_str(), "Place_%d_%d", &row, &column) == 2 &&
                    place.LastWorldRect().Contains(centre))
                    return PlaceAt{row, column};
            }
        return std::nullopt;
    }
    Squares OnScreen() {
        app.f.ui.UpdateLayout();
        Squares squares;
        const ui::Color white = BoardScreenStyle{}.whitePieceBackgroundColor;
        ui::Node& pieces = *BoardNode().Find("Pieces");
        for (size_t i = 0; i < pieces.ChildCount(); ++i) {
            const ui::Node& piece = pieces.Child(i);
            if (!piece.name.starts_with("Piece_"))
                continue;
            const std::optional<PlaceAt> at = PlaceUnder(piece);
            const ui::Node* background = piece.Find("Background");
            if (!at || !background)
                return {};
            std::string& on = squares[*at];
            if (!on.empty())
                return {};
            on = (background->color == white ? "White " : "Black ") + piece.name.substr(6);
        }
        return squares;
    }
    // The places marked as the selected piece's moves.
    std::vector<PlaceAt> Marked() {
        app.f.ui.UpdateLayout();
        std::vector<PlaceAt> marked;
        ui::Node& pieces = *BoardNode().Find("Pieces");
        for (size_t i = 0; i < pieces.ChildCount(); ++i)
            if (pieces.Child(i).name == "Marker")
                if (const std::optional<PlaceAt> at = PlaceUnder(pieces.Child(i)))
                    marked.push_back(*at);
        return marked;
    }
    // A tap on a place, as of the last layout.
    void Tap(PlaceAt at) {
        ui::Node* place = PlaceNode(at);
        ASSERT_NE(place, nullptr);
        app.f.ui.Tap(place->LastWorldRect().Center());
    }
    // The player's move as two taps: every own piece is tapped in turn to see its marks, then a
    // King is taken if one can be, else any piece, else a piece moves to a free place. While
    // `quietly`, the other way round: the game must not end before the connections are lost.
    bool PlayMove(const Squares& screen, bool quietly) {
        std::vector<PlaceAt> own;
        for (const auto& [at, what] : screen)
            if (what.starts_with(std::string(ToName(color)) + " "))
                own.push_back(at);
        std::shuffle(own.begin(), own.end(), random);
        using Moves = std::vector<std::pair<PlaceAt, PlaceAt>>;
        Moves kings, takes, quiet;
        for (PlaceAt from : own) {
            Tap(from);
            for (PlaceAt to : Marked()) {
                const auto taken = screen.find(to);
                if (taken == screen.end())
                    quiet.emplace_back(from, to);
                else if (taken->second.ends_with(" King") || taken->second.ends_with(" ExtraKing"))
                    kings.emplace_back(from, to);
                else
                    takes.emplace_back(from, to);
            }
        }
        const std::vector<const Moves*> order =
            quietly ? std::vector<const Moves*>{&quiet, &takes, &kings}
                    : std::vector<const Moves*>{&kings, &takes, &quiet};
        for (const Moves* moves : order)
            if (!moves->empty()) {
                const auto& [from, to] =
                    (*moves)[std::uniform_int_distribution<size_t>(0, moves->size() - 1)(random)];
                Tap(from);
                Tap(to);
                return true;
            }
        return false;
    }
    std::string Text(std::string_view node) { return app.Find(node)->DisplayedText(); }
    void TapNode(std::string_view name) {
        app.f.ui.UpdateLayout();
        ui::Node* node = app.Find(name);
        ASSERT_NE(node, nullptr);
        app.f.ui.Tap(node->WorldRect().Center());
    }

    std::string name;
    testing::FaultRelay relay;
    testing::AppScene app;
    std::mt19937 random;
    GameColor color = GameColor::Neither;
    ui::Node* ownNote = nullptr;
    ui::Node* waitingNote = nullptr;
    int losses = 0;
    std::vector<std::string> ownNoteTexts;  // as each loss showed it
    bool wasReconnecting = false;
    // Where it was last asked to move: the server's move number, and its losses by then (a
    // move played into a dark link is lost with it and asked for again).
    int askedAtMove = -1;
    int askedAtLosses = -1;
};

// The match server notices a lost connection within about two seconds, well inside the
// blackout, while a poor link that still answers is no lost one.
net::NetSettings ServerNetSettings() {
    net::NetSettings s;
    s.pingIntervalMs = 250;
    s.timeoutMinimumMs = 1000;
    s.timeoutMaximumMs = 2000;
    return s;
}

class TwoAppsReconnectTest : public ::testing::Test {
  protected:
    TwoAppsReconnectTest()
        : a(std::make_unique<LinkedApp>("Ann", server.net.ServerPort(), kPhoneLink)),
          b(std::make_unique<LinkedApp>("Ben", server.net.ServerPort(),
                                        testing::FaultSettings{.seed = 42})) {}

    GameManager& Manager() { return server.Manager(); }
    // A window on a private display that draws this app's screen, opened before the app
    // starts so that its screen is laid out for it; nullptr when there is no display.
    std::unique_ptr<ui::Window> OpenWindow(LinkedApp& x) {
        display.emplace();
        if (display->Display().empty())
            return nullptr;
        display->UseForOwnWindows();
        fs::create_directories(kArtifacts);
        ui::Window::Options options;
        options.assets = fs::path(CHESS_SOURCE_DIR) / "assets";
        return ui::Window::Open(options, x.app.f.ui, x.app.focus);
    }
    std::vector<LinkedApp*> Apps() { return {a.get(), b.get()}; }

    // Every part runs on real time; while `playing`, each app plays its turn once its screen
    // shows the server's board.
    bool Pump(const std::function<bool()>& done) {
        return testing::PumpInRealTime(done, [&](double step) {
            server.Step(step);
            for (LinkedApp* x : Apps()) {
                x->app.Step(step);
                x->Watch();
                if (playing)
                    PlayTurn(*x);
            }
        });
    }
    void PlayTurn(LinkedApp& x) {
        GameManager& m = Manager();
        if (m.isGameEnded() || m.turnColor() != x.color || x.ownNote->active ||
            (x.askedAtMove == m.moveNumber() && x.askedAtLosses == x.losses))
            return;
        const Squares screen = x.OnScreen();
        if (screen.empty() || screen != OnServer(m))
            return;
        x.askedAtMove = m.moveNumber();
        x.askedAtLosses = x.losses;
        EXPECT_TRUE(x.PlayMove(screen, quietly)) << x.name << " has no move on its screen";
    }
    // Both apps join; true once the colours are known and both screens show the server's board.
    bool StartMatch() {
        if (!a->Start() || !b->Start())
            return false;
        return Pump([&] {
            for (MatchPlayer* player : server.scene->Players())
                for (LinkedApp* x : Apps())
                    if (player->playerName == x->name)
                        x->color = player->gameColor;
            return a->color != GameColor::Neither && b->color != GameColor::Neither &&
                   !OnServer(Manager()).empty() && a->OnScreen() == OnServer(Manager()) &&
                   b->OnScreen() == OnServer(Manager());
        });
    }
    // Plays until the server's move number reaches `moves` with `color` to move.
    bool PlayUntil(int moves, GameColor color) {
        playing = true;
        return Pump([&] {
            return Manager().isGameEnded() ||
                   (Manager().moveNumber() >= moves && Manager().turnColor() == color);
        });
    }
    // A clock label as the server's clocks say it should read: the main time, green on the
    // own clock while it is this player's turn, or the reserve in red once the main time is out.
    // Empty when it does; else what it reads and what it should.
    std::string ClockDifference(LinkedApp& x, bool mine) {
        const GameManager& m = Manager();
        const GameColor side = mine ? x.color : Opposite(x.color);
        const bool white = side == GameColor::White;
        const int main = white ? m.whiteMainTime() : m.blackMainTime();
        const int reserve = white ? m.whiteReserveTime() : m.blackReserveTime();
        const SceneStyle style;
        const ui::Node& label = *x.app.Find(mine ? "MyBlock" : "OpponentBlock")->Find("Time");
        const ui::Color expected = main <= 0                          ? style.alarmColor
                                   : mine && m.turnColor() == x.color ? style.myTurnTimeColor
                                                                      : style.defaultFrameColor;
        const std::string text = ClockText(main > 0 ? main : reserve);
        if (label.DisplayedText() == text && label.color == expected)
            return {};
        return x.name + (mine ? "'s own clock" : "'s opponent's clock") + " reads " +
               label.DisplayedText() + (label.color == expected ? "" : " in another colour") +
               " for " + text + "; ";
    }
    // What keeps an app's screen from the server's board, clocks and side to move.
    std::string Difference(LinkedApp& x) {
        const Squares board = OnServer(Manager());
        const Squares screen = x.OnScreen();
        std::string difference;
        for (const auto& [at, what] : board)
            if (const auto shown = screen.find(at); shown == screen.end() || shown->second != what)
                difference += x.name + " shows " +
                              (shown == screen.end() ? std::string("nothing") : shown->second) +
                              " for " + what + " on " + std::to_string(at.first) + "," +
                              std::to_string(at.second) + "; ";
        if (screen.size() != board.size())
            difference += x.name + " shows " + std::to_string(screen.size()) + " pieces for " +
                          std::to_string(board.size()) + "; ";
        return difference + ClockDifference(x, true) + ClockDifference(x, false);
    }
    // With play held, both screens come to show the server's board, clocks and side to move.
    ::testing::AssertionResult BoardsAgree() {
        playing = false;
        const bool agree = Pump([&] {
            for (LinkedApp* x : Apps())
                if (!Difference(*x).empty())
                    return false;
            return true;
        });
        playing = true;
        if (agree)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << Difference(*a) << Difference(*b);
    }
    // Until the app's own note is gone again after coming up, and the other app's waiting note
    // too; gathers the other app's countdown on the way.
    bool LoseAndComeBack(LinkedApp& lost, LinkedApp& other, std::vector<std::string>& countdown,
                         const std::function<void()>& whileAway = {}) {
        const int losses = lost.losses;
        lost.relay.Blackout(kBlackoutSeconds);
        bool waited = false;
        return Pump([&] {
            if (other.waitingNote->active) {
                waited = true;
                const std::string text = other.waitingNote->DisplayedText();
                if (countdown.empty() || countdown.back() != text) {
                    countdown.push_back(text);
                    if (whileAway)
                        whileAway();
                }
            }
            return Manager().isGameEnded() || (lost.losses > losses && !lost.ownNote->active &&
                                               waited && !other.waitingNote->active);
        });
    }
    // The seconds of "… N s" texts, in order.
    static std::vector<int> Seconds(const std::vector<std::string>& texts) {
        std::vector<int> seconds;
        for (const std::string& text : texts) {
            EXPECT_TRUE(text.starts_with(kWaitingNote) && text.ends_with(" s")) << text;
            seconds.push_back(std::atoi(text.substr(std::string(kWaitingNote).size()).c_str()));
        }
        return seconds;
    }
    static void ExpectCountingDown(const std::vector<int>& seconds) {
        ASSERT_GE(seconds.size(), 2u);
        EXPECT_LE(seconds.front(), 20);
        for (size_t i = 1; i < seconds.size(); ++i)
            EXPECT_LT(seconds[i], seconds[i - 1]);
    }
    // Plays on until the game ends, or for kMovesToTheEnd more moves after which the player
    // to move resigns (a random game may take long).
    void PlayToTheEnd() {
        quietly = false;
        const int last = Manager().moveNumber() + kMovesToTheEnd;
        ASSERT_TRUE(PlayUntil(last, GameColor::White) || Manager().isGameEnded());
        if (Manager().isGameEnded())
            return;
        for (LinkedApp* x : Apps())
            if (x->color == Manager().turnColor())
                Resign(*x);
    }
    // The player gives up on its screen; nobody moves any more.
    void Resign(LinkedApp& x) {
        playing = false;
        x.TapNode("ShowOptions");
        x.TapNode("ButtonResign");
    }
    // The end as each app shows it agrees with the server's.
    void ExpectTheSameEnd() {
        GameManager& m = Manager();
        ASSERT_TRUE(Pump([&] {
            return m.isGameEnded() && a->app.Find("EndGameArea")->active &&
                   b->app.Find("EndGameArea")->active;
        }));
        EXPECT_NE(m.endReason(), GameEndReason::Disconnect);
        // The mover's own word of the fallen King comes after its move, so it is heard.
        for (const std::string& line : logs.Lines())
            EXPECT_EQ(line.find("that King has not fallen"), std::string::npos) << line;
        for (LinkedApp* x : Apps()) {
            SCOPED_TRACE(x->name);
            const char* result = m.endLoseColor() == GameColor::Neither ? "Draw"
                                 : m.endLoseColor() == x->color         ? "Defeat"
                                                                        : "Victory";
            EXPECT_EQ(x->Text("GameResult"), result);
            EXPECT_EQ(x->app.Find("GameEndKing")->active,
                      m.endReason() == GameEndReason::KingIsDefeated);
            EXPECT_EQ(x->app.Find("GameEndResign")->active, m.endReason() == GameEndReason::Resign);
            EXPECT_EQ(x->app.Find("GameEndDraw")->active, m.endReason() == GameEndReason::Draw);
            EXPECT_FALSE(x->app.Find("GameEndDisconnect")->active);
            EXPECT_FALSE(x->ownNote->active);
            EXPECT_FALSE(x->waitingNote->active);
        }
        EXPECT_TRUE(Pump([&] {
            const Squares board = OnServer(m);
            return a->OnScreen() == board && b->OnScreen() == board;
        })) << "the last move reaches both screens";
    }

    std::optional<testing::Xvfb> display;
    log::LogCapture logs;
    testing::MatchServerSide server{ServerNetSettings()};
    std::unique_ptr<LinkedApp> a, b;
    bool playing = false;
    bool quietly = true;  // no piece is taken until play goes on to the end
};

// The pixels of a connection note's colour inside its rectangle on a picture.
int NotePixels(const testing::Picture& picture, const ui::Rect& rect, float pixelsPerUnit) {
    int count = 0;
    for (int y = static_cast<int>(rect.y * pixelsPerUnit);
         y < static_cast<int>((rect.y + rect.height) * pixelsPerUnit) && y < picture.height; ++y)
        for (int x = static_cast<int>(rect.x * pixelsPerUnit);
             x < static_cast<int>((rect.x + rect.width) * pixelsPerUnit) && x < picture.width; ++x)
            count += testing::Near(picture.At(x, y), kNoteColor, 40);
    return count;
}

TEST_F(TwoAppsReconnectTest, AnAppLostTwiceComesBackEachTimeAndTheGameEndsAlikeEverywhere) {
    // Ben's screen is drawn in a window as well.
    std::unique_ptr<ui::Window> window = OpenWindow(*b);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(StartMatch());

    // 1. Ann loses her link just after her move, so Ben moves while she is away.
    ASSERT_TRUE(PlayUntil(4, b->color));
    ASSERT_FALSE(Manager().isGameEnded());
    const int movesBefore = Manager().moveNumber();
    std::vector<std::string> countdown;
    const fs::path away = kArtifacts / "match_opponent_reconnecting.png";
    const fs::path awayLater = kArtifacts / "match_opponent_reconnecting_later.png";
    const fs::path back = kArtifacts / "match_opponent_back.png";
    ASSERT_TRUE(LoseAndComeBack(*a, *b, countdown, [&] {
        // Ben's window at the first and the second second of the note.
        if (countdown.size() <= 2) {
            EXPECT_TRUE(window->Render(countdown.size() == 1 ? &away : &awayLater));
        }
    }));
    ASSERT_FALSE(Manager().isGameEnded());
    EXPECT_EQ(a->ownNoteTexts, std::vector<std::string>{kOwnNote});
    EXPECT_TRUE(logs.Contains("Asking for the seat back"));
    ExpectCountingDown(Seconds(countdown));
    EXPECT_GT(Manager().moveNumber(), movesBefore) << "Ben moved while Ann was away";
    EXPECT_TRUE(BoardsAgree()) << "Ann's board was built again as the server's and Ben's";
    // Ben's window once Ann is back.
    ASSERT_TRUE(window->Render(&back));
    const ui::Rect note = b->waitingNote->WorldRect();
    const float ppu = b->app.f.ui.PixelsPerUnit();
    const testing::Picture first = testing::LoadPicture(away);
    const testing::Picture second = testing::LoadPicture(awayLater);
    const testing::Picture gone = testing::LoadPicture(back);
    ASSERT_GT(first.width, 0);
    ASSERT_GT(second.width, 0);
    ASSERT_GT(gone.width, 0);
    EXPECT_GT(NotePixels(first, note, ppu), 100) << "the note is drawn";
    EXPECT_GT(NotePixels(second, note, ppu), 100) << "the note is drawn";
    EXPECT_NE(first.rgb, second.rgb) << "its seconds changed";
    EXPECT_LT(NotePixels(gone, note, ppu), NotePixels(first, note, ppu) / 10) << "the note is gone";

    // 2. Once more, now while it is Ann's turn.
    ASSERT_TRUE(PlayUntil(Manager().moveNumber() + 2, a->color));
    ASSERT_FALSE(Manager().isGameEnded());
    countdown.clear();
    ASSERT_TRUE(LoseAndComeBack(*a, *b, countdown));
    ASSERT_FALSE(Manager().isGameEnded());
    EXPECT_EQ(a->ownNoteTexts, (std::vector<std::string>{kOwnNote, kOwnNote}));
    ExpectCountingDown(Seconds(countdown));
    EXPECT_TRUE(BoardsAgree());
    EXPECT_EQ(logs.Count("Error: the resumed board could not be built"), 0u);

    // 3. Play goes on to the end: a King taken, or a resignation after some more moves.
    PlayToTheEnd();
    ExpectTheSameEnd();
    EXPECT_EQ(b->losses, 0);
}

TEST_F(TwoAppsReconnectTest, BothAppsLostAtOnceBothComeBackAndTheGameEndsAlikeEverywhere) {
    // Ann's screen is drawn in a window as well.
    std::unique_ptr<ui::Window> window = OpenWindow(*a);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(StartMatch());
    ASSERT_TRUE(PlayUntil(6, a->color));
    ASSERT_FALSE(Manager().isGameEnded());
    a->relay.Blackout(kBlackoutSeconds);
    b->relay.Blackout(kBlackoutSeconds);
    bool bothAway = false;
    const fs::path lost = kArtifacts / "match_reconnecting.png";
    bool drawn = false;
    ASSERT_TRUE(Pump([&] {
        bothAway |= Manager().IsAway(GameColor::White) && Manager().IsAway(GameColor::Black);
        if (a->ownNote->active && !drawn)
            drawn = window->Render(&lost);
        return Manager().isGameEnded() ||
               (a->losses == 1 && b->losses == 1 && !a->ownNote->active && !b->ownNote->active &&
                !a->waitingNote->active && !b->waitingNote->active);
    }));
    ASSERT_FALSE(Manager().isGameEnded());
    EXPECT_TRUE(bothAway);
    EXPECT_EQ(a->ownNoteTexts, std::vector<std::string>{kOwnNote});
    EXPECT_EQ(b->ownNoteTexts, std::vector<std::string>{kOwnNote});
    // Ann's window showed her own note while she was away.
    ASSERT_TRUE(drawn);
    const testing::Picture picture = testing::LoadPicture(lost);
    ASSERT_GT(picture.width, 0);
    EXPECT_GT(NotePixels(picture, a->ownNote->WorldRect(), a->app.f.ui.PixelsPerUnit()), 100);
    EXPECT_TRUE(BoardsAgree());
    ASSERT_TRUE(PlayUntil(Manager().moveNumber() + 2, b->color)) << "play goes on";
    ASSERT_FALSE(Manager().isGameEnded());
    // Ben resigns on his screen: the end is the same everywhere.
    Resign(*b);
    ExpectTheSameEnd();
    EXPECT_EQ(Manager().endReason(), GameEndReason::Resign);
    EXPECT_EQ(Manager().endLoseColor(), b->color);
}

}  // namespace
}  // namespace chess

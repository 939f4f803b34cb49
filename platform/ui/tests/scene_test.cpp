/*
 * Runs scenes, templates, translated labels and the tutorial cutout against a real Ui driven by a
 * manual clock. The fixture registers two scene builders; loading one calls its builder, which
 * hands the scene a controller, routines and nodes that must end when the next scene comes in.
 * Controllers write to a journal, which shows the order in which things are built and torn down. A
 * scene change asked for with Load waits for the frame to run, while LoadNow has taken effect when
 * it returns.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/l10n/string_tables.h"
#include "platform/log/log.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"
#include "platform/ui/cutout_overlay.h"
#include "platform/ui/scenes.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace chess::ui {
namespace {

// A stand-in for a screen controller: counts its life and its routine's ticks.
struct Controller {
    Controller(std::vector<std::string>& journal, std::string name)
        : journal(journal), name(std::move(name)) {
        // The parameter of the same name has been moved from by now, so the text has to come from
        // the member.
        journal.push_back(this->name + " created");
    }
    ~Controller() { journal.push_back(name + " destroyed"); }
    std::vector<std::string>& journal;
    std::string name;
};

// Teardown runs from the last member up, so the scenes go first, while the tweens, Ui, scheduler
// and journal they use still exist.
struct SceneTest : ::testing::Test {
    ManualClock clock;
    Scheduler scheduler{clock};
    Ui ui{scheduler};
    Tweens tweens{scheduler};
    std::vector<std::string> journal;  // outlives the scenes, whose controllers write to it
    Scenes scenes{ui, scheduler, /*batchMode=*/true};
    int sharedRecord = 0;  // lives outside both scenes
    int menuTicks = 0;

    void SetUp() override {
        // Builders run on each load, not at registration, so a second visit to the menu gets a new
        // controller and a new routine.
        scenes.Register("Menu", [this](Scene& scene) {
            scene.Own(std::make_unique<Controller>(journal, "GeneralMenuManager"));
            // Handing the routine to the scene ties it to the scene's life. The callback captures
            // the fixture, which outlives the scene, and not the scene itself.
            scene.Routines().Add(scheduler.Every(3, [this] {
                ++menuTicks;
                ++sharedRecord;
            }));
            Node& play = AddButton(scene.Root(), "Play", "Play", {200, 80});
            // Load and not LoadNow: the click handler belongs to a node of the very scene that is
            // about to be removed.
            play.OnClick([this] { scenes.Load("GamePlay"); });
            tweens.Fade(play, 0, 10);  // still running when the scene goes
        });
        scenes.Register("GamePlay", [this](Scene& scene) {
            scene.Own(std::make_unique<Controller>(journal, "SceneManager"));
            AddPanel(scene.Root(), "Board", {400, 400}, Color::Black());
        });
    }
};

TEST_F(SceneTest, LoadingASceneEndsTheOtherOnesNodesAndRoutines) {
    ASSERT_TRUE(scenes.LoadNow("Menu"));
    EXPECT_EQ(scenes.CurrentName(), "Menu");
    scheduler.AdvanceBy(clock, 7);
    // Ticks fall at 3 and 6 seconds within the 7.
    EXPECT_EQ(menuTicks, 2);
    ASSERT_NE(ui.Root().Find("Menu/Play"), nullptr);

    // Pressed from inside the menu: the change waits for the end of the frame.
    ui.Tap(ui.Root().Find("Menu/Play")->WorldRect().Center());
    EXPECT_EQ(scenes.CurrentName(), "Menu");
    // The frame carries out the pending change; collecting garbage afterwards clears the nodes
    // that were destroyed.
    scheduler.RunFrame();
    ui.CollectGarbage();
    EXPECT_EQ(scenes.CurrentName(), "GamePlay");
    EXPECT_EQ(ui.Root().Find("Menu"), nullptr);
    EXPECT_NE(ui.Root().Find("GamePlay/Board"), nullptr);
    EXPECT_EQ(ui.Root().ChildCount(), 1u);
    // The ten second fade had been running on the Play button and ended with it.
    EXPECT_EQ(tweens.RunningCount(), 0u);

    // Long enough for ten more ticks if the routine had survived.
    scheduler.AdvanceBy(clock, 30);
    EXPECT_EQ(menuTicks, 2);     // the menu's routine ended with it
    EXPECT_EQ(sharedRecord, 2);  // and the shared record kept its value
    // The old controller is gone before the new one is created, so two scenes' controllers are not
    // alive together.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"GeneralMenuManager created",
                                        "GeneralMenuManager destroyed", "SceneManager created"}));

    ASSERT_TRUE(scenes.LoadNow("Menu"));  // a fresh menu
    EXPECT_EQ(journal.back(), "GeneralMenuManager created");
    // Menu, GamePlay and Menu again; the repeat counts as a load of its own.
    EXPECT_EQ(scenes.LoadCount(), 3);
    EXPECT_TRUE(scenes.IsBatchMode());
}

TEST_F(SceneTest, AnUnknownSceneIsRefusedAndLogged) {
    log::LogCapture capture;
    // Load checks the name at once and does not leave the failure to the end of the frame. Both
    // ways of loading log, hence the count of 2.
    EXPECT_FALSE(scenes.Load("Lobby"));
    EXPECT_FALSE(scenes.LoadNow("Lobby"));
    EXPECT_EQ(capture.Count("Unknown scene: Lobby"), 2u);
    EXPECT_EQ(scenes.Current(), nullptr);
}

TEST_F(SceneTest, TemplatesBuildSubtreesAndCopiesKeepTheirOwnState) {
    // The chain steps down as it goes: the second AddChild is called on Background, so Frame lies
    // inside it, while Amount starts again from the root.
    ui.RegisterTemplate("PieceBlock", [](Node& root) {
        root.size = {80, 100};
        root.AddChild("Background")
            .SetImage("pieces/knight_background")
            .AddChild("Frame")
            .SetImage("pieces/knight_frame");
        root.AddChild("Amount").SetText("0");
    });
    Node& list = ui.Root().AddChild("list");
    Node& a = ui.Instantiate("PieceBlock", list, "Knight");
    // The copy takes the whole subtree, and the text set on it next must not reach the original.
    Node& b = a.CloneUnder(list);
    b.Find("Amount")->SetText("3");
    EXPECT_EQ(list.ChildCount(), 2u);
    EXPECT_EQ(a.Find("Background/Frame")->image->sprite, "pieces/knight_frame");
    EXPECT_EQ(a.Find("Amount")->DisplayedText(), "0");
    EXPECT_EQ(b.Find("Amount")->DisplayedText(), "3");
    log::LogCapture capture;
    // An unknown name still yields a usable node, just without children, so the caller has no null
    // to handle.
    Node& empty = ui.Instantiate("Missing", list);
    EXPECT_EQ(empty.ChildCount(), 0u);
    EXPECT_TRUE(capture.Contains("Unknown template: Missing"));
}

TEST_F(SceneTest, LabelsWithKeysFollowTheSelectedLanguage) {
    // The index is the locale number: 2 holds English, 8 Japanese, and the rest stay empty.
    std::vector<StringTables::Table> tables(13);
    tables[2] = {{"Piece_Dragon", "Dragon"}, {"Tutorial_Stage", "Stage {0} of 4"}};
    tables[8] = {{"Piece_Dragon", "ドラゴン"}};
    StringTables strings(std::move(tables));
    ui.SetStrings(&strings);
    Node& name = ui.Root().AddChild("name").SetKey("Piece_Dragon");
    Node& stage = ui.Root().AddChild("stage").SetKey("Tutorial_Stage");
    stage.text->args = {"2"};
    Node& plain = ui.Root().AddChild("plain").SetText("N (1500)");
    EXPECT_EQ(name.DisplayedText(), "Dragon");
    // The labels are not touched after the switch; a key is looked up when the text is asked for,
    // and plain text is passed through.
    strings.SelectLocale(8);
    EXPECT_EQ(name.DisplayedText(), "ドラゴン");
    EXPECT_EQ(stage.DisplayedText(), "Stage 2 of 4");  // English where Japanese lacks the key
    EXPECT_EQ(plain.DisplayedText(), "N (1500)");
}

TEST_F(SceneTest, CutoutLeavesOnlyTheTargetPressable) {
    int pressed = 0;
    Node& target = AddButton(ui.Root(), "NewPiecesTab", "Tab", {100, 60});
    target.Place({0, 0}, {40, 800}, {100, 60});
    target.OnClick([&] { ++pressed; });
    Node& other = AddButton(ui.Root(), "Other", "Other", {100, 60});
    other.Place({0, 0}, {300, 800}, {100, 60});
    other.OnClick([&] { ++pressed; });
    Node& system = ui.Root().AddChild("TutorialSystem").Stretch();
    CutoutOverlay cutout(system);
    cutout.FitTo(target, 5);
    ASSERT_TRUE(cutout.Hole());
    // The target's rectangle grown by 5 on each side: 40 - 5 = 35 and 100 + 2 * 5 = 110.
    EXPECT_EQ(*cutout.Hole(), (Rect{35, 795, 110, 70}));
    // Four panels surround the hole. Top and Bottom cover what lies above 795 and below 865; Left
    // and Right fill the band between, beside x 35 and 145.
    EXPECT_EQ(ui.HitTest({10, 10})->name, "Top");
    EXPECT_EQ(ui.HitTest({350, 830})->name, "Right");
    EXPECT_EQ(ui.HitTest({20, 830})->name, "Left");
    EXPECT_EQ(ui.HitTest({90, 900})->name, "Bottom");
    // This point is on the other button, but the Right panel takes the tap. The next one goes
    // through the hole, so one press is counted.
    ui.Tap({350, 830});
    ui.Tap({90, 830});
    EXPECT_EQ(pressed, 1);
    cutout.CloseHole();
    ui.Tap({90, 830});
    EXPECT_EQ(pressed, 1);
    // With the hole closed, Top alone spreads over the whole screen.
    EXPECT_EQ(ui.Root().Find("TutorialSystem/Cutout/Top")->WorldRect(), (Rect{0, 0, 540, 960}));
}

}  // namespace
}  // namespace chess::ui

// The match screen drawn in a real window (a private Xvfb display, the software renderer): the
// own King's place tinted while an opponent's piece could take it, and the same board without
// the threat untinted. The pictures are kept in build/artifacts/.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "match_screen/tests/scene_fakes.h"
#include "platform/device/focus.h"
#include "platform/l10n/string_tables.h"
#include "platform/ui/sdl/sdl_window.h"
#include "testing/own_window_leaks.h"
#include "testing/picture.h"
#include "testing/process.h"

namespace chess {
namespace {

namespace fs = std::filesystem;
using testing::SceneFixture;
using testing::Sparse;

const fs::path kArtifacts = fs::path(CHESS_BINARY_DIR) / "artifacts";

// Draws the fixture's screen once into `shot`; answers the colour in the King's place, near
// its top left corner (the tint is drawn there, the piece's picture is not).
SDL_Color DrawAndReadKingsCorner(SceneFixture& f, const StringTables& strings,
                                 const fs::path& shot) {
    f.ui.SetStrings(&strings);
    FocusNotifier focus;
    ui::Window::Options options;
    options.assets = fs::path(CHESS_SOURCE_DIR) / "assets";
    std::unique_ptr<ui::Window> window = ui::Window::Open(options, f.ui, focus);
    EXPECT_NE(window, nullptr);
    if (!window || !window->Render(&shot))
        return {};
    const ui::Rect place = f.manager->View().PlaceNode(0, 4)->LastWorldRect();
    const float ppu = f.ui.PixelsPerUnit();
    const testing::Picture picture = testing::LoadPicture(shot);
    EXPECT_GT(picture.width, 0);
    if (picture.width == 0)
        return {};
    return picture.At(static_cast<int>((place.x + 4) * ppu), static_cast<int>((place.y + 4) * ppu));
}

TEST(KingThreatWindowTest, TheOwnKingsPlaceIsTintedInThePictureWhileItCanBeTaken) {
    testing::Xvfb x;
    ASSERT_FALSE(x.Display().empty());
    x.UseForOwnWindows();
    fs::create_directories(kArtifacts);
    const std::optional<StringTables> strings =
        StringTables::Load(fs::path(CHESS_SOURCE_DIR) / "assets/strings");
    ASSERT_TRUE(strings.has_value());

    struct Case {
        const char* what;
        std::string position;
        bool threatened;
        const char* shot;
    };
    const Case cases[] = {
        {"a black Rook on the white King's file",
         Sparse({{0, 4, "W6"}, {7, 4, "B6"}, {5, 4, "B4"}}), true, "match_king_threat.png"},
        {"the Rook one file aside", Sparse({{0, 4, "W6"}, {7, 4, "B6"}, {5, 3, "B4"}}), false,
         "match_king_safe.png"},
    };
    SDL_Color corners[2] = {};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].what);
        SceneFixture f;
        f.Load(cases[i].position);
        f.Advance(3);
        ASSERT_EQ(f.manager->View().PlaceNode(0, 4)->Find("KingThreat") != nullptr,
                  cases[i].threatened);
        corners[i] = DrawAndReadKingsCorner(f, *strings, kArtifacts / cases[i].shot);
    }
    const SDL_Color tinted = corners[0], plain = corners[1];
    // The place's own colour, green or cream, turned clearly red.
    EXPECT_GT(tinted.r, tinted.g + 40) << int(tinted.r) << "," << int(tinted.g);
    EXPECT_LT(plain.r, plain.g + 20) << int(plain.r) << "," << int(plain.g);
    EXPECT_GE(testing::ContrastRatio(tinted, plain), 1.3);
}

}  // namespace
}  // namespace chess

// The window draws again only where its picture changed (the software renderer keeps the
// picture between frames): a ticking clock redraws its own few pixels, a change over a scaled
// picture redraws that picture whole, and the picture on the screen is always the one a
// whole frame gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/device/focus.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"
#include "platform/ui/sdl/sdl_window.h"
#include "platform/ui/ui.h"
#include "testing/own_window_leaks.h"
#include "testing/picture.h"
#include "testing/process.h"

namespace chess::ui {
namespace {

namespace fs = std::filesystem;

// Both pictures are written here and outlive the run; each case overwrites the two files of the
// case before it.
const fs::path kArtifacts = fs::path(CHESS_BINARY_DIR) / "artifacts" / "window_redraw";

// The member order matters: the scheduler is built on the clock and the Ui on the scheduler. The
// three node pointers lead into the tree that the Ui owns.
struct Screen {
    ManualClock clock;
    Scheduler scheduler{clock};
    Ui ui{scheduler};
    FocusNotifier focus;
    Node* clockLabel = nullptr;
    Node* caption = nullptr;
    Node* picture = nullptr;

    Screen() {
        ui.Root().AddChild("Background").Stretch().SetImage("", Color::Hex(0xf4ede2));
        picture = &ui.Root()
                       .AddChild("Picture")
                       .Place({0.5f, 0.35f}, {0, 0}, {300, 300})
                       .SetImage("pieces/King_frame", Color::White());
        // The caption shares the picture's anchor and offset and is added after it, so a new
        // caption also touches the scaled picture.
        caption = &ui.Root().AddChild("Caption").Place({0.5f, 0.35f}, {0, 0}, {200, 40});
        caption->SetText("King");
        Node& panel = ui.Root()
                          .AddChild("Panel")
                          .Place({0.5f, 0.85f}, {0, 0}, {500, 80})
                          .SetImage("", Color::Hex(0xe4ddd0));
        panel.clipChildren = true;
        clockLabel = &panel.AddChild("Clock").Place({0.8f, 0.5f}, {0, 0}, {120, 60});
        clockLabel->SetText("0:10");
    }

    // May be called more than once on a Screen: the test opens a second window on the same,
    // already changed tree.
    std::unique_ptr<Window> Open() {
        Window::Options options;
        options.assets = fs::path(CHESS_SOURCE_DIR) / "assets";
        return Window::Open(options, ui, focus);
    }
};

// Two pictures without pixels do not count as equal: a width of 0 fails the comparison.
bool SamePixels(const fs::path& a, const fs::path& b) {
    const testing::Picture pa = testing::LoadPicture(a), pb = testing::LoadPicture(b);
    return pa.width > 0 && pa.width == pb.width && pa.height == pb.height && pa.rgb == pb.rgb;
}

TEST(WindowRedrawTest, OnlyTheChangedRegionIsDrawnAndThePictureIsTheWholeFrames) {
    testing::Xvfb x;
    ASSERT_FALSE(x.Display().empty());
    x.UseForOwnWindows();
    fs::create_directories(kArtifacts);

    struct Case {
        const char* what;
        std::function<void(Screen&)> change;
        // An upper bound; 0 means that nothing at all may be drawn. With one unit to a pixel, the
        // clock label is 120 x 60 = 7200 of 518400 pixels, about 0.014, and the picture 300 x 300,
        // about 0.17, so both fit under their bounds.
        double largestShare;  // of the window's pixels
        bool pictureRedrawn;  // the region holds the whole scaled picture
    };
    const Case cases[] = {
        {"the clock ticks", [](Screen& s) { s.clockLabel->SetText("0:09"); }, 0.03, false},
        {"nothing changes", [](Screen&) {}, 0, false},
        {"the caption over the picture changes", [](Screen& s) { s.caption->SetText("Queen"); },
         0.3, true},
        {"the clock turns red", [](Screen& s) { s.clockLabel->color = Color::Hex(0xc0392b); }, 0.03,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen screen;
        std::unique_ptr<Window> window = screen.Open();
        ASSERT_NE(window, nullptr);
        // This frame gives the window a picture to keep. Without it the next frame would be the
        // window's first, drawn whole, and would say nothing about the changed region.
        window->Render();
        c.change(screen);
        const fs::path partial = kArtifacts / "partial.png", whole = kArtifacts / "whole.png";
        ASSERT_TRUE(window->Render(&partial));
        const Window::Box drawn = window->LastDrawnRegion();
        const double share = static_cast<double>(drawn.width) * drawn.height / (540.0 * 960.0);
        EXPECT_LE(share, c.largestShare);
        // Catches both mistakes: a change that draws nothing and a draw where nothing changed.
        EXPECT_EQ(share > 0, c.largestShare > 0);
        const Rect p = screen.picture->LastWorldRect();
        const bool holdsPicture = drawn.x <= p.x && drawn.y <= p.y &&
                                  drawn.x + drawn.width >= p.x + p.width &&
                                  drawn.y + drawn.height >= p.y + p.height;
        EXPECT_EQ(holdsPicture, c.pictureRedrawn);
        // A new window draws its first frame whole: the same picture, to the pixel.
        window.reset();
        // The tree still carries the change, so this window shows the changed state without ever
        // having drawn the old one.
        window = screen.Open();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->Render(&whole));
        const Window::Box all = window->LastDrawnRegion();
        EXPECT_EQ(all.width * all.height, 540 * 960);
        EXPECT_TRUE(SamePixels(partial, whole));
    }
}

}  // namespace
}  // namespace chess::ui

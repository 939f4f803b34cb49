// The fingerprint the main loop compares to decide whether a frame is drawn: equal for an
// unchanged picture, different for any drawn change, blind to what is not shown.

#include <gtest/gtest.h>

#include <functional>

#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"
#include "platform/ui/picture_signature.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace chess::ui {
namespace {

struct Screen {
    ManualClock clock;
    Scheduler scheduler{clock};
    Ui ui{scheduler};
    Node* label = nullptr;
    Node* hidden = nullptr;
    Screen() {
        ui.SetScreenSize({540, 960});
        Node& panel = AddPanel(ui.Root(), "Panel", {300, 200}, Color::Hex(0x3d6ea8));
        label = &AddLabel(panel, "Clock", "0:10", {100, 40}, 24, true);
        hidden = &AddLabel(panel, "Hidden", "note", {100, 40}, 24, true);
        hidden->active = false;
    }
    uint64_t Signature() {
        ui.UpdateLayout();
        return PictureSignature(ui.Root());
    }
};

TEST(PictureSignature, ChangesExactlyWhenWhatIsDrawnChanges) {
    struct Case {
        const char* what;
        std::function<void(Screen&)> change;
        bool drawnDifferently;
    };
    const Case cases[] = {
        {"nothing", [](Screen&) {}, false},
        {"a text", [](Screen& s) { s.label->SetText("0:09"); }, true},
        {"a colour", [](Screen& s) { s.label->color = Color::Hex(0xc62828); }, true},
        {"an opacity", [](Screen& s) { s.label->opacity = 0.5f; }, true},
        {"a position", [](Screen& s) { s.label->position.x += 1; }, true},
        {"a node shown", [](Screen& s) { s.hidden->active = true; }, true},
        {"a hidden node's text", [](Screen& s) { s.hidden->SetText("other"); }, false},
        {"a transparent node's text",
         [](Screen& s) {
             s.label->opacity = 0;
             s.label->SetText("9:99");
         },
         true},  // the label vanished: that is a change of its own
    };
    for (const Case& c : cases) {
        Screen screen;
        const uint64_t before = screen.Signature();
        EXPECT_EQ(screen.Signature(), before) << c.what;  // the same picture twice
        c.change(screen);
        EXPECT_EQ(screen.Signature() != before, c.drawnDifferently) << c.what;
    }
}

}  // namespace
}  // namespace chess::ui

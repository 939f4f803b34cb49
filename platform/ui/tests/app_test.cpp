// The main loop in batch mode: the scene ends when Run returns, before the App itself, so a
// scene may use what the program made after the App (backend clients, links, contexts) and
// which dies as soon as Run has answered.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/ui/app.h"

namespace chess::ui {
namespace {

// Something the program owns beside the App, used by a scene's controller up to its end.
struct Link {
    int uses = 0;
};

// A controller that uses the link once more as it ends (as a search is cancelled or a backend
// request dropped on leaving a scene).
class Controller {
  public:
    explicit Controller(Link& link) : link_(link) {}
    ~Controller() { ++link_.uses; }
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

  private:
    Link& link_;
};

TEST(AppTest, TheSceneEndsWhenRunReturnsWhileWhatItUsesStillStands) {
    AppOptions options;
    options.headless = true;
    App app(options);
    ASSERT_TRUE(app.Start());
    auto link = std::make_unique<Link>();
    bool built = false;
    app.GetScenes().Register("Match", [&](Scene& scene) {
        built = true;
        scene.Own(std::make_unique<Controller>(*link));
        // Quit while a routine of the scene is still due.
        scene.Routines().Add(app.GetScheduler().Start(0, [&app]() -> std::optional<double> {
            app.Quit(3);
            return 1.0;
        }));
    });
    EXPECT_EQ(app.Run("Match"), 3);
    EXPECT_TRUE(built);
    EXPECT_EQ(link->uses, 1);
    EXPECT_TRUE(app.GetScenes().CurrentName().empty());
    link.reset();  // as the program's own objects die before the App
}

}  // namespace
}  // namespace chess::ui

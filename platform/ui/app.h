#pragma once
// The app's shell: the real clock, the main thread's scheduler, the scene graph, tweens, scenes
// and focus, with the window unless the app runs headless (batch mode: nodes are built and
// routines run, nothing is drawn). Run() is the main loop: input, one scheduler frame, drawing
// when the picture changed, then a sleep until input arrives, another thread posts work, or the
// next routine is due (never a busy wait, and no frame while nothing is due).
//
// Testing hooks: a screenshot once the first scene has settled (no tween running), and a
// script of taps, typing and waits (script.h), which starts after that screenshot when there
// is one, so the picture shows the scene as it first settled.
//
// Usage:
//   App app(options);
//   if (!app.Start()) return 1;
//   app.GetScenes().Register("Menu", BuildMenu);
//   return app.Run("Menu");

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/focus.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"
#include "platform/ui/scenes.h"
#include "platform/ui/script.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"

namespace chess::ui {

class Window;

struct AppOptions {
    bool headless = false;
    int windowWidth = 540;
    int windowHeight = 960;
    std::string title = "Chess";
    std::filesystem::path assets;                     // where image ids are looked up
    std::optional<std::filesystem::path> screenshot;  // saved once the first scene settles
    std::optional<std::filesystem::path> script;
    double framesPerSecond = 60;
};

class App {
  public:
    explicit App(AppOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Opens the window (unless headless) and reads the script; false, logged, on failure.
    bool Start();

    Clock& GetClock() { return clock_; }
    Scheduler& GetScheduler() { return scheduler_; }
    Ui& GetUi() { return ui_; }
    Tweens& GetTweens() { return tweens_; }
    Scenes& GetScenes() { return scenes_; }
    FocusNotifier& Focus() { return focus_; }
    bool IsBatchMode() const { return options_.headless; }

    // Loads the first scene and runs until Quit or the window closes, then ends the scene (what
    // it uses may die right after); answers the exit code.
    int Run(std::string_view firstScene);
    // Ends the main loop after the current frame.
    void Quit(int exitCode = 0);
    // Saves the window's picture at the next frame (batch mode logs that it has none).
    void RequestScreenshot(std::filesystem::path file);

  private:
    struct Waker;
    void Frame(bool inputArrived);
    void CheckSettled();
    void StartScript();
    void Sleep(double seconds);

    AppOptions options_;
    RealClock clock_;
    Scheduler scheduler_{clock_};
    Ui ui_{scheduler_};
    Tweens tweens_{scheduler_};
    Scenes scenes_;
    FocusNotifier focus_;
    std::shared_ptr<Waker> waker_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<ScriptRunner> script_;
    std::optional<std::vector<ScriptCommand>> scriptCommands_;
    std::optional<std::filesystem::path> pendingScreenshot_;
    bool startupShotTaken_ = false;
    int settledFrames_ = 0;
    double firstSceneAt_ = -1;
    bool drawn_ = false;
    uint64_t drawnSignature_ = 0;
    bool running_ = false;
    int exitCode_ = 0;
};

}  // namespace chess::ui

#include "platform/ui/app.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

#include "platform/log/log.h"
#include "platform/ui/picture_signature.h"
#include "platform/ui/sdl/sdl_window.h"

namespace chess::ui {

namespace {
// The first scene counts as settled after this many frames without a running tween, or at
// the latest this many seconds after it was loaded.
constexpr int kSettledFrames = 3;
constexpr double kSettleLimitSeconds = 5;
// The longest sleep while nothing is due. Posted work wakes the loop at once, so this only
// bounds how long a wake-up that went missing could be late.
constexpr double kIdleWakeSeconds = 5;
}  // namespace

// Wakes the main loop that sleeps on the window's event queue, from any thread. Shared with the
// scheduler's wake-up hook, so a thread posting while the app shuts down finds it still there.
// (Headless, the loop sleeps on the scheduler's own wait for posted work.)
struct App::Waker {
    std::atomic<uint32_t> windowEvent{0};  // the window's wake-up event type, 0: none

    void Wake() const {
        if (const uint32_t type = windowEvent.load())
            Window::PushWakeUp(type);
    }
};

App::App(AppOptions options)
    : options_(std::move(options)),
      scenes_(ui_, scheduler_, options_.headless),
      waker_(std::make_shared<Waker>()) {
    scheduler_.SetWakeUp([waker = waker_] { waker->Wake(); });
}

App::~App() {
    // The scene's controllers may use the focus notifier and the window; they go first.
    script_.reset();
    scenes_.Clear();
    waker_->windowEvent = 0;
    window_.reset();
}

bool App::Start() {
    if (options_.script) {
        std::ifstream in(*options_.script);
        if (!in) {
            log::Debug("Script not readable: " + options_.script->string());
            return false;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        scriptCommands_ = ParseScript(text.str(), &error);
        if (!scriptCommands_) {
            log::Debug("Script error: " + error);
            return false;
        }
    }
    if (!options_.headless) {
        Window::Options w;
        w.width = options_.windowWidth;
        w.height = options_.windowHeight;
        w.title = options_.title;
        w.assets = options_.assets;
        window_ = Window::Open(w, ui_, focus_);
        if (!window_)
            return false;
        waker_->windowEvent = window_->WakeUpEventType();
    }
    return true;
}

void App::Quit(int exitCode) {
    exitCode_ = exitCode;
    running_ = false;
}

void App::RequestScreenshot(std::filesystem::path file) {
    if (!window_) {
        log::Debug("Screenshot skipped in batch mode: " + file.string());
        return;
    }
    pendingScreenshot_ = std::move(file);
}

void App::CheckSettled() {
    if (startupShotTaken_ || !options_.screenshot || scenes_.LoadCount() == 0)
        return;
    if (firstSceneAt_ < 0)
        firstSceneAt_ = clock_.Now();
    settledFrames_ = tweens_.RunningCount() == 0 ? settledFrames_ + 1 : 0;
    if (settledFrames_ >= kSettledFrames || clock_.Now() - firstSceneAt_ > kSettleLimitSeconds) {
        startupShotTaken_ = true;
        RequestScreenshot(*options_.screenshot);
        if (!window_)
            StartScript();  // batch mode has no picture to wait for
    }
}

void App::StartScript() {
    if (!scriptCommands_)
        return;
    ScriptRunner::Hooks hooks;
    hooks.screenshot = [this](const std::filesystem::path& file) { RequestScreenshot(file); };
    hooks.quit = [this](int code) { Quit(code); };
    script_ = std::make_unique<ScriptRunner>(ui_, scheduler_, std::move(*scriptCommands_),
                                             std::move(hooks));
    scriptCommands_.reset();
}

void App::Frame(bool inputArrived) {
    scheduler_.RunFrame();
    ui_.CollectGarbage();
    CheckSettled();
    if (!window_)
        return;
    // Routines run often without changing what is shown (the network's service, checks that
    // find nothing): the picture is drawn only when it differs from the one on the screen, or
    // when the window asks (input, exposure, a new size) or a screenshot is due.
    ui_.UpdateLayout();
    const uint64_t signature = PictureSignature(ui_.Root());
    const bool redraw =
        inputArrived || pendingScreenshot_ || !drawn_ || signature != drawnSignature_;
    if (redraw) {
        drawn_ = true;
        drawnSignature_ = signature;
        if (pendingScreenshot_) {
            const std::filesystem::path file = std::move(*pendingScreenshot_);
            pendingScreenshot_.reset();
            window_->Render(&file, tweens_.RunningCount() == 0);
            // The script acts on the settled scene, after its picture was taken.
            if (startupShotTaken_ && !script_)
                StartScript();
        } else {
            window_->Render();
        }
    }
}

int App::Run(std::string_view firstScene) {
    if (!scenes_.LoadNow(firstScene))
        return 1;
    if (!options_.screenshot)
        StartScript();
    running_ = true;
    const double frame = 1.0 / std::max(1.0, options_.framesPerSecond);
    double nextFrameAt = clock_.Now();
    bool inputWaiting = false;
    while (running_) {
        if (window_) {
            if (window_->PumpEvents())
                inputWaiting = true;
            if (window_->CloseRequested())
                break;
        }
        double now = clock_.Now();
        if (now >= nextFrameAt) {
            Frame(inputWaiting);
            inputWaiting = false;
            now = clock_.Now();
            nextFrameAt = std::max(nextFrameAt + frame, now);
            if (!running_)
                break;
        }
        // Sleep until the next frame when something is due by then (a tween, a timer, input,
        // a screenshot); otherwise until the next routine is due. Input and work posted from
        // other threads end the sleep early; the frame they need runs then.
        const std::optional<double> due = scheduler_.SecondsUntilNextDue();
        double wakeAt = nextFrameAt;
        const bool busy = inputWaiting || pendingScreenshot_ ||
                          (options_.screenshot && !startupShotTaken_) ||
                          (due && now + *due <= nextFrameAt);
        if (!busy)
            wakeAt = std::max(nextFrameAt,
                              now + std::min(due.value_or(kIdleWakeSeconds), kIdleWakeSeconds));
        Sleep(wakeAt - now);
    }
    // The scene ends with the loop, while what its caller made for it (backend clients, links,
    // contexts) still stands; those usually die before the App does.
    script_.reset();
    scenes_.Clear();
    return exitCode_;
}

void App::Sleep(double seconds) {
    if (seconds <= 0)
        return;
    if (window_)
        window_->WaitForEvent(seconds);
    else
        scheduler_.WaitForPost(seconds);
}

}  // namespace chess::ui

#pragma once
// The app's window (SDL2): a resizable portrait window that draws the scene graph every frame
// and feeds it input. Mouse buttons and touches are both taps and drags, the wheel scrolls,
// the keyboard types into the text field being edited (through SDL's text input, so
// composed characters work), and focus and minimize changes reach the FocusNotifier.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/ui.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace chess {
class FocusNotifier;
}

namespace chess::ui {

class ImageCache;
class TextRenderer;

class Window {
  public:
    struct Options {
        int width = 540;
        int height = 960;
        std::string title = "Chess";
        std::filesystem::path assets;
    };

    // nullptr, logged "Window not opened: <reason>", when there is no display.
    static std::unique_ptr<Window> Open(const Options& options, Ui& ui, FocusNotifier& focus);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Hands every waiting event to the scene graph; answers whether there were any (wake-ups
    // not counted).
    bool PumpEvents();
    // The event type that only ends a WaitForEvent, and how any thread sends one.
    uint32_t WakeUpEventType() const { return wakeUpEvent_; }
    static void PushWakeUp(uint32_t eventType);
    bool CloseRequested() const { return closeRequested_; }
    // Sleeps until an event arrives or the time is up (no busy waiting).
    void WaitForEvent(double seconds);
    // Draws the scene graph and shows it. With a capture path the frame is also saved as PNG
    // (false, logged "Screenshot failed: <path>", when that fails).
    bool Render(const std::filesystem::path* capture = nullptr);

  private:
    Window(Ui& ui, FocusNotifier& focus);
    void Handle(const SDL_Event& event);
    void UpdateScreenSize();
    Vec2 WindowToWorld(float x, float y) const;
    void DrawNode(Node& node, float parentAlpha);
    bool SaveFrame(const std::filesystem::path& file);

    Ui& ui_;
    FocusNotifier& focus_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<ImageCache> images_;
    std::unique_ptr<TextRenderer> texts_;
    bool closeRequested_ = false;
    uint32_t wakeUpEvent_ = 0;
    float pixelsPerPoint_ = 1;  // high-density displays have more pixels than window points
    long long finger_ = -1;     // the touch that acts as the pointer, or -1
};

}  // namespace chess::ui

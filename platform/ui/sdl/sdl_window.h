#pragma once
// The app's window (SDL2): a resizable portrait window that draws the scene graph when asked
// and feeds it input. Mouse buttons and touches are both taps and drags, the wheel scrolls,
// the keyboard types into the text field being edited (through SDL's text input, so
// composed characters work), and focus and minimize changes reach the FocusNotifier.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/ui.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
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
    // (false, logged "Screenshot failed: <path>", when that fails). Where the renderer keeps
    // its picture between frames (the software one), only the region whose drawing calls
    // changed since the last frame is drawn again: a clock that ticks costs its own few pixels.
    // A capture of a settled picture (no tween running) also reports texts cut off at the side
    // of the screen or of a clipping parent.
    bool Render(const std::filesystem::path* capture = nullptr, bool settled = false);
    // The pixels the last Render drew (the whole window: width and height of the output).
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Box LastDrawnRegion() const { return lastDrawn_; }

  private:
    Window(Ui& ui, FocusNotifier& focus);
    void Handle(const SDL_Event& event);
    void UpdateScreenSize();
    Vec2 WindowToWorld(float x, float y) const;
    // One drawing call of a frame. A frame's calls are kept so that the next frame can find
    // where it differs.
    struct Step {
        enum class Kind : uint8_t { Fill, Copy, Clip };
        Kind kind = Kind::Fill;
        bool scaled = false;  // a picture drawn at another size than its texture's
        uint8_t r = 0, g = 0, b = 0, a = 0;
        SDL_Texture* texture = nullptr;
        size_t source = 0;  // what the texture shows: the text or picture and its size
        float x = 0, y = 0, w = 0, h = 0;  // where it goes; a Clip with w < 0 ends clipping
        bool operator==(const Step&) const = default;
    };
    void Collect(Node& node, float parentAlpha);
    // Whole: everything; empty: nothing changed.
    Box ChangedRegion() const;
    void Draw(const Box& region, bool whole);
    bool SaveFrame(const std::filesystem::path& file);

    Ui& ui_;
    FocusNotifier& focus_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<ImageCache> images_;
    std::unique_ptr<TextRenderer> texts_;
    bool closeRequested_ = false;
    uint32_t wakeUpEvent_ = 0;
    float pixelsPerPoint_ = 1;   // high-density displays have more pixels than window points
    long long finger_ = -1;      // the touch that acts as the pointer, or -1
    std::vector<Step> steps_;    // this frame's drawing calls
    std::vector<Step> shown_;    // those of the picture on the screen
    Box clip_;                   // while collecting: the clip of the children, w < 0: none
    bool keepsPicture_ = false;  // the renderer's picture stays between frames
    bool wholeFrame_ = true;     // the next frame is drawn whole (first, resized, exposed)
    Box lastDrawn_;
    int outputWidth_ = 0;                   // pixels, of the picture being collected
    bool checkCutOff_ = false;              // the picture being collected is a settled screenshot
    std::set<std::string> cutOffReported_;  // texts logged once as cut off at a side
};

}  // namespace chess::ui

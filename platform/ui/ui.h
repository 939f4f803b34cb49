#pragma once
// The scene graph of one window: the root node (the whole screen), the mapping between screen
// pixels and world units, named templates, the string tables labels read, hit testing and the
// routing of taps, drags, the wheel and typed text to the controls. The same object serves the
// SDL window and headless runs; tests drive it directly.
//
// Usage:
//   Ui ui(scheduler);                       // 540 x 960 world units until SetScreenSize
//   Node& panel = ui.Root().AddChild("Panel").Stretch();
//   panel.AddChild("Ok").Place({0.5f, 1}, {0, -40}, {200, 60}).OnClick([] { ... });
//   ui.Tap(ui.Root().Find("Panel/Ok")->WorldRect().Center());

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/node.h"

namespace chess {
class Scheduler;
class StringTables;
}  // namespace chess

namespace chess::ui {

enum class Key { Return, Backspace, Escape, Tab };

class Ui {
  public:
    explicit Ui(Scheduler& scheduler, Vec2 designSize = {540, 960});
    ~Ui();
    Ui(const Ui&) = delete;
    Ui& operator=(const Ui&) = delete;

    Node& Root() { return *root_; }
    Scheduler& GetScheduler() { return scheduler_; }

    // The drawable area in pixels. World units scale so that the design size fits: a portrait
    // window keeps its design width, a wider one its design height.
    void SetScreenSize(Vec2 pixels);
    Vec2 ScreenSize() const { return screen_; }
    Vec2 WorldSize() const { return screen_ * (1 / scale_); }
    float PixelsPerUnit() const { return scale_; }
    Vec2 ScreenToWorld(Vec2 pixels) const { return pixels * (1 / scale_); }
    Vec2 WorldToScreen(Vec2 world) const { return world * scale_; }

    // Labels with a key read these tables; without tables a label shows its key.
    void SetStrings(const StringTables* strings) { strings_ = strings; }
    const StringTables* Strings() const { return strings_; }
    std::string Localize(std::string_view key) const;

    // Measures a label's text in world units, wrapped at wrapWidth (0: no wrapping). The
    // window measures with its fonts; headless runs estimate (0.55 em a character, 1 em for
    // CJK, lines 1.3 em apart), so layouts that follow text still come out the same each time.
    using TextMeasure =
        std::function<Vec2(const std::string& text, const Text& style, float wrapWidth)>;
    void SetTextMeasure(TextMeasure measure) { textMeasure_ = std::move(measure); }
    Vec2 MeasureText(const Node& label, float wrapWidth) const;

    // A template builds a subtree into a fresh node; Instantiate adds that node under a parent.
    void RegisterTemplate(std::string name, std::function<void(Node& root)> build);
    bool HasTemplate(std::string_view name) const;
    // The new node is named after the template unless a name is given. An unknown template
    // logs "Unknown template: <name>" and answers an empty node.
    Node& Instantiate(std::string_view templateName, Node& parent, std::string nodeName = {});

    // Computes every rectangle (and the controls' visuals) from the node data.
    void UpdateLayout();

    // The topmost active node that takes taps at a world point, or nullptr. Later siblings lie
    // over earlier ones and children over their parent; a clipping node hides its children
    // outside its rectangle; a subtree that does not block touches is passed through.
    Node* HitTest(Vec2 world);

    // Input, in world units (the window converts pixels first).
    void PointerDown(Vec2 world);
    void PointerMove(Vec2 world);
    void PointerUp(Vec2 world);
    void Tap(Vec2 world);
    void Wheel(Vec2 world, float notches);  // positive scrolls towards the top
    void TextEntered(std::string_view utf8);
    void KeyPressed(Key key);

    // The text field being edited, if any.
    Node* FocusedInput() const { return focused_; }
    void Focus(Node* textInputNode);
    // Told when editing starts (with the field's rectangle) and ends, so the window can switch
    // the platform's text input on and off.
    void SetTextInputHook(std::function<void(bool editing, Rect world)> hook) {
        textInputHook_ = std::move(hook);
    }

    // Frees destroyed nodes; the app calls it at the end of every frame.
    void CollectGarbage();
    // Keeps a destroyed node until CollectGarbage.
    void Bury(std::unique_ptr<Node> node);

  private:
    struct Pointer {
        bool down = false;
        Vec2 start, last;
        Node* control = nullptr;  // the control pressed, or nullptr
        Node* scroll = nullptr;   // the scroll view under the press, or nullptr
        bool dragging = false;
    };
    void ScrollBy(Node& scrollNode, Vec2 worldDelta);
    void SetSliderFromPointer(Node& sliderNode, Vec2 world);
    void Click(Node& control);
    void EditInput(Node& input, std::string value);
    void ForgetDestroyed();

    Scheduler& scheduler_;
    Vec2 design_;
    Vec2 screen_;
    float scale_ = 1;
    std::unique_ptr<Node> root_;
    const StringTables* strings_ = nullptr;
    std::map<std::string, std::function<void(Node&)>, std::less<>> templates_;
    std::vector<std::unique_ptr<Node>> graveyard_;
    Pointer pointer_;
    Node* focused_ = nullptr;
    std::function<void(bool, Rect)> textInputHook_;
    TextMeasure textMeasure_;
};

}  // namespace chess::ui

#pragma once
// The parts a node may carry: an image, a text label, a layout, and the controls. All are plain
// data; the scene graph (ui.h) lays them out, routes input to them and hands them to the
// renderer.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/geometry.h"

namespace chess::ui {

// An image drawn over the node's rectangle, tinted with the node's colour (each pixel's colour
// is multiplied by it, so pictures meant for tinting are drawn in white and greys). The sprite
// is an image id: a file under the assets folder, ".svg" added when the id has no extension
// ("pieces/knight_background"). An empty sprite fills the rectangle with the colour.
struct Image {
    std::string sprite;
    bool preserveAspect = true;  // fit inside the rectangle, centred, keeping the picture's shape
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// A text label. With a key it shows that entry of the string tables in the selected language
// (and follows a change of language); without one it shows `text` as it is. "{0}", "{1}", ...
// in the shown text are replaced by the arguments.
struct Text {
    std::string text;
    std::string key;
    std::vector<std::string> args;
    float fontSize = 24;            // world units
    HAlign align = HAlign::Center;  // Left is where lines start: the right for Arabic
    VAlign valign = VAlign::Middle;
    bool wrap = false;  // break into lines at the rectangle's width
    bool bold = false;
};

// A vertical or horizontal layout container: it places its active children one after the other
// inside its rectangle less the padding, `spacing` apart. When it controls a child size along an
// axis it sets the child's size (its preferred size, grown by its share of the free space when
// it expands); otherwise the child keeps its own size. Forced expansion shares the free space of
// the main axis among all children, and on the cross axis stretches them to the full width
// (height). With `fitContent` the container's own main-axis size follows its children.
struct Layout {
    enum class Axis { Vertical, Horizontal };
    Axis axis = Axis::Vertical;
    Padding padding;
    float spacing = 0;
    bool controlChildWidth = true;
    bool controlChildHeight = true;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    HAlign childAlignX = HAlign::Left;
    VAlign childAlignY = VAlign::Top;
    bool fitContent = false;
};

// How a child takes part in its parent's layout. Preferred sizes of zero or less mean "the
// node's own size"; flexible weights share the free space.
struct LayoutElement {
    bool ignoreLayout = false;  // placed by its own rectangle, as if the parent had no layout
    float preferredWidth = -1;
    float preferredHeight = -1;
    float flexibleWidth = 0;
    float flexibleHeight = 0;
    // The size follows the label's text: its width, or for wrapped text the height of the
    // lines at the width it is given (a paragraph of a description).
    bool fitText = false;
};

// Calls every listener in the order they were added; a listener added later (a tutorial's
// advance) runs after the control's own action. Add answers an id that Remove takes.
template <typename... Args>
struct Listeners {
    std::vector<std::pair<size_t, std::function<void(Args...)>>> list;
    size_t nextId = 1;

    size_t Add(std::function<void(Args...)> f) {
        list.emplace_back(nextId, std::move(f));
        return nextId++;
    }
    void Remove(size_t id) {
        std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
    }
    void Clear() { list.clear(); }
    size_t Count() const { return list.size(); }
    void operator()(Args... args) const {
        const auto copy = list;  // a listener may add, remove or clear listeners
        for (const auto& entry : copy)
            entry.second(args...);
    }
};

// A control pressed by a tap (down and up on it).
struct Button {
    Listeners<> onClick;
};

// An on/off control; the child named `checkmark` is shown while it is on.
struct Toggle {
    bool isOn = false;
    std::string checkmark = "Checkmark";
    Listeners<bool> onValueChanged;
};

// A horizontal slider: a tap or a drag sets the value from the pointer's place. The child named
// `fill` is stretched from the left edge to the value, the child named `handle` sits on it.
struct Slider {
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    bool wholeNumbers = false;
    std::string fill = "Fill";
    std::string handle = "Handle";
    Listeners<float> onValueChanged;
};

// A single-line text field, edited with the platform's text input once tapped. The child named
// `label` shows the text (bullets in password mode, a caret while editing) or, when empty, the
// placeholder in the placeholder colour.
struct TextInput {
    std::string value;
    std::string placeholder;     // shown as it is
    std::string placeholderKey;  // or a string-table entry, following the language
    bool password = false;
    size_t maxLength = 0;  // in characters; 0 for no limit
    std::string label = "Label";
    Color textColor = Color::Black();
    Color placeholderColor = {0.5f, 0.5f, 0.5f, 1};
    Listeners<const std::string&> onValueChanged;
    Listeners<const std::string&> onEndEdit;
};

// A scrolling viewport: the child named `content` moves inside the node's rectangle, which clips
// it. The normalized position is 0 at the left/bottom and 1 at the right/top of the content's
// travel; code may set values outside 0..1 (an overshoot), dragging and the wheel keep it inside.
struct ScrollView {
    bool horizontal = false;
    bool vertical = true;
    Vec2 normalizedPosition{0, 1};
    std::string content = "Content";
    float wheelStep = 60;  // world units per wheel notch
    Listeners<Vec2> onValueChanged;
};

}  // namespace chess::ui

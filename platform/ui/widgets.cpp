/*
 * Builds the controls' subtrees from shared pieces: the label and panel builders also serve the
 * button, slider and text field. Each builder adds its nodes under the given parent, switches on
 * the parts that make it a control and returns the outermost node. Font and child sizes are worked
 * out once from the size passed in, so a later change of size does not update them.
 */
#include "platform/ui/widgets.h"

#include "platform/ui/ui.h"

namespace chess::ui {

Node& AddLabel(Node& parent, std::string name, std::string text, Vec2 size, float fontSize,
               bool plain) {
    Node& label = parent.AddChild(std::move(name));
    label.size = size;
    label.color = Color::Black();
    // Nothing here creates the text part itself, so one of these calls has to come before fontSize
    // is written through label.text.
    if (plain)
        label.SetText(std::move(text));
    else
        label.SetKey(std::move(text));
    label.text->fontSize = fontSize;
    return label;
}

Node& AddPanel(Node& parent, std::string name, Vec2 size, Color color) {
    Node& panel = parent.AddChild(std::move(name));
    panel.size = size;
    panel.SetImage("", color);
    return panel;
}

Node& AddButton(Node& parent, std::string name, std::string labelKey, Vec2 size, Color color,
                bool plainLabel) {
    Node& button = AddPanel(parent, std::move(name), size, color);
    button.button.emplace();
    Node& label = AddLabel(button, "Label", std::move(labelKey), size, size.y * 0.45f, plainLabel);
    label.Stretch();
    label.color = Color::White();
    return button;
}

Node& AddToggle(Node& parent, std::string name, std::string labelKey, Vec2 size, bool isOn,
                bool plainLabel) {
    Node& toggle = parent.AddChild(std::move(name));
    toggle.size = size;
    toggle.toggle.emplace();
    toggle.toggle->isOn = isOn;
    toggle.hitTarget = true;
    // The box is a square as high as the control. At 200 x 40 the box is 40, the mark 24 with an
    // inset of 8, and the label starts at 50 and is 150 wide. size.x must exceed size.y + 10 to
    // leave the label any width.
    const float box = size.y;
    Node& background = AddPanel(toggle, "Background", {box, box}, Color::Hex(0xdddddd));
    background.Place({0, 0.5f}, {0, 0}, {box, box});
    Node& mark = AddPanel(toggle, "Checkmark", {box * 0.6f, box * 0.6f}, Color::Hex(0x2e8b57));
    mark.Place({0, 0.5f}, {box * 0.2f, 0}, {box * 0.6f, box * 0.6f});
    mark.hitTarget = false;
    Node& label = AddLabel(toggle, "Label", std::move(labelKey), {size.x - box - 10, size.y},
                           size.y * 0.6f, plainLabel);
    label.Place({0, 0.5f}, {box + 10, 0}, {size.x - box - 10, size.y});
    label.text->align = HAlign::Left;
    return toggle;
}

Node& AddSlider(Node& parent, std::string name, Vec2 size, float minValue, float maxValue,
                float value) {
    Node& slider = AddPanel(parent, std::move(name), size, Color::Hex(0xcccccc));
    slider.slider.emplace();
    slider.slider->minValue = minValue;
    slider.slider->maxValue = maxValue;
    slider.slider->value = value;
    Node& fill = AddPanel(slider, "Fill", {0, 0}, palette::kAccent);
    fill.pivot = {0, 0.5f};
    fill.size = {0, 0};
    // Fill and handle take no hits, so a press on either falls through to the slider node.
    fill.hitTarget = false;
    Node& handle = AddPanel(slider, "Handle", {size.y * 1.4f, size.y * 1.4f}, Color::Hex(0x20416a));
    handle.hitTarget = false;
    return slider;
}

Node& AddTextInput(Node& parent, std::string name, Vec2 size, std::string placeholderKey,
                   bool password) {
    Node& field = AddPanel(parent, std::move(name), size, Color::White());
    field.textInput.emplace();
    field.textInput->password = password;
    field.textInput->placeholderKey = std::move(placeholderKey);
    // Plain, so the empty string is set as text and not as a key; the placeholder's key stays in
    // textInput.
    Node& label = AddLabel(field, "Label", "", size, size.y * 0.5f, true);
    label.Stretch({10, 10, 0, 0});
    label.text->align = HAlign::Left;
    return field;
}

Node& AddScrollView(Node& parent, std::string name, Vec2 size, float spacing) {
    Node& view = parent.AddChild(std::move(name));
    view.size = size;
    view.clipChildren = true;
    view.hitTarget = true;
    view.scrollView.emplace();
    Node& content = view.AddChild("Content");
    // Anchors and pivot sit on the top edge, so the content spans the view's width and grows
    // downwards as rows are added. The height comes from fitContent; the axis is left at Layout's
    // default.
    content.anchorMin = {0, 0};
    content.anchorMax = {1, 0};
    content.pivot = {0.5f, 0};
    content.size = {0, 0};
    content.layout.emplace();
    content.layout->spacing = spacing;
    content.layout->childForceExpandHeight = false;
    content.layout->controlChildHeight = true;
    content.layout->fitContent = true;
    return view;
}

Node& AddLayout(Node& parent, std::string name, Layout::Axis axis, Vec2 size, float spacing,
                Padding padding) {
    Node& node = parent.AddChild(std::move(name));
    node.size = size;
    node.layout.emplace();
    node.layout->axis = axis;
    node.layout->spacing = spacing;
    node.layout->padding = padding;
    return node;
}

}  // namespace chess::ui

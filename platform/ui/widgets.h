#pragma once
// Ready-made subtrees for the common controls, with the child names the controls look for. Each
// answers the control's node; sizes and colours are starting points a screen may change.
//
// Usage:
//   Node& ok = AddButton(panel, "Ok", "Button_Ok", {200, 60});      // label with a string key
//   ok.OnClick([&] { Close(); });
//   Node& list = AddScrollView(panel, "List", {500, 600});
//   Node& content = *list.Find("Content");   // a fitted vertical layout: add the rows here

#include <string>

#include "platform/ui/node.h"
#include "platform/ui/palette.h"

namespace chess::ui {

// A text label of `size`; the text is a string key unless `plain` is set.
Node& AddLabel(Node& parent, std::string name, std::string text, Vec2 size, float fontSize = 24,
               bool plain = false);
// A coloured panel (an image with no sprite) that takes taps.
Node& AddPanel(Node& parent, std::string name, Vec2 size, Color color);
// A button: a panel with a centred label ("Label").
Node& AddButton(Node& parent, std::string name, std::string labelKey, Vec2 size,
                Color color = palette::kAccent, bool plainLabel = false);
// A toggle: a box with its "Checkmark" and a "Label" beside it.
Node& AddToggle(Node& parent, std::string name, std::string labelKey, Vec2 size, bool isOn,
                bool plainLabel = false);
// A horizontal slider: a track with a "Fill" and a "Handle".
Node& AddSlider(Node& parent, std::string name, Vec2 size, float minValue, float maxValue,
                float value);
// A single-line text field with its "Label".
Node& AddTextInput(Node& parent, std::string name, Vec2 size, std::string placeholderKey,
                   bool password = false);
// A vertical scroll view whose "Content" is a vertical layout that fits its rows.
Node& AddScrollView(Node& parent, std::string name, Vec2 size, float spacing = 0);
// A layout container of `size` (children placed along the axis).
Node& AddLayout(Node& parent, std::string name, Layout::Axis axis, Vec2 size, float spacing = 0,
                Padding padding = {});

}  // namespace chess::ui

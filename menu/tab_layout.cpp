/*
 * Builds the column, text lines and title shared by the main tabs, each function returning the new
 * node for the caller to adjust.
 */
#include "menu/tab_layout.h"

#include "menu/menu_style.h"
#include "platform/ui/widgets.h"

namespace chess {

ui::Node& AddTabColumn(ui::Node& area) {
    ui::Node& column = ui::AddLayout(area, "Column", ui::Layout::Axis::Vertical,
                                     {kTabContentWidth, 0}, 8, {0, 0, 12, 12});
    // Both anchors at x 0.5 centre the column; y from 0 to 1 stretches it with the area.
    column.anchorMin = {0.5f, 0};
    column.anchorMax = {0.5f, 1};
    column.pivot = {0.5f, 0.5f};
    // A child that should take spare height asks through flexibleHeight, as the squad's collection
    // does.
    column.layout->childForceExpandHeight = false;
    return column;
}

ui::Node& AddTabLine(ui::Node& parent, const char* name, const char* key, float height,
                     float fontSize) {
    ui::Node& line = ui::AddLabel(parent, name, key, {kTabContentWidth, height}, fontSize);
    line.color = menu_style::textColor;
    line.text->align = ui::HAlign::Left;
    return line;
}

ui::Node& AddTabTitle(ui::Node& parent, const char* key) {
    ui::Node& title = AddTabLine(parent, "Title", key, kTabTitleHeight, 32);
    title.text->bold = true;
    return title;
}

}  // namespace chess

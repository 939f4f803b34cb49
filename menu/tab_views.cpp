/*
 * Shows the player's squad, stock and rating in the squad tab. The constructor builds the fixed
 * nodes and keeps pointers to them; Refresh then writes the numbers from the shared GameData into
 * the labels and rebuilds the list of owned kinds. Labels have no numbers until the first Refresh,
 * and later changes show only after another one. The data is held by reference, so it must outlive
 * the view.
 */
#include "menu/tab_views.h"

#include <string>

#include "menu/menu_style.h"
#include "menu/tab_layout.h"
#include "platform/ui/widgets.h"

namespace chess {

namespace {

using namespace menu_style;

constexpr float kRowHeight = 44;

// Replaces only the arguments; the label keeps its string key.
void SetArgs(ui::Node& label, std::vector<std::string> args) {
    label.text->args = std::move(args);
}

// The King and the editable kinds; the pawns are not counted.
int SquadPieceCount(const PiecesAmount& squad) {
    int count = 0;
    // One King, eight Pawns and two Rooks count as 3.
    for (const auto& [type, amount] : squad.pieceTypeAmount)
        count += type == PieceType::Pawn ? 0 : amount;
    return count;
}

// The eight pawns count as this much power together; the King adds nothing.
constexpr int kPawnRowPower = 80;

// The power a squad is shown and checked with: the editable kinds' count times value, and the
// pawn row's fixed share.
int SquadPowerOf(const PiecesAmount& squad, const AllPieceTypeParameters& parameters) {
    int power = kPawnRowPower;
    for (const auto& [type, amount] : squad.pieceTypeAmount) {
        if (type == PieceType::King || type == PieceType::Pawn)
            continue;
        // A kind missing from the parameters table adds nothing. With two Rooks of value 50 the
        // result is 80 + 2 * 50 = 180.
        if (const PieceTypeParameters* p = parameters.piecesParameters.get(type))
            power += p->value * amount;
    }
    return power;
}

}  // namespace

SquadView::SquadView(ui::Node& area, const GameData& data) : data_(data) {
    ui::Node& column = AddTabColumn(area);
    AddTabTitle(column, "Menu_SquadTitle");
    rating_ = &AddTabLine(column, "Rating", "Menu_Rating");
    dust_ = &AddTabLine(column, "Dust", "Menu_Dust");
    // The height holds the two lines and the padding of 8 above and below: 2 * 34 + 16 = 84.
    squadParameters_ =
        &ui::AddLayout(column, "SquadParameters", ui::Layout::Axis::Vertical,
                       {kTabContentWidth, 2 * kTabLineHeight + 16}, 0, {10, 10, 8, 8});
    squadParameters_->SetImage("", blockColor);
    squadParameters_->hitTarget = false;
    squadCount_ = &AddTabLine(*squadParameters_, "Count", "Menu_SquadCount");
    squadPower_ = &AddTabLine(*squadParameters_, "Power", "Menu_SquadPower");
    collection_ = &ui::AddScrollView(column, "Collection", {kTabContentWidth, 400}, 4);
    // Lets the list grow beyond its 400 into the column's spare height.
    collection_->layoutElement.flexibleHeight = 1;
    collection_->SetImage("", blockColor);
    play_ = &ui::AddButton(column, "Play", "UI_Play", {kTabContentWidth, 64}, buttonColor);
}

void SquadView::Refresh() {
    SetArgs(*rating_, {std::to_string(data_.userData.rate)});
    SetArgs(*dust_, {std::to_string(data_.mainData.dustAmount)});
    SetArgs(*squadCount_, {std::to_string(SquadPieceCount(data_.piecesInSquad))});
    SetArgs(*squadPower_,
            {std::to_string(SquadPowerOf(data_.piecesInSquad, data_.allPieceTypeParameters)),
             std::to_string(data_.allPieceTypeParameters.maxSquadPower)});
    // Rows are rebuilt from nothing, so a kind no longer owned disappears; no reference to a row
    // may be kept across a Refresh. The result of Find is used unchecked, so the scroll view must
    // have its "Content" child.
    ui::Node& content = *collection_->Find("Content");
    content.DestroyChildren();
    for (const auto& [type, owned] : data_.piecesInStock.pieceTypeAmount) {
        const PieceTypeParameters* p = data_.allPieceTypeParameters.piecesParameters.get(type);
        // Without parameters there is neither picture nor name to show.
        if (!p || owned <= 0)
            continue;
        // Null when the squad has none of this kind, which is shown as 0.
        const int* inSquad = data_.piecesInSquad.pieceTypeAmount.get(type);
        ui::Node& row = ui::AddLayout(content, "Block_" + std::string(ToName(type)),
                                      ui::Layout::Axis::Horizontal, {kTabContentWidth, kRowHeight},
                                      6, {10, 10, 0, 0});
        ui::Node& picture = row.AddChild("Piece");
        picture.size = {kRowHeight - 6, kRowHeight - 6};
        picture.layoutElement.preferredWidth = kRowHeight - 6;
        picture.SetImage(p->pieceFrame, textColor);
        picture.hitTarget = false;
        ui::Node& name = AddTabLine(row, "Name", p->pieceNameKey.c_str(), kRowHeight, 20);
        // AddTabLine gives the label the full 516 width; the preferred width leaves room in the
        // row for the counts.
        name.layoutElement.preferredWidth = 200;
        ui::Node& counts = AddTabLine(row, "Counts", "Menu_PieceCounts", kRowHeight, 18);
        SetArgs(counts, {std::to_string(inSquad ? *inSquad : 0), std::to_string(owned)});
    }
}

}  // namespace chess

#include "menu/tab_views.h"

#include <string>

#include "menu/menu_style.h"
#include "platform/ui/widgets.h"

namespace chess {

namespace {

using namespace menu_style;

constexpr float kWidth = 516;
constexpr float kRowHeight = 44;
constexpr float kTitleHeight = 56;
constexpr float kLineHeight = 34;

// A column of the tab's contents from the top, full width less the margins.
ui::Node& AddColumn(ui::Node& area) {
    ui::Node& column =
        ui::AddLayout(area, "Column", ui::Layout::Axis::Vertical, {kWidth, 0}, 8, {0, 0, 12, 12});
    column.anchorMin = {0.5f, 0};
    column.anchorMax = {0.5f, 1};
    column.pivot = {0.5f, 0.5f};
    column.layout->childForceExpandHeight = false;
    return column;
}

ui::Node& AddLine(ui::Node& parent, const char* name, const char* key, float height = kLineHeight,
                  float fontSize = 22) {
    ui::Node& line = ui::AddLabel(parent, name, key, {kWidth, height}, fontSize);
    line.color = textColor;
    line.text->align = ui::HAlign::Left;
    return line;
}

ui::Node& AddTitle(ui::Node& parent, const char* key) {
    ui::Node& title = AddLine(parent, "Title", key, kTitleHeight, 32);
    title.text->bold = true;
    return title;
}

void SetArgs(ui::Node& label, std::vector<std::string> args) {
    label.text->args = std::move(args);
}

// The King and the editable kinds; the pawns are not counted.
int SquadPieceCount(const PiecesAmount& squad) {
    int count = 0;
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
        if (const PieceTypeParameters* p = parameters.piecesParameters.get(type))
            power += p->value * amount;
    }
    return power;
}

}  // namespace

SquadView::SquadView(ui::Node& area, const GameData& data) : data_(data) {
    ui::Node& column = AddColumn(area);
    AddTitle(column, "Menu_SquadTitle");
    rating_ = &AddLine(column, "Rating", "Menu_Rating");
    dust_ = &AddLine(column, "Dust", "Menu_Dust");
    squadParameters_ = &ui::AddLayout(column, "SquadParameters", ui::Layout::Axis::Vertical,
                                      {kWidth, 2 * kLineHeight + 16}, 0, {10, 10, 8, 8});
    squadParameters_->SetImage("", blockColor);
    squadParameters_->hitTarget = false;
    squadCount_ = &AddLine(*squadParameters_, "Count", "Menu_SquadCount");
    squadPower_ = &AddLine(*squadParameters_, "Power", "Menu_SquadPower");
    collection_ = &ui::AddScrollView(column, "Collection", {kWidth, 400}, 4);
    collection_->layoutElement.flexibleHeight = 1;
    collection_->SetImage("", blockColor);
    play_ = &ui::AddButton(column, "Play", "Menu_PlayAI", {kWidth, 64}, buttonColor);
}

void SquadView::Refresh() {
    SetArgs(*rating_, {std::to_string(data_.userData.rate)});
    SetArgs(*dust_, {std::to_string(data_.mainData.dustAmount)});
    SetArgs(*squadCount_, {std::to_string(SquadPieceCount(data_.piecesInSquad))});
    SetArgs(*squadPower_,
            {std::to_string(SquadPowerOf(data_.piecesInSquad, data_.allPieceTypeParameters)),
             std::to_string(data_.allPieceTypeParameters.maxSquadPower)});
    ui::Node& content = *collection_->Find("Content");
    content.DestroyChildren();
    for (const auto& [type, owned] : data_.piecesInStock.pieceTypeAmount) {
        const PieceTypeParameters* p = data_.allPieceTypeParameters.piecesParameters.get(type);
        if (!p || owned <= 0)
            continue;
        const int* inSquad = data_.piecesInSquad.pieceTypeAmount.get(type);
        ui::Node& row =
            ui::AddLayout(content, "Block_" + std::string(ToName(type)),
                          ui::Layout::Axis::Horizontal, {kWidth, kRowHeight}, 6, {10, 10, 0, 0});
        ui::Node& picture = row.AddChild("Piece");
        picture.size = {kRowHeight - 6, kRowHeight - 6};
        picture.layoutElement.preferredWidth = kRowHeight - 6;
        picture.SetImage(p->pieceFrame, textColor);
        picture.hitTarget = false;
        ui::Node& name = AddLine(row, "Name", p->pieceNameKey.c_str(), kRowHeight, 20);
        name.layoutElement.preferredWidth = 200;
        ui::Node& counts = AddLine(row, "Counts", "Menu_PieceCounts", kRowHeight, 18);
        SetArgs(counts, {std::to_string(inSquad ? *inSquad : 0), std::to_string(owned)});
    }
}

ProfileView::ProfileView(ui::Node& area, const GameData& data) : data_(data) {
    ui::Node& column = AddColumn(area);
    AddTitle(column, "Menu_ProfileTitle");
    name_ = &AddLine(column, "Name", "", kLineHeight, 26);
    rating_ = &AddLine(column, "Rating", "Menu_Rating");
    wins_ = &AddLine(column, "Wins", "Menu_Wins");
    losses_ = &AddLine(column, "Losses", "Menu_Losses");
    account_ = &AddLine(column, "Account", "Menu_AccountDevice", 2 * kLineHeight, 20);
    account_->text->wrap = true;
    linkMail_ = &ui::AddButton(column, "LinkMail", "Menu_LinkMail", {kWidth, 60}, buttonColor);
    signOut_ = &ui::AddButton(column, "SignOut", "Menu_SignOut", {kWidth, 60}, warningColor);
}

void ProfileView::Refresh() {
    name_->SetText(data_.userData.displayName);
    SetArgs(*rating_, {std::to_string(data_.userData.rate)});
    SetArgs(*wins_, {std::to_string(data_.userData.wins)});
    SetArgs(*losses_, {std::to_string(data_.userData.losses)});
    const bool linked = data_.mainData.isCurrentAccountLinked;
    account_->SetKey(linked ? "Menu_AccountMail" : "Menu_AccountDevice");
    // Signing out of an account without an e-mail login would lose it: only a linked account
    // may sign out, and only an unlinked one is offered the e-mail login.
    linkMail_->SetActive(!linked);
    signOut_->SetActive(linked);
}

}  // namespace chess

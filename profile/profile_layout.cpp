/*
 * Builds the profile tab as a tree of nodes and returns pointers to the ones the ProfileManager
 * works with. BuildProfileScreen registers the friend row's template, fills one column with the
 * player's figures and friends, then adds the options panel and the notification to the same area,
 * beside that column. The Add helpers apply the tab's shared sizes, and the Build functions each
 * add one section and store its nodes in ProfileNodes. Parts shown on demand start inactive.
 * FriendBlockNodesOf finds a row's parts by name, so its paths must match the names given in
 * RegisterFriendBlock.
 */
#include "profile/profile_layout.h"

#include <string>
#include <tuple>

#include "menu/menu_style.h"
#include "menu/tab_layout.h"
#include "platform/l10n/locales.h"
#include "platform/ui/widgets.h"

namespace chess {

namespace {

using namespace menu_style;

// The tab's sizes, in world units.
constexpr float kWidth = kTabContentWidth;
constexpr float kTitleHeight = kTabTitleHeight;
constexpr float kLineHeight = kTabLineHeight;
constexpr float kControlHeight = 52;
constexpr float kSmallButtonWidth = 150;
constexpr float kBlockHeight = 56;
// The action buttons are 6 lower than this row: 50 - 6 = 44.
constexpr float kActionsHeight = 50;
constexpr float kSpacing = 8;
constexpr float kLanguageButtonWidth = 240;
constexpr float kNotificationHeight = 150;
constexpr float kRateWidth = 120;
// The friends list takes what the tab leaves free, at least this much.
constexpr float kListMinHeight = 120;
// A row's label beside one small button.
constexpr float kBesideSmallButton = kWidth - kSmallButtonWidth - kSpacing;

// A block of the column that is as tall as what it holds.
ui::Node& AddBlock(ui::Node& parent, const char* name,
                   ui::Layout::Axis axis = ui::Layout::Axis::Vertical) {
    // The zero height is only a start value: fitContent derives the real one from the children,
    // which keep their own heights because they are not forced to expand.
    ui::Node& block = ui::AddLayout(parent, name, axis, {kWidth, 0}, kSpacing);
    block.layout->childForceExpandHeight = false;
    block.layout->fitContent = true;
    return block;
}

ui::Node& AddRow(ui::Node& parent, const char* name, float height = kControlHeight) {
    ui::Node& row =
        ui::AddLayout(parent, name, ui::Layout::Axis::Horizontal, {kWidth, height}, kSpacing);
    // Without forced expansion the children's preferred widths decide the split, so whoever fills
    // a row sets preferredWidth on its nodes.
    row.layout->childForceExpandWidth = false;
    return row;
}

// Two lines high and wrapped, so a longer translation still has room. The line starts hidden, and
// its key is fixed here, so the manager only switches it on and off.
ui::Node& AddError(ui::Node& parent, const char* name, const char* key) {
    ui::Node& error = AddTabLine(parent, name, key, 2 * kLineHeight, 18);
    error.color = warningColor;
    error.text->wrap = true;
    error.SetActive(false);
    return error;
}

ui::Node& AddWide(ui::Node& parent, const char* name, const char* key,
                  ui::Color color = buttonColor) {
    return ui::AddButton(parent, name, key, {kWidth, kControlHeight}, color);
}

ui::Node& AddSmall(ui::Node& parent, const char* name, const char* key,
                   ui::Color color = buttonColor) {
    ui::Node& button = ui::AddButton(parent, name, key, {kSmallButtonWidth, kControlHeight}, color);
    // Nearly every small button stands in a row from AddRow, which goes by the preferred width, so
    // the width is given here as well as in the size.
    button.layoutElement.preferredWidth = kSmallButtonWidth;
    return button;
}

ui::Node& AddInput(ui::Node& parent, const char* name, const char* placeholderKey) {
    ui::Node& input = ui::AddTextInput(parent, name, {kWidth, kControlHeight}, placeholderKey);
    return input;
}

// A field with its confirm and cancel controls and its error line.
struct FieldBlock {
    // These pointers have no defaults; AddFieldBlock sets all five before it returns the struct.
    ui::Node* block;
    ui::Node* input;
    ui::Node* confirm;
    ui::Node* cancel;
    ui::Node* error;
};

// Builds the hidden block shared by adding a friend, changing the name and entering a referral
// code. A null titleKey leaves the title out, as for adding a friend, which stands under the
// friends heading. The inner node names are the same in each block; only the block's own name
// tells them apart.
FieldBlock AddFieldBlock(ui::Node& parent, const char* name, const char* titleKey,
                         const char* placeholderKey, const char* confirmKey, const char* errorKey) {
    FieldBlock f;
    f.block = &AddBlock(parent, name);
    f.block->SetImage("", blockColor);
    f.block->layout->padding = {10, 10, 10, 10};
    f.block->SetActive(false);
    if (titleKey)
        AddTabLine(*f.block, "Title", titleKey);
    f.input = &AddInput(*f.block, "Input", placeholderKey);
    ui::Node& row = AddRow(*f.block, "Controls");
    f.confirm = &AddSmall(row, "Confirm", confirmKey, goodColor);
    f.cancel = &AddSmall(row, "Cancel", "Profile_Cancel", mainIconColor);
    f.error = &AddError(*f.block, "Error", errorKey);
    return f;
}

// The names given to the nodes here are the ones FriendBlockNodesOf searches for, so a renamed
// node has to change in both places.
void RegisterFriendBlock(ui::Ui& ui) {
    ui.RegisterTemplate(kFriendBlockTemplate, [](ui::Node& block) {
        block.size = {kWidth, 0};
        block.layout.emplace();
        block.layout->childForceExpandHeight = false;
        // The block's height follows its content: the row alone at first, the row and the actions
        // once a tap has shown them.
        block.layout->fitContent = true;
        block.SetImage("", blockColor);
        // The block's background takes no taps itself; the row inside it does, through the button
        // it gets below.
        block.hitTarget = false;
        ui::Node& row = AddRow(block, "Row", kBlockHeight);
        row.layout->padding = {12, 12, 0, 0};
        row.SetImage("", blockColor);
        row.button.emplace();
        ui::Node& name = AddTabLine(row, "FriendName", "", kBlockHeight, 22);
        name.text->bold = true;
        // The padding of 12 + 12, the rate's 120 and the gap of 8 take 152, and the name gets the
        // rest, so the two labels fill the row exactly.
        name.layoutElement.preferredWidth = kWidth - 24 - kRateWidth - kSpacing;
        ui::Node& rate = AddTabLine(row, "FriendRate", "", kBlockHeight, 20);
        rate.text->align = ui::HAlign::Right;
        rate.layoutElement.preferredWidth = kRateWidth;
        ui::Node& actions = AddRow(block, "ExtraFunctional", kActionsHeight);
        actions.layout->padding = {12, 12, 0, 0};
        // Starts folded; FriendBlock flips this flag at each tap on the row.
        actions.SetActive(false);
        ui::Node& invite = ui::AddButton(actions, "Invite", "Profile_Invite",
                                         {2 * kSmallButtonWidth, kActionsHeight - 6}, goodColor);
        // Invite is twice as wide as remove, 300 against 150.
        invite.layoutElement.preferredWidth = 2 * kSmallButtonWidth;
        ui::Node& remove = ui::AddButton(actions, "Remove", "Profile_Remove",
                                         {kSmallButtonWidth, kActionsHeight - 6}, warningColor);
        remove.layoutElement.preferredWidth = kSmallButtonWidth;
    });
}

void BuildFriends(ProfileNodes& n, ui::Node& column) {
    ui::Node& head = AddRow(column, "FriendsHead");
    ui::Node& title = AddTabLine(head, "Title", "Profile_Friends", kControlHeight, 26);
    title.text->bold = true;
    // The button's 150 and the gap of 8 are left free, so the title and the button together span
    // the full width.
    title.layoutElement.preferredWidth = kBesideSmallButton;
    n.addFriendButton = &AddSmall(head, "AddFriend", "Profile_AddFriend");
    const FieldBlock add =
        AddFieldBlock(column, "AddFriendsBlock", nullptr, "Profile_FriendNamePlaceholder",
                      "Profile_Add", "Profile_FriendNameError");
    n.addFriendsBlock = add.block;
    n.friendDisplayName = add.input;
    n.addFriendConfirm = add.confirm;
    n.addFriendCancel = add.cancel;
    n.friendNameErrorMessage = add.error;
    // The list starts at its minimum height, and flexibleHeight lets it grow into what the rest of
    // the column leaves.
    n.friendsList = &ui::AddScrollView(column, "FriendsList", {kWidth, kListMinHeight}, 6);
    n.friendsList->layoutElement.flexibleHeight = 1;
    // The friend rows are instantiated under this child, not under the scroll view itself.
    n.friendsListContent = n.friendsList->Find("Content");
    n.optionsButton = &AddWide(column, "Options", "Profile_Options");
}

void BuildOptionButtons(ProfileNodes& n, ui::Node& column) {
    // All option buttons share one block, so the manager can hide them with a single call while a
    // field block or the log-out warning takes their place.
    ui::Node& buttons = AddBlock(column, "OptionButtons");
    n.optionButtons = &buttons;
    n.changeNameButton = &AddWide(buttons, "ChangeName", "Profile_ChangeName");
    n.affiliateCodeButton = &AddWide(buttons, "AffiliateCode", "Profile_ReferralCode");
    n.languageButton = &AddWide(buttons, "Language", "Profile_Language");
    // Each tuple holds the address of a ProfileNodes member, so the loop can store the new toggle
    // in the right field. The values set here are provisional: ProfileInit puts in the saved ones.
    for (auto [node, name, key] :
         {std::tuple{&n.isShowPossibleMoves, "ShowPossibleMoves", "Profile_ShowPossibleMoves"},
          std::tuple{&n.isShowKingThreat, "ShowKingThreat", "Profile_ShowKingThreat"},
          std::tuple{&n.isInviteToFightAvailable, "InviteToFight", "Profile_AllowInvites"}}) {
        *node = &ui::AddToggle(buttons, name, key, {kWidth, 40}, true);
        (*node)->Find("Label")->color = textColor;
    }
    ui::Node& sound = AddRow(buttons, "Sound", 40);
    ui::Node& soundLabel = AddTabLine(sound, "Label", "Profile_SoundVolume", 40);
    soundLabel.layoutElement.preferredWidth = 200;
    // The label's 200, the gap of 8 and the slider's kWidth - 220 add up to kWidth - 12, so the
    // row keeps 12 units spare.
    n.soundSlider = &ui::AddSlider(sound, "SoundSlider", {kWidth - 220, 16}, 0, 1, 1);
    n.soundSlider->layoutElement.preferredWidth = kWidth - 220;
    n.soundSlider->layoutElement.preferredHeight = 16;
    // The key is a starting text; ShowAccountState changes it to match whether the account is
    // linked.
    n.accountState = &AddTabLine(buttons, "Account", "Menu_AccountDevice", 2 * kLineHeight, 18);
    n.accountState->text->wrap = true;
    n.createAccountButton = &AddWide(buttons, "CreateAccount", "Menu_LinkMail", goodColor);
    n.communityButton = &AddWide(buttons, "Community", "Profile_Community");
    n.logOutButton = &AddWide(buttons, "LogOut", "Menu_SignOut", warningColor);
}

void BuildLogOutAlarm(ProfileNodes& n, ui::Node& column) {
    ui::Node& alarm = AddBlock(column, "LogOutAlarm");
    alarm.SetImage("", blockColor);
    alarm.layout->padding = {10, 10, 10, 10};
    // The warning sits in the same column as the option buttons and takes turns with them: the
    // manager shows one and hides the other.
    alarm.SetActive(false);
    ui::Node& text = AddTabLine(alarm, "Text", "Profile_LogOutWarning", 4 * kLineHeight, 20);
    text.text->wrap = true;
    text.color = warningColor;
    n.logOutAlarm = &alarm;
    n.logOutAlarmLink = &AddWide(alarm, "LinkAccount", "Menu_LinkMail", goodColor);
    n.logOutAlarmAnyway = &AddWide(alarm, "LogOutAnyway", "Profile_LogOutAnyway", warningColor);
    n.logOutAlarmCancel = &AddWide(alarm, "Cancel", "Profile_Cancel", mainIconColor);
}

void BuildLanguageArea(ProfileNodes& n, ui::Node& options) {
    // The area is a child of the options panel, not of its column, so it stretches over all the
    // options. Its size of zero is replaced by Stretch.
    ui::Node& area = ui::AddPanel(options, "LanguageArea", {0, 0}, mainBackgroundColor);
    area.Stretch();
    area.SetActive(false);
    n.languageArea = &area;
    ui::Node& column = AddTabColumn(area);
    AddTabTitle(column, "Profile_Language");
    ui::Node* row = nullptr;
    for (size_t i = 0; i < kLocales.size(); ++i) {
        // Two buttons share a row. Index 4 opens Row2 and index 5 joins it; an odd number of
        // locales leaves one button in the last row. Index 0 is even, so row is set before its
        // first use.
        if (i % 2 == 0)
            row = &AddRow(column, ("Row" + std::to_string(i / 2)).c_str());
        const LocaleInfo& locale = kLocales[i];
        ui::Node& button = ui::AddButton(*row, "Language_" + std::string(locale.code),
                                         std::string(locale.nativeName),
                                         {kLanguageButtonWidth, kControlHeight}, buttonColor, true);
        button.layoutElement.preferredWidth = kLanguageButtonWidth;
        // The position in this list must equal the position in kLocales: ProfileManager::Wire
        // takes each button's language code by that index.
        n.languageButtons.push_back(&button);
    }
}

void BuildOptions(ProfileNodes& n, ui::Node& area) {
    ui::Node& options = ui::AddPanel(area, "OptionsArea", {0, 0}, mainBackgroundColor);
    options.Stretch();
    // The panel hides everything inside it while inactive, whatever the state of the blocks below;
    // the manager resets those blocks at each opening.
    options.SetActive(false);
    n.optionsArea = &options;
    ui::Node& column = AddTabColumn(options);
    ui::Node& head = AddRow(column, "Head", kTitleHeight);
    ui::Node& title = AddTabLine(head, "Title", "Profile_Options", kTitleHeight, 32);
    title.text->bold = true;
    title.layoutElement.preferredWidth = kBesideSmallButton;
    n.optionsClose = &AddSmall(head, "Close", "Profile_Close", mainIconColor);
    BuildOptionButtons(n, column);
    const FieldBlock name =
        AddFieldBlock(column, "ChangeNameBlock", "Profile_ChangeName", "Profile_NewNamePlaceholder",
                      "Profile_Save", "Profile_NameError");
    n.changeNameBlock = name.block;
    n.inputNewName = name.input;
    n.changeNameConfirm = name.confirm;
    n.changeNameCancel = name.cancel;
    n.nameErrorMessage = name.error;
    const FieldBlock code =
        AddFieldBlock(column, "AffiliateCodeBlock", "Profile_ReferralCode",
                      "Profile_ReferralPlaceholder", "Profile_Confirm", "Profile_ReferralError");
    n.affiliateCodeBlock = code.block;
    n.inputAffiliateCode = code.input;
    n.affiliateCodeConfirm = code.confirm;
    n.affiliateCodeCancel = code.cancel;
    n.affiliateCodeErrorMessage = code.error;
    BuildLogOutAlarm(n, column);
    // The language area goes into the panel after the column that it covers.
    BuildLanguageArea(n, options);
}

void BuildNotification(ProfileNodes& n, ui::Node& area) {
    ui::Node& panel =
        ui::AddPanel(area, "FightFriendNotification", {kWidth, kNotificationHeight}, blockColor);
    panel.Place({0.5f, 1}, {0, -12}, {kWidth, kNotificationHeight});
    panel.SetActive(false);
    n.fightFriendNotification = &panel;
    n.fightFriendText = &ui::AddLabel(panel, "Text", "Profile_InviteSent",
                                      {kWidth - 24, kNotificationHeight - kControlHeight - 24}, 20);
    // The text's height is 150 - 52 - 24 = 74. With the button's 52 that leaves 24, which is a gap
    // of 8 above the text, between the two and below the button. Changing one of the heights or
    // offsets shifts this balance.
    n.fightFriendText->Place({0.5f, 0}, {0, 8},
                             {kWidth - 24, kNotificationHeight - kControlHeight - 24});
    n.fightFriendText->text->wrap = true;
    n.fightFriendText->color = textColor;
    n.fightFriendClose = &ui::AddButton(panel, "Close", "Profile_Close",
                                        {kSmallButtonWidth, kControlHeight}, mainIconColor);
    n.fightFriendClose->Place({0.5f, 1}, {0, -8}, {kSmallButtonWidth, kControlHeight});
}

}  // namespace

// The template is registered before the nodes are handed out, so the caller can make friend rows
// at once. The returned struct holds plain pointers into the tree under area and is of use only
// while those nodes exist.
ProfileNodes BuildProfileScreen(ui::Ui& ui, ui::Node& area) {
    RegisterFriendBlock(ui);
    ProfileNodes n;
    ui::Node& column = AddTabColumn(area);
    AddTabTitle(column, "Menu_ProfileTitle");
    // The label has no key because it shows the player's own name, which ShowPlayer puts in.
    n.playerName = &ui::AddLabel(column, "PlayerName", "", {kWidth, kLineHeight}, 26, true);
    n.playerName->color = textColor;
    n.playerName->text->align = ui::HAlign::Left;
    n.rateAmount = &AddTabLine(column, "RateAmount", "Menu_Rating");
    ui::Node& record = AddRow(column, "Record", kLineHeight);
    n.winsAmount = &AddTabLine(record, "Wins", "Menu_Wins");
    n.lossesAmount = &AddTabLine(record, "Losses", "Menu_Losses");
    // Half of the width less the gap: the two halves and the 8 between them give kWidth again.
    for (ui::Node* half : {n.winsAmount, n.lossesAmount})
        half->layoutElement.preferredWidth = (kWidth - kSpacing) / 2;
    BuildFriends(n, column);
    BuildOptions(n, area);
    BuildNotification(n, area);
    return n;
}

// Looks the parts up by path from the block's root. Row and ExtraFunctional are direct children,
// and the labels and buttons lie one level deeper.
FriendBlockNodes FriendBlockNodesOf(ui::Node& block) {
    FriendBlockNodes n;
    n.block = &block;
    n.row = block.Find("Row");
    n.friendName = block.Find("Row/FriendName");
    n.friendRate = block.Find("Row/FriendRate");
    n.extraFunctional = block.Find("ExtraFunctional");
    n.removeButton = block.Find("ExtraFunctional/Remove");
    n.inviteButton = block.Find("ExtraFunctional/Invite");
    return n;
}

}  // namespace chess

/*
 * Builds one scene as a single column: a title, a grid of piece pairs, a table of piece names by
 * language, and a few live controls. BuildGallery sets up the column and calls the three section
 * builders in the order they appear on the screen, then starts the fade. The pieces and names are
 * laid out once from the game data and string tables; only the controls change afterwards, through
 * handlers that hold references to their nodes, to state owned by the scene and to the caller's
 * context.
 */
#include "app/chess-app/gallery.h"

#include <string>

#include "data/enums.h"
#include "platform/ui/widgets.h"

namespace chess {

namespace {

using ui::Color;
using ui::Layout;
using ui::Node;
using ui::Vec2;

// The two names shown in every language.
constexpr PieceType kNamedPieces[] = {PieceType::Dragon, PieceType::Knight};

const Color kBackground = Color::Hex(0xf2efe8);
const Color kInk = Color::Hex(0x222222);
// Side tints of a piece's two images: background, then frame.
const Color kWhiteBackground = Color::Hex(0xf4ead2);
const Color kWhiteFrame = Color::Hex(0xffffff);
const Color kBlackBackground = Color::Hex(0x3b3f4a);
const Color kBlackFrame = Color::Hex(0x9aa3b5);

constexpr float kPieceSize = 46;
// Five cells of 104 fill the row width of 520 exactly; change the cell width in BuildPieces
// together with this number.
constexpr int kPairsPerRow = 5;

// A piece as the board builds it: the root, its background image, and the frame inside that.
Node& AddPiece(Node& parent, const PieceTypeParameters& p, bool white) {
    // The frame hangs under the background, not under the piece, and both are stretched, so
    // setting the size of the root is enough to size a whole piece.
    Node& piece = parent.AddChild(white ? "White" : "Black");
    piece.size = {kPieceSize, kPieceSize};
    Node& background = piece.AddChild("Background").Stretch();
    background.SetImage(p.pieceBackground, white ? kWhiteBackground : kBlackBackground);
    Node& frame = background.AddChild("Frame").Stretch();
    frame.SetImage(p.pieceFrame, white ? kWhiteFrame : kBlackFrame);
    return piece;
}

void BuildPieces(Node& parent, const GameData& data, const StringTables& strings) {
    Node& grid = ui::AddLayout(parent, "Pieces", Layout::Axis::Vertical, {520, 0}, 2);
    grid.layout->fitContent = true;
    grid.layout->childForceExpandHeight = false;
    Node* row = nullptr;
    int index = 0;
    for (const auto& [type, params] : data.allPieceTypeParameters.piecesParameters) {
        if (type == PieceType::Neither)
            continue;
        // index is raised only for kinds that are shown, so a skipped Neither leaves no gap. Rows
        // start at 0, 5, 10 and so on; index 7, for example, lands third in Row1. As 0 also starts
        // a row, row is set before its first use.
        if (index % kPairsPerRow == 0) {
            row = &ui::AddLayout(grid, "Row" + std::to_string(index / kPairsPerRow),
                                 Layout::Axis::Horizontal, {520, kPieceSize + 16});
        }
        ++index;
        Node& cell = row->AddChild(std::string(ToName(type)));
        cell.size = {104, kPieceSize + 16};
        // Two pieces of 46 with a gap of 4 make 96, which fits the cell's 104. The cell's height
        // of 62 is the 46 of the pieces plus 16 for the name below them.
        Node& pair = ui::AddLayout(cell, "Pair", Layout::Axis::Horizontal,
                                   {2 * kPieceSize + 4, kPieceSize}, 4);
        pair.Place({0.5f, 0}, {0, 0}, {2 * kPieceSize + 4, kPieceSize});
        // The layout must not control its children's size here, since AddPiece has already set it
        // to 46 by 46.
        pair.layout->controlChildWidth = pair.layout->controlChildHeight = false;
        AddPiece(pair, params, true);
        AddPiece(pair, params, false);
        Node& name =
            ui::AddLabel(cell, "Name", strings.Get(params.pieceNameKey), {104, 16}, 11, true);
        name.Place({0.5f, 1}, {0, 0}, {104, 16});
        name.color = kInk;
    }
}

void BuildLanguages(Node& parent, const GameData& data, const StringTables& strings) {
    Node& list = ui::AddLayout(parent, "Languages", Layout::Axis::Vertical, {520, 0}, 0);
    list.layout->fitContent = true;
    list.layout->childForceExpandHeight = false;
    for (size_t position = 0; position < strings.LocaleCount(); ++position) {
        const LocaleInfo& locale = strings.Locale(position);
        Node& row =
            ui::AddLayout(list, std::string(locale.code), Layout::Axis::Horizontal, {520, 24});
        // The language column of 160 and two name columns of 180 add up to the row's 520; a third
        // entry in kNamedPieces would need narrower columns.
        ui::AddLabel(row, "Language", std::string(locale.nativeName), {160, 24}, 15, true).color =
            kInk;
        for (PieceType type : kNamedPieces) {
            std::string name;
            // A kind without parameters leaves the name empty, but its label is still added, so
            // the columns stay in place.
            if (auto it = data.allPieceTypeParameters.piecesParameters.find(type);
                it != data.allPieceTypeParameters.piecesParameters.end()) {
                // Find looks in the language of this row by its position, without switching the
                // selected language. A null answer means that there is no text for the key there,
                // and Get supplies one instead.
                const std::string* text = strings.Find(position, it->second.pieceNameKey);
                name = text != nullptr ? *text : strings.Get(it->second.pieceNameKey);
            }
            ui::AddLabel(row, std::string(ToName(type)), name, {180, 24}, 15, true).color = kInk;
        }
    }
}

struct ControlsState {
    int taps = 0;
};

void BuildControls(ui::Scene& scene, Node& parent, GalleryContext& context) {
    // The scene owns the counter because the click handler still uses it after this function has
    // returned.
    auto& state = scene.Own(std::make_unique<ControlsState>());
    Node& rows = ui::AddLayout(parent, "Controls", Layout::Axis::Vertical, {520, 0}, 6);
    rows.layout->fitContent = true;
    rows.layout->childForceExpandHeight = false;

    Node& first = ui::AddLayout(rows, "First", Layout::Axis::Horizontal, {520, 40}, 20);
    first.layout->childForceExpandWidth = false;
    Node& button = ui::AddButton(first, "Button", "UI_Play", {150, 40});
    Node& toggle = ui::AddToggle(first, "Toggle", "UI_Sound", {150, 40}, true);
    Node& taps = ui::AddLabel(first, "Taps", "0", {150, 40}, 18, true);
    taps.color = kInk;

    Node& second = ui::AddLayout(rows, "Second", Layout::Axis::Horizontal, {520, 40}, 20);
    second.layout->childForceExpandWidth = false;
    second.layout->childAlignY = ui::VAlign::Middle;
    second.layout->controlChildHeight = false;
    Node& slider = ui::AddSlider(second, "Slider", {200, 12}, 0, 100, 30);
    slider.slider->wholeNumbers = true;
    Node& field = ui::AddTextInput(second, "TextField", {300, 40}, "");
    field.textInput->placeholder = "...";
    field.textInput->maxLength = 24;

    Node& status = ui::AddLabel(rows, "Status", "", {520, 24}, 15, true);
    status.color = kInk;
    // The captured names are themselves references, so the closure refers to the nodes and not to
    // locals of this function. The handlers below keep copies of it, which work for as long as the
    // nodes exist.
    const auto refresh = [&status, &toggle, &slider, &field] {
        status.SetText(std::string(toggle.toggle->isOn ? "on" : "off") + " | " +
                       std::to_string(static_cast<int>(slider.slider->value)) + " | " +
                       field.textInput->value);
    };
    // Called once by hand because no value has changed yet. With the toggle on and the slider at
    // 30 the line begins with "on | 30 | ", followed by the field's text.
    refresh();
    // Taps have their own label and don't touch the status line. The handler keeps a reference to
    // the context, so the context must outlive the scene.
    button.OnClick([&state, &taps, &context] {
        ++state.taps;
        taps.SetText(std::to_string(state.taps));
        context.sound.Play(kSoundButton);
    });
    toggle.toggle->onValueChanged.Add([refresh](bool) { refresh(); });
    slider.slider->onValueChanged.Add([refresh](float) { refresh(); });
    field.textInput->onValueChanged.Add([refresh](const std::string&) { refresh(); });
}

}  // namespace

void BuildGallery(ui::Scene& scene, GalleryContext& context) {
    Node& root = scene.Root();
    root.SetImage("", kBackground);
    Node& column = root.AddChild("Column").Stretch({10, 10, 10, 10});
    // The column is a plain child node, so its layout has to be created before the settings below
    // can be written through it.
    column.layout.emplace();
    column.layout->spacing = 8;
    column.layout->childForceExpandHeight = false;
    column.layout->childAlignX = ui::HAlign::Center;
    Node& title = ui::AddLabel(column, "Title", "Gallery", {520, 30}, 22, true);
    title.color = kInk;
    title.text->bold = true;
    BuildPieces(column, context.data, context.strings);
    BuildLanguages(column, context.data, context.strings);
    BuildControls(scene, column, context);
    // The screen fades in, so a screenshot of the settled scene waits for the tween.
    root.opacity = 0;
    context.tweens.Fade(root, 1, 0.3, ui::Ease::OutQuart);
}

}  // namespace chess

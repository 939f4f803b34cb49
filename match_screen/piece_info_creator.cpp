/*
 * Turns a piece kind's text entries and example boards into nodes inside a scrollable panel. The
 * constructor finds the panel's parts and derives the sizes and colours once from the screen and
 * the style; the building methods only read them. GenerateDescription empties the content, walks
 * the entries and passes each to the paragraph or the board builder, which goes down through label
 * rows and squares to GeneratePlace. A short timer then resets the scroll and calls the callback,
 * so the content is complete before the panel is handed on.
 */
#include "match_screen/piece_info_creator.h"

#include <cmath>
#include <string>

#include "board/pieces/spy.h"
#include "platform/log/log.h"
#include "platform/ui/palette.h"
#include "platform/ui/text_format.h"

namespace chess {

namespace {

constexpr float kParagraphFontSize = 20;
constexpr float kLabelFontSize = 15;
constexpr double kShowDelaySeconds = 0.2;
constexpr float kMarkerDotShare = 0.34f;
constexpr char kMarkerSprite[] = "pieces/background_round";

// A label's height for wrapped text: the layout does not measure text, so the lines are
// estimated from the characters' usual widths (ideographs and Hangul are about square).
float ParagraphHeight(const std::string& text, float width, float fontSize) {
    // Sums character widths and starts a new line at the character that would pass the width. With
    // font size 20 and width 100, a Latin letter takes 11: nine letters reach 99 and the tenth
    // opens line two. It breaks between characters rather than words, so the result is an
    // estimate. Empty text still counts as one line.
    float lineWidth = 0;
    int lines = 1;
    for (char32_t c : ui::DecodeUtf8(text)) {
        const float advance = c >= 0x2E80 ? fontSize : fontSize * 0.55f;
        if (lineWidth + advance > width) {
            ++lines;
            lineWidth = 0;
        }
        lineWidth += advance;
    }
    // The added font size is spare room beyond the lines themselves: at font size 20, one line
    // gives 47 and two give 74.
    return static_cast<float>(lines) * fontSize * 1.35f + fontSize;
}

// Serves the horizontal rows and the vertical board alike. Child control and expansion are off so
// that labels and squares keep the sizes the builders give them; otherwise half-width labels and
// full squares could be stretched out of line.
ui::Layout RowLayout(ui::Layout::Axis axis) {
    ui::Layout layout;
    layout.axis = axis;
    layout.controlChildWidth = layout.controlChildHeight = false;
    layout.childForceExpandWidth = layout.childForceExpandHeight = false;
    layout.fitContent = true;
    return layout;
}

ui::Node& AddCell(ui::Node& parent, std::string name, ui::Vec2 size, std::string text) {
    ui::Node& cell = parent.AddChild(std::move(name));
    cell.size = size;
    // The text part is created before the string and font size are written through it.
    cell.text = ui::Text{};
    cell.text->text = std::move(text);
    cell.text->fontSize = kLabelFontSize;
    cell.color = ui::Color::Hex(0x5a5148);
    return cell;
}

}  // namespace

PieceInfoCreator::PieceInfoCreator(ui::Node& pieceInfoArea, Scheduler& scheduler,
                                   const GameData& gameData, const BoardScreenStyle& style,
                                   ui::Vec2 canvasSize, std::function<void(ui::Node&)> showExtraTab)
    : pieceInfoArea_(pieceInfoArea),
      scheduler_(scheduler),
      gameData_(gameData),
      style_(style),
      showExtraTab_(std::move(showExtraTab)) {
    pieceName_ = pieceInfoArea_.Find("Title");
    descriptionScrollRect_ = pieceInfoArea_.Find("Description");
    descriptionContent_ = pieceInfoArea_.Find("Description/Content");
    // A missing node is only logged here. GenerateDescription does nothing without the content
    // node and skips a missing title.
    if (!pieceName_ || !descriptionScrollRect_ || !descriptionContent_)
        log::Debug("PieceInfoCreator: the panel lacks its title or description");
    contentWidth_ = canvasSize.x * 0.9f;

    // Sizes and colours when the screen starts.
    const float w = canvasSize.x;
    const float h = canvasSize.y;
    // A board is nine places wide: eight squares and a half-width label on both sides. Relatively
    // wider screens get smaller squares, and the later test overrides the earlier. A 1080 x 1920
    // screen has ratio 0.5625, so a place is 1080 / 12 = 90 and the board 810; at 1536 x 2048 the
    // ratio is 0.75 and a place is 1536 / 18, about 85. The height check avoids dividing by zero.
    placeSize_ = w / 12;
    if (h > 0 && w / h > 0.64285713f)
        placeSize_ = w / 15;
    if (h > 0 && w / h > 0.7f)
        placeSize_ = w / 18;
    pieceSize_ = placeSize_ / 1.2f;
    placeWhite_ = ToUiColor(style.placeColors.placeWhite);
    placeBlack_ = ToUiColor(style.placeColors.placeBlack);
    placeTurnColor_ = ToUiColor(style.placeColors.placeTurnColor);
    placeWhiteLastTurn_ = ToUiColor(style.placeColors.LastTurnColor(true));
    placeBlackLastTurn_ = ToUiColor(style.placeColors.LastTurnColor(false));
}

void PieceInfoCreator::GenerateDescription(const PieceTypeParameters& pieceTypeParameters) {
    if (!descriptionContent_)
        return;
    // 1. Built off screen.
    pieceInfoArea_.position.x = 10000;
    pieceInfoArea_.active = true;
    // 2. The title.
    if (pieceName_)
        pieceName_->SetKey(pieceTypeParameters.pieceNameKey);
    // 3. Everything but the fixed first element goes.
    for (size_t i = descriptionContent_->ChildCount(); i-- > 1;)
        descriptionContent_->Child(i).Destroy();
    // 4. Paragraphs and boards in script order.
    const FullPieceInfo& info = pieceTypeParameters.fullPieceInfo;
    // Index of the next example board. Texts "a", "", "b" give a paragraph, board 0 and a
    // paragraph. Example boards beyond the number of empty entries are not shown.
    size_t board = 0;
    for (const std::string& entry : info.pieceText) {
        if (!entry.empty()) {
            AddParagraph(entry);
        } else if (board < info.pieceBoardExamples.size()) {
            AddBoard(info.pieceBoardExamples[board++]);
        } else {
            log::Debug("PieceInfoCreator: more board entries than example boards");
        }
    }
    // 5. Scrolled to the top and slid in a moment later.
    routines_.StopAll();
    // Stopping the group first cancels the timer of an earlier call, so when two kinds are
    // requested within the delay, only the later request hands the panel over.
    routines_.Add(scheduler_.After(kShowDelaySeconds, [this] {
        if (descriptionScrollRect_->scrollView)
            descriptionScrollRect_->scrollView->normalizedPosition = {0, 1};
        if (showExtraTab_)
            showExtraTab_(pieceInfoArea_);
    }));
}

void PieceInfoCreator::AddParagraph(const std::string& key) {
    ui::Node& paragraph = descriptionContent_->AddChild("Paragraph");
    // The key is set first because the lines after it write through the text part, which this
    // method does not create itself.
    paragraph.SetKey(key);
    paragraph.text->wrap = true;
    paragraph.text->fontSize = kParagraphFontSize;
    paragraph.text->align = ui::HAlign::Left;
    paragraph.color = ui::palette::kInk;
    const ui::Ui& ui = paragraph.GetUi();
    // Measured on the localized text, not on the key, so the height fits the language in use while
    // the panel is built.
    const float height = ParagraphHeight(ui.Localize(key), contentWidth_, kParagraphFontSize);
    paragraph.size = {contentWidth_, height};
    paragraph.layoutElement.preferredWidth = contentWidth_;
    paragraph.layoutElement.preferredHeight = height;
}

void PieceInfoCreator::AddLabelRow(ui::Node& board) {
    ui::Node& row = board.AddChild("Labels");
    row.layout = RowLayout(ui::Layout::Axis::Horizontal);
    row.size = {placeSize_ * 9, placeSize_ / 2};
    // The empty corner is as wide as a rank label, which puts each file letter over its column.
    AddCell(row, "Corner", {placeSize_ / 2, placeSize_ / 2}, "");
    for (char file = 'a'; file <= 'h'; ++file)
        AddCell(row, "Label", {placeSize_, placeSize_ / 2}, std::string(1, file));
    AddCell(row, "Corner", {placeSize_ / 2, placeSize_ / 2}, "");
}

void PieceInfoCreator::AddBoard(const BoardInfo& boardInfo) {
    // 1. The board and its label rows around the eight place rows.
    ui::Node& board = descriptionContent_->AddChild("ExampleBoard");
    board.layout = RowLayout(ui::Layout::Axis::Vertical);
    board.layout->childAlignX = ui::HAlign::Center;
    // Nine places high as well: eight rows of squares and two label rows of half height.
    board.size = {placeSize_ * 9, placeSize_ * 9};
    board.layoutElement.preferredWidth = placeSize_ * 9;
    board.layoutElement.preferredHeight = placeSize_ * 9;
    AddLabelRow(board);
    // Index 0 is the top rank: i = 0 is labelled 8 and i = 7 is labelled 1, so i = 3, j = 3
    // becomes Place_d5.
    const auto rows = BoardInfoRows(boardInfo);
    for (int i = 0; i < 8; ++i) {
        const std::string rank = std::to_string(8 - i);
        ui::Node& row = board.AddChild("Row_" + rank);
        row.layout = RowLayout(ui::Layout::Axis::Horizontal);
        row.size = {placeSize_ * 9, placeSize_};
        AddCell(row, "Label", {placeSize_ / 2, placeSize_}, rank);
        for (int j = 0; j < 8; ++j) {
            ui::Node& place =
                row.AddChild("Place_" + std::string(1, static_cast<char>('a' + j)) + rank);
            place.size = {placeSize_, placeSize_};
            place.image = ui::Image{};
            // a8, the top left, is light.
            place.color = (i % 2) == (j % 2) ? placeWhite_ : placeBlack_;
            // A row may hold fewer than eight entries; the squares after its last entry stay empty
            // in their base colour.
            const BoardInfo::Row& entries = *rows[static_cast<size_t>(i)];
            if (static_cast<size_t>(j) < entries.size())
                GeneratePlace(place, entries[static_cast<size_t>(j)], i);
        }
        AddCell(row, "Label", {placeSize_ / 2, placeSize_}, rank);
    }
    AddLabelRow(board);
}

void PieceInfoCreator::GeneratePlace(ui::Node& place, const std::optional<PlaceInfo>& placeInfo,
                                     int rowFromTop) {
    // An absent entry leaves the square as the caller made it.
    if (!placeInfo)
        return;
    const PlaceInfo& info = *placeInfo;
    constexpr int kRank5 = 3;  // the fourth row from the top
    if (info.pieceType != PieceType::Neither) {
        const PieceTypeParameters* parameters =
            gameData_.allPieceTypeParameters.piecesParameters.get(info.pieceType);
        const bool isWhite = info.gameColor == GameColor::White;
        ui::Node& piece = place.AddChild("Piece");
        piece.size = {pieceSize_, pieceSize_};
        const PieceImages images = AddPieceImages(piece, parameters, isWhite, style_);
        // The Princess's number depends only on the row: 2 on rank 5, 1 elsewhere. The same row
        // decides below whether a Spy is drawn with the hidden look.
        if (info.pieceType == PieceType::Princess) {
            ui::Node& number = piece.AddChild("Number");
            number.anchorMin = number.anchorMax = {1, 0};
            number.pivot = {1, 0};
            number.size = {pieceSize_ * 0.4f, pieceSize_ * 0.4f};
            number.SetText(rowFromTop == kRank5 ? "2" : "1");
            number.text->fontSize = pieceSize_ * 0.32f;
            number.text->bold = true;
            number.color = images.frame.color;
        }
        if (info.pieceType == PieceType::Spy && rowFromTop == kRank5)
            images.background.opacity = Spy::hideAlpha;
    }
    if (info.isLegalPlace) {
        ui::Node& marker = place.AddChild("Marker");
        marker.size = {placeSize_, placeSize_};
        ui::Node& dot = marker.AddChild("Dot");
        dot.size = {placeSize_ * kMarkerDotShare, placeSize_ * kMarkerDotShare};
        dot.SetImage(kMarkerSprite, placeTurnColor_);
        // Keeps the dot from being a hit target itself.
        dot.hitTarget = false;
    }
    if (info.isPlaceSelected)
        place.color = placeTurnColor_;
    // The shade is read back from the square's present colour by its red channel alone. The caller
    // must therefore set the base colour before this call, and the light and dark colours must
    // differ in red.
    if (info.isLastMove)
        place.color = place.color.r == placeWhite_.r ? placeWhiteLastTurn_ : placeBlackLastTurn_;
}

}  // namespace chess

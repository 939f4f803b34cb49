/*
 * Draws the board as a tree of UI nodes and changes it as the board reports events. The board node
 * holds two layers: places, laid out in rows, and over them pieces and markers, set by
 * coordinates. Sizes and the player's side must be stored before rows are made, and a row must
 * exist before its places. Maps from positions and from piece addresses to nodes let later events
 * find what to move, tint or destroy. A tap travels the other way, from a place's node to the
 * board's own place.
 */
#include "match_screen/board_screen_view.h"

#include <string>

#include "board/board_sizing.h"
#include "board/piece.h"
#include "platform/log/log.h"

namespace chess {

namespace {

// Markers share the layer with the pieces and are found again by this name alone, so no piece's
// node name may contain it.
constexpr char kMarkerName[] = "Marker";
// On an empty place the marker is a dot in its middle; around a piece it would capture, a ring
// at the place's edge, so the piece stays readable and the capture is told from a move.
constexpr float kMarkerDotShare = 0.34f;
constexpr char kMarkerSprite[] = "pieces/background_round";
constexpr char kCaptureRingSprite[] = "marks/marker_ring";
constexpr char kKingThreatName[] = "KingThreat";
// The labels' inset from the place's corner, in world units.
constexpr float kLabelInset = 3;

}  // namespace

ui::Color ToUiColor(Color color) {
    return {color.r, color.g, color.b, color.a};
}

// The frame is a child of the background, so both follow the piece's size and position. Null
// parameters give empty image names but keep the side's colours. The returned references point
// into the piece's tree and are of use only while it exists.
PieceImages AddPieceImages(ui::Node& piece, const PieceTypeParameters* parameters, bool isWhite,
                           const BoardScreenStyle& style) {
    ui::Node& background = piece.AddChild("Background");
    background.Stretch();
    background.SetImage(
        parameters ? parameters->pieceBackground : std::string(),
        isWhite ? style.whitePieceBackgroundColor : style.blackPieceBackgroundColor);
    background.hitTarget = false;
    ui::Node& frame = background.AddChild("Frame");
    frame.Stretch();
    frame.SetImage(parameters ? parameters->pieceFrame : std::string(),
                   isWhite ? style.whitePieceFrameColor : style.blackPieceFrameColor);
    frame.hitTarget = false;
    return {background, frame};
}

BoardScreenView::BoardScreenView(ui::Node& parent, ui::Tweens& tweens, const GameData& gameData,
                                 BoardScreenStyle style, ui::Vec2 canvasSize)
    : parent_(parent),
      tweens_(tweens),
      gameData_(gameData),
      style_(style),
      canvasSize_(canvasSize) {
    boardNode_ = &parent_.AddChild("Board");
    // The board has no extent until OnBoardBuilt knows the number of rows and columns.
    boardNode_->size = {0, 0};
    places_ = &boardNode_->AddChild("Places");
    places_->Stretch();
    ui::Layout rows;
    rows.axis = ui::Layout::Axis::Vertical;
    // Rows and places set their own sizes, so the layouts may only position them; stretching them
    // would part the places from the coordinates PlaceCenter gives.
    rows.controlChildWidth = rows.controlChildHeight = false;
    rows.childForceExpandWidth = rows.childForceExpandHeight = false;
    places_->layout = rows;
    pieces_ = &boardNode_->AddChild("Pieces");
    pieces_->Stretch();
    // Taps pass through pieces and markers to the places under them.
    pieces_->blocksTouches = false;
}

BoardScreenView::~BoardScreenView() {
    // The parent may have destroyed the board node already, so it is destroyed here only if it
    // still stands.
    if (boardNode_ && !boardNode_->IsDestroyed())
        boardNode_->Destroy();
}

// The board's address is kept for later taps, so the board has to outlive the places that can be
// tapped.
void BoardScreenView::Attach(Board& board) {
    board_ = &board;
    board.SetView(this);
}

ui::Node* BoardScreenView::PlaceNode(int positionNumber, int positionSymbol) const {
    auto it = placeNodes_.find({positionNumber, positionSymbol});
    return it == placeNodes_.end() ? nullptr : it->second;
}

ui::Node* BoardScreenView::PieceNode(const Piece& piece) const {
    auto it = pieceNodes_.find(&piece);
    return it == pieceNodes_.end() ? nullptr : it->second;
}

ui::Vec2 BoardScreenView::DrawingCell(int positionNumber, int positionSymbol) const {
    // White sees row 0 at the bottom and column 0 on the right; every other side the reverse.
    const bool isWhiteView = playerColor_ == GameColor::White;
    // On an 8 by 8 board, row 0 and column 0 give cell (7, 7) for White, the bottom right, and
    // cell (0, 0) for the other side, the top left.
    const int rowFromTop = isWhiteView ? numbers_ - 1 - positionNumber : positionNumber;
    const int columnFromLeft = isWhiteView ? symbols_ - 1 - positionSymbol : positionSymbol;
    return {static_cast<float>(columnFromLeft), static_cast<float>(rowFromTop)};
}

// Measured from the board's top left corner, to which pieces and markers are anchored. With places
// of 100 units, cell (7, 7) has its centre at (750, 750).
ui::Vec2 BoardScreenView::PlaceCenter(int positionNumber, int positionSymbol) const {
    const ui::Vec2 cell = DrawingCell(positionNumber, positionSymbol);
    return {(cell.x + 0.5f) * placeSize_, (cell.y + 0.5f) * placeSize_};
}

void BoardScreenView::OnBoardCleared() {
    // Running slides are stopped before their nodes are destroyed, so that no tween goes on moving
    // a piece that is gone.
    for (auto& [piece, slide] : slides_)
        slide.Stop();
    slides_.clear();
    pieceNodes_.clear();
    placeNodes_.clear();
    threatNodes_.clear();  // they go with their places
    pieces_->DestroyChildren();
    places_->DestroyChildren();
    // A place reported before the next row is then refused instead of being added to a destroyed
    // row.
    currentRow_ = nullptr;
}

// Creates no nodes: it stores the counts, side and sizes that DrawingCell, PlaceCenter and the
// row, place and piece callbacks read, so it has to come before them.
void BoardScreenView::OnBoardBuilt(int boardNumbersCount, int boardSymbolsCount,
                                   GameColor playerColor) {
    numbers_ = boardNumbersCount;
    symbols_ = boardSymbolsCount;
    playerColor_ = playerColor;
    const BoardSizing sizing = ComputeBoardSizing(canvasSize_.x, canvasSize_.y);
    placeSize_ = sizing.placeSize;
    pieceSize_ = sizing.pieceSize;
    boardNode_->size = {placeSize_ * static_cast<float>(symbols_),
                        placeSize_ * static_cast<float>(numbers_)};
    boardNode_->layoutElement.preferredWidth = boardNode_->size.x;
    boardNode_->layoutElement.preferredHeight = boardNode_->size.y;
}

void BoardScreenView::OnRowCreated(int positionNumber) {
    // The layout stacks rows in the order they are created, while pieces are placed by
    // DrawingCell. The two agree only if rows come from the top as this player sees them, for
    // White on eight rows number 7 first, and places likewise from the left.
    currentRow_ = &places_->AddChild("Row_" + std::to_string(positionNumber));
    currentRow_->size = {placeSize_ * static_cast<float>(symbols_), placeSize_};
    ui::Layout row;
    row.axis = ui::Layout::Axis::Horizontal;
    row.controlChildWidth = row.controlChildHeight = false;
    row.childForceExpandWidth = row.childForceExpandHeight = false;
    currentRow_->layout = row;
}

void BoardScreenView::OnPlaceCreated(const Place& place) {
    // A place dropped here gets no entry in placeNodes_, so later colour changes and threats for
    // it are passed over.
    if (!currentRow_) {
        log::Debug("BoardScreenView: a place without a row");
        return;
    }
    ui::Node& node = currentRow_->AddChild("Place_" + std::to_string(place.positionNumber) + "_" +
                                           std::to_string(place.positionSymbol));
    node.size = {placeSize_, placeSize_};
    node.image = ui::Image{};
    node.hitTarget = true;
    node.color =
        ToUiColor(place.IsWhite() ? style_.placeColors.placeWhite : style_.placeColors.placeBlack);
    const int number = place.positionNumber;
    const int symbol = place.positionSymbol;
    // The handler keeps the two numbers, not the Place, and looks the place up at each tap, so it
    // never holds a reference to a place the board has since replaced.
    node.OnClick([this, number, symbol] {
        if (!board_)
            return;
        if (Place* tapped = board_->FindPlace(number, symbol))
            tapped->OnClick();
    });
    placeNodes_[{number, symbol}] = &node;
    AddEdgeLabels(node, place);
}

void BoardScreenView::AddEdgeLabels(ui::Node& node, const Place& place) {
    // Files run from a on White's left, ranks from 1 at White's side, as on a real board; the
    // labels turn with the board for Black. Each is drawn in the other colour of the board.
    const ui::Vec2 cell = DrawingCell(place.positionNumber, place.positionSymbol);
    const ui::Color ink =
        ToUiColor(place.IsWhite() ? style_.placeColors.placeBlack : style_.placeColors.placeWhite);
    // The corner serves as anchor and pivot at once, which puts the label inside that corner, and
    // the inset's sign points inwards: +3 across at the left edge, -3 at the right.
    const auto add = [&](const char* name, std::string text, ui::Vec2 corner) {
        ui::Node& label = node.AddChild(name);
        label.anchorMin = label.anchorMax = label.pivot = corner;
        label.size = {style_.labelFontSize * 1.6f, style_.labelFontSize * 1.4f};
        label.position = {corner.x == 0 ? kLabelInset : -kLabelInset,
                          corner.y == 0 ? kLabelInset / 2 : -kLabelInset / 2};
        label.text = ui::Text{};
        label.text->text = std::move(text);
        label.text->fontSize = style_.labelFontSize;
        label.text->bold = true;
        label.text->align = corner.x == 0 ? ui::HAlign::Left : ui::HAlign::Right;
        label.color = ink;
    };
    // Tested on the drawn cell, not the board position, so the labels stay at the left and bottom
    // edges for both sides; the bottom left place gets both.
    if (cell.x == 0)
        add("RankLabel", std::to_string(place.positionNumber + 1), {0, 0});
    if (static_cast<int>(cell.y) == numbers_ - 1)
        add("FileLabel",
            std::string(1, static_cast<char>('a' + (symbols_ - 1 - place.positionSymbol))), {1, 1});
}

// The list replaces the former one entirely, so an empty list clears the tints. The places are
// read only during the call, and those without a node are skipped.
void BoardScreenView::SetThreatenedPlaces(const std::vector<const Place*>& places) {
    for (ui::Node* node : threatNodes_)
        if (!node->IsDestroyed())
            node->Destroy();
    threatNodes_.clear();
    for (const Place* place : places) {
        ui::Node* node = PlaceNode(place->positionNumber, place->positionSymbol);
        if (!node)
            continue;
        ui::Node& tint = node->AddChild(kKingThreatName);
        tint.Stretch();
        tint.SetImage("", style_.kingThreatColor);
        tint.hitTarget = false;
        tint.SetSiblingIndex(0);  // under the labels
        threatNodes_.push_back(&tint);
    }
}

void BoardScreenView::OnPieceCreated(const Piece& piece, const Place& place) {
    // A piece reported again gets a fresh node, and the old one must go or the piece would be
    // drawn twice.
    if (auto old = pieceNodes_.find(&piece); old != pieceNodes_.end())
        old->second->Destroy();
    const auto& all = gameData_.allPieceTypeParameters.piecesParameters;
    const PieceTypeParameters* parameters = all.get(piece.pieceType);
    const bool isWhite = piece.gameColor == GameColor::White;

    ui::Node& root = pieces_->AddChild("Piece_" + std::string(ToName(piece.pieceType)));
    root.anchorMin = root.anchorMax = {0, 0};
    root.size = {pieceSize_, pieceSize_};
    root.position = PlaceCenter(place.positionNumber, place.positionSymbol);
    const PieceImages images = AddPieceImages(root, parameters, isWhite, style_);
    ui::Node& number = root.AddChild("Number");
    number.anchorMin = number.anchorMax = {1, 0};
    number.pivot = {1, 0};
    number.size = {pieceSize_ * 0.4f, pieceSize_ * 0.4f};
    number.text = ui::Text{};
    number.text->fontSize = pieceSize_ * 0.32f;
    number.text->bold = true;
    number.color = images.frame.color;
    // Hidden until OnPrincessNumberChanged gives it a text.
    number.active = false;
    // Pieces created while the markers are shown stay below them.
    for (size_t i = 0; i < pieces_->ChildCount(); ++i)
        if (pieces_->Child(i).name == kMarkerName) {
            // With three pieces and two markers the new node moves from index 5 to 3. Without the
            // break the loop would meet the same marker at the next index and lift the piece above
            // it.
            root.SetSiblingIndex(i);
            break;
        }
    // The key is the piece's address, so a piece must stay where it is in memory while it is
    // drawn.
    pieceNodes_[&piece] = &root;
}

void BoardScreenView::OnPieceRemoved(const Piece& piece) {
    auto it = pieceNodes_.find(&piece);
    if (it == pieceNodes_.end())
        return;
    it->second->Destroy();
    // The missing entry also tells a pending second leg in OnPieceSlidTwoLegs that the piece has
    // gone.
    pieceNodes_.erase(it);
    slides_.erase(&piece);
}

void BoardScreenView::SlideTo(ui::Node& node, const Place& to, std::function<void()> then) {
    ui::Tween tween = tweens_.Move(node, PlaceCenter(to.positionNumber, to.positionSymbol),
                                   style_.pieceAnimationTime);
    // A one-leg slide passes no follow-up, and its empty function must not be set as a callback.
    if (then)
        tween.OnComplete(std::move(then));
    const Piece* piece = nullptr;
    // The map leads from piece to node, so the owner is found by walking it.
    for (const auto& [p, n] : pieceNodes_)
        if (n == &node)
            piece = p;
    if (piece) {
        // Only the newest slide of a piece may run; two at once would pull its node towards
        // different places.
        if (auto old = slides_.find(piece); old != slides_.end())
            old->second.Stop();
        slides_[piece] = tween;
    }
}

void BoardScreenView::OnPieceSlid(const Piece& piece, const Place& /*from*/, const Place& to) {
    if (ui::Node* node = PieceNode(piece))
        SlideTo(*node, to);
}

void BoardScreenView::OnPieceSlidTwoLegs(const Piece& piece, const Place& /*from*/,
                                         const Place& corner, const Place& to) {
    ui::Node* node = PieceNode(piece);
    if (!node)
        return;
    // Copied because the second leg starts long after this call has returned. The piece itself is
    // captured by reference, but only its address is used, as a key.
    const Place target = to;
    SlideTo(*node, corner, [this, node, target, &piece] {
        // The second leg starts where the first ended, unless the piece has gone meanwhile.
        if (PieceNode(piece) == node)
            SlideTo(*node, target);
    });
}

// A piece not shown keeps its node and its map entry, so a later call can bring it back.
void BoardScreenView::OnSpyAppearanceChanged(const Piece& piece, float opacity, bool isShown) {
    ui::Node* node = PieceNode(piece);
    if (!node)
        return;
    node->opacity = opacity;
    node->active = isShown;
}

void BoardScreenView::OnPrincessNumberChanged(const Piece& piece, int moveLength) {
    ui::Node* node = PieceNode(piece);
    if (!node)
        return;
    ui::Node* number = node->Find("Number");
    // Relies on the child name given in OnPieceCreated; the result is used unchecked, so the two
    // names must stay the same.
    number->active = true;
    number->SetText(std::to_string(moveLength));
}

void BoardScreenView::OnPlaceColorChanged(const Place& place, Color color) {
    if (ui::Node* node = PlaceNode(place.positionNumber, place.positionSymbol))
        node->color = ToUiColor({color.r, color.g, color.b, 1});
}

void BoardScreenView::OnLegalPlaceMarkerShown(const Place& place) {
    ui::Node& marker = pieces_->AddChild(kMarkerName);
    marker.anchorMin = marker.anchorMax = {0, 0};
    marker.size = {placeSize_, placeSize_};
    marker.position = PlaceCenter(place.positionNumber, place.positionSymbol);
    // Dot or ring is chosen by what stands on the place now; a marker already shown does not
    // change when the piece does.
    if (place.piece) {
        ui::Node& ring = marker.AddChild("Ring");
        ring.Stretch();
        ring.SetImage(kCaptureRingSprite, style_.markerColor);
        ring.hitTarget = false;
        return;
    }
    ui::Node& dot = marker.AddChild("Dot");
    // A place of 100 units gets a dot 34 across.
    dot.size = {placeSize_ * kMarkerDotShare, placeSize_ * kMarkerDotShare};
    dot.SetImage(kMarkerSprite, style_.markerColor);
    dot.hitTarget = false;
}

void BoardScreenView::OnLegalPlaceMarkersHidden() {
    // Going backwards keeps the indices still to be visited valid if a destroyed child leaves the
    // list at once. Three children are visited as 2, 1, 0, and an empty layer ends the loop before
    // the unsigned index is used.
    for (size_t i = pieces_->ChildCount(); i-- > 0;)
        if (pieces_->Child(i).name.find(kMarkerName) != std::string::npos)
            pieces_->Child(i).Destroy();
}

// The view draws nothing for a selection; it hands the pointer on unchecked, so the listener has
// to deal with null itself.
void BoardScreenView::OnSelectedPlaceChanged(const Place* place) {
    if (selectionListener_)
        selectionListener_(place);
}

}  // namespace chess

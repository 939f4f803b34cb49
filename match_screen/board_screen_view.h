#pragma once
// The board's picture on the match screen: rows of places for the local player's point of view,
// the pieces above them, the legal-place markers above the pieces. It draws only what the
// board tells it through BoardView, and a tap on a place goes back to the board's tap handler.
//
// Node structure under the given parent:
//   Board                      sized rows x columns places, centred
//     Places                   vertical layout of the rows, top row first
//       Row                    horizontal layout of its places, left place first
//         Place_<row>_<col>    coloured square; tapping it calls BoardInput::CheckPlaceForMove
//     Pieces                   the pieces and markers, placed by their places' centres
//       Piece_<kind>           the piece root, pieceSize square
//         Background           the kind's background image, tinted by side
//           Frame              the kind's figure, tinted by side
//         Number               the Princess's ride length (other kinds: inactive)
//       Marker                 a legal place, drawn over the pieces: a dot on an empty place,
//                              a ring around the piece a move would capture
// Pieces slide between places over pieceAnimationTime; two-leg moves slide through their
// corner; a created piece (set-up, promotion, succession, conversion) appears at once.

#include <map>
#include <vector>

#include "board/board.h"
#include "board/board_view.h"
#include "data/game_data.h"
#include "platform/ui/palette.h"
#include "platform/ui/tween.h"
#include "platform/ui/ui.h"

namespace chess {

// The looks of the board that the model does not hold.
struct BoardScreenStyle {
    BoardColors placeColors;
    ui::Color whitePieceBackgroundColor = ui::Color::Hex(0xf4efe4);
    ui::Color blackPieceBackgroundColor = ui::Color::Hex(0x3b3631);
    ui::Color whitePieceFrameColor = ui::palette::kInk;
    ui::Color blackPieceFrameColor = ui::Color::Hex(0xf1e6cf);
    float pieceAnimationTime = 0.25f;  // seconds of a slide (each leg of a two-leg move)
    // The legal-place marks: dark, so they stand out on the light and green places and on the
    // selected and last-move colours alike.
    ui::Color markerColor = ui::Color::Hex(0x1b2f55);
    ui::Color kingThreatColor = ui::Color::Hex(0xd7263d, 0.55f);
    float labelFontSize = 12;  // world units of the rank and file labels
};

ui::Color ToUiColor(Color color);

// A piece's picture, the same on the board and in the piece information: its kind's background
// with the kind's figure inside, both stretched over `piece`, tinted by side and not tappable.
struct PieceImages {
    ui::Node& background;
    ui::Node& frame;
};
PieceImages AddPieceImages(ui::Node& piece, const PieceTypeParameters* parameters, bool isWhite,
                           const BoardScreenStyle& style);

class BoardScreenView : public BoardView {
  public:
    // The board is drawn under `parent`, sized from `canvasSize` (the screen's world size).
    BoardScreenView(ui::Node& parent, ui::Tweens& tweens, const GameData& gameData,
                    BoardScreenStyle style, ui::Vec2 canvasSize);
    ~BoardScreenView() override;
    BoardScreenView(const BoardScreenView&) = delete;
    BoardScreenView& operator=(const BoardScreenView&) = delete;

    // Taps on places go to this board's tap handler.
    void Attach(Board& board);
    // Told whenever the selected place changes (the piece-information control follows it).
    void SetSelectionListener(std::function<void(const Place*)> listener) {
        selectionListener_ = std::move(listener);
    }

    ui::Node& BoardNode() const { return *boardNode_; }
    ui::Node& PiecesNode() const { return *pieces_; }
    float placeSize() const { return placeSize_; }
    float pieceSize() const { return pieceSize_; }
    // The node of a place, or nullptr before the set-up.
    ui::Node* PlaceNode(int positionNumber, int positionSymbol) const;
    // The node that draws a piece, or nullptr when the piece is not drawn (removed).
    ui::Node* PieceNode(const Piece& piece) const;
    // Where a place's centre lies inside the Pieces node.
    ui::Vec2 PlaceCenter(int positionNumber, int positionSymbol) const;
    // Tints exactly these places as holding a King that can be taken (none: no tint).
    void SetThreatenedPlaces(const std::vector<const Place*>& places);

    // BoardView
    void OnBoardCleared() override;
    void OnBoardBuilt(int boardNumbersCount, int boardSymbolsCount, GameColor playerColor) override;
    void OnRowCreated(int positionNumber) override;
    void OnPlaceCreated(const Place& place) override;
    void OnPieceCreated(const Piece& piece, const Place& place) override;
    void OnPieceRemoved(const Piece& piece) override;
    void OnPieceSlid(const Piece& piece, const Place& from, const Place& to) override;
    void OnPieceSlidTwoLegs(const Piece& piece, const Place& from, const Place& corner,
                            const Place& to) override;
    void OnSpyAppearanceChanged(const Piece& piece, float opacity, bool isShown) override;
    void OnPrincessNumberChanged(const Piece& piece, int moveLength) override;
    void OnPlaceColorChanged(const Place& place, Color color) override;
    void OnLegalPlaceMarkerShown(const Place& place) override;
    void OnLegalPlaceMarkersHidden() override;
    void OnSelectedPlaceChanged(const Place* place) override;

  private:
    // Slides a piece's node to a place; `then` runs when it arrives.
    void SlideTo(ui::Node& node, const Place& to, std::function<void()> then = {});
    // The column and row of a place in drawing order (0 = left / top).
    ui::Vec2 DrawingCell(int positionNumber, int positionSymbol) const;
    // The rank number and file letter of the places at the board's left and bottom edges.
    void AddEdgeLabels(ui::Node& node, const Place& place);

    ui::Node& parent_;
    ui::Tweens& tweens_;
    const GameData& gameData_;
    BoardScreenStyle style_;
    ui::Vec2 canvasSize_;
    Board* board_ = nullptr;
    std::function<void(const Place*)> selectionListener_;

    ui::Node* boardNode_ = nullptr;
    ui::Node* places_ = nullptr;
    ui::Node* pieces_ = nullptr;
    ui::Node* currentRow_ = nullptr;
    int numbers_ = 0;
    int symbols_ = 0;
    GameColor playerColor_ = GameColor::White;
    float placeSize_ = 0;
    float pieceSize_ = 0;
    std::map<std::pair<int, int>, ui::Node*> placeNodes_;
    std::map<const Piece*, ui::Node*> pieceNodes_;
    std::map<const Piece*, ui::Tween> slides_;
    std::vector<ui::Node*> threatNodes_;
};

}  // namespace chess

#pragma once
// The description of one piece kind on its panel: the kind's name as the title, then its
// paragraphs and example boards in the order of its pieceText (a key is a paragraph, an empty
// entry the next board). A board has rank numbers on both sides and file letters above and
// below, and draws the pieces, the reachable-place markers, the selected place and the last
// move of its PlaceInfo entries. The panel is built off screen; 0.2 s later the description is
// scrolled to its top and the panel is handed to whoever slides it in.
//
// Node structure under the panel:
//   Title                      the kind's name (a string key)
//   Description                scroll view
//     Content                  vertical layout: a fixed first element, then the paragraphs
//                              ("Paragraph", a wrapped label) and boards ("ExampleBoard")
//   ExampleBoard               Labels, Row_8 ... Row_1, Labels
//     Row_<rank>               Label, Place_<file><rank> x 8, Label
//       Place_d4               a square; its "Piece" (Background/Frame, Number) and "Marker"

#include <functional>
#include <optional>

#include "data/game_data.h"
#include "match_screen/board_screen_view.h"
#include "platform/schedule/scheduler.h"
#include "platform/ui/ui.h"

namespace chess {

class PieceInfoCreator {
  public:
    // `pieceInfoArea` must hold a scroll view "Description" whose "Content" starts with its
    // fixed element; `showExtraTab` slides the panel in.
    PieceInfoCreator(ui::Node& pieceInfoArea, Scheduler& scheduler, const GameData& gameData,
                     const BoardScreenStyle& style, ui::Vec2 canvasSize,
                     std::function<void(ui::Node&)> showExtraTab);

    void GenerateDescription(const PieceTypeParameters& pieceTypeParameters);
    // Draws one entry onto a place of a board; `rowFromTop` is 0 for rank 8.
    void GeneratePlace(ui::Node& place, const std::optional<PlaceInfo>& placeInfo, int rowFromTop);

    float placeSize() const { return placeSize_; }
    float pieceSize() const { return pieceSize_; }
    ui::Node& DescriptionContent() const { return *descriptionContent_; }
    ui::Color placeWhiteLastTurn() const { return placeWhiteLastTurn_; }
    ui::Color placeBlackLastTurn() const { return placeBlackLastTurn_; }

  private:
    void AddParagraph(const std::string& key);
    void AddBoard(const BoardInfo& boardInfo);
    void AddLabelRow(ui::Node& board);

    ui::Node& pieceInfoArea_;
    Scheduler& scheduler_;
    const GameData& gameData_;
    BoardScreenStyle style_;
    std::function<void(ui::Node&)> showExtraTab_;
    ui::Node* descriptionContent_ = nullptr;
    ui::Node* descriptionScrollRect_ = nullptr;
    ui::Node* pieceName_ = nullptr;
    float contentWidth_ = 0;
    float placeSize_ = 0;
    float pieceSize_ = 0;
    ui::Color placeWhite_, placeBlack_, placeTurnColor_;
    ui::Color placeWhiteLastTurn_, placeBlackLastTurn_;
    RoutineGroup routines_;
};

}  // namespace chess

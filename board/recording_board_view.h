#pragma once
// A view that writes down what the board told it, one line per call, and keeps the current
// colours, markers and Spy appearances: for tests, and for anyone who wants to see a board's
// calls without a screen.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "board/board_view.h"

namespace chess {

class RecordingBoardView : public BoardView {
  public:
    struct SpyAppearance {
        float opacity = 1;
        bool isShown = true;
    };

    void OnBoardCleared() override;
    void OnBoardBuilt(int boardNumbersCount, int boardSymbolsCount, GameColor playerColor) override;
    void OnRowCreated(int positionNumber) override;
    void OnPlaceCreated(const Place& place) override;
    void OnBoardReady() override;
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

    // Every call in order, e.g. "slid W4 [0, 0] [5, 0]"; colour changes are kept only in
    // colorOf, not as lines.
    std::vector<std::string> lines;
    std::map<std::pair<int, int>, Color> colorOf;
    std::vector<std::pair<int, int>> markers;
    std::map<const Piece*, SpyAppearance> spyAppearance;
    std::map<const Piece*, int> princessNumber;

    // The lines that start with prefix.
    std::vector<std::string> LinesStartingWith(const std::string& prefix) const;
};

// A piece as the position text writes its side and kind, e.g. "W5".
std::string PieceName(const Piece& piece);

}  // namespace chess

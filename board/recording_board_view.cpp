/*
 * Records the board's calls for later inspection. Most calls append a line of text to one growing
 * log, while colours, markers, Spy appearances and Princess numbers are also or only kept as
 * current state in their own containers. Places are written through FormatPlace and pieces through
 * PieceName, so the lines use the same notation as the position text and its messages.
 */
#include "board/recording_board_view.h"

#include "board/piece.h"
#include "board/position_text.h"

namespace chess {

namespace {

std::string Where(const Place& place) {
    return FormatPlace(place.positionNumber, place.positionSymbol);
}

}  // namespace

// Any colour other than Black is written as W.
std::string PieceName(const Piece& piece) {
    std::string name(1, piece.gameColor == GameColor::Black ? 'B' : 'W');
    name += std::to_string(ToNumber(piece.pieceType));
    return name;
}

// The log runs on across boards; colours and markers start again from nothing.
void RecordingBoardView::OnBoardCleared() {
    lines.push_back("cleared");
    colorOf.clear();
    markers.clear();
}

void RecordingBoardView::OnBoardBuilt(int boardNumbersCount, int boardSymbolsCount,
                                      GameColor playerColor) {
    lines.push_back("built " + std::to_string(boardNumbersCount) + "x" +
                    std::to_string(boardSymbolsCount) + " " + std::string(ToName(playerColor)));
}

void RecordingBoardView::OnRowCreated(int positionNumber) {
    lines.push_back("row " + std::to_string(positionNumber));
}

void RecordingBoardView::OnPlaceCreated(const Place& place) {
    lines.push_back("place " + Where(place));
}

void RecordingBoardView::OnBoardReady() {
    lines.push_back("ready");
}

void RecordingBoardView::OnPieceCreated(const Piece& piece, const Place& place) {
    lines.push_back("created " + PieceName(piece) + " " + Where(place));
}

void RecordingBoardView::OnPieceRemoved(const Piece& piece) {
    lines.push_back("removed " + PieceName(piece));
}

void RecordingBoardView::OnPieceSlid(const Piece& piece, const Place& from, const Place& to) {
    lines.push_back("slid " + PieceName(piece) + " " + Where(from) + " " + Where(to));
}

// Begins with the same word as a straight slide and differs by the corner place in the middle, so
// a search for "slid " finds both kinds.
void RecordingBoardView::OnPieceSlidTwoLegs(const Piece& piece, const Place& from,
                                            const Place& corner, const Place& to) {
    lines.push_back("slid " + PieceName(piece) + " " + Where(from) + " " + Where(corner) + " " +
                    Where(to));
}

// Replaces the piece's earlier entry and writes no line, so the log does not show this call.
void RecordingBoardView::OnSpyAppearanceChanged(const Piece& piece, float opacity, bool isShown) {
    spyAppearance[&piece] = {opacity, isShown};
}

void RecordingBoardView::OnPrincessNumberChanged(const Piece& piece, int moveLength) {
    princessNumber[&piece] = moveLength;
    lines.push_back("number " + PieceName(piece) + " " + std::to_string(moveLength));
}

// Keyed by row and column, so a later colour for the same place overwrites the earlier one.
void RecordingBoardView::OnPlaceColorChanged(const Place& place, Color color) {
    colorOf[{place.positionNumber, place.positionSymbol}] = color;
}

// Nothing is checked for repeats: a place shown twice is held twice until the markers are hidden
// or the board is cleared.
void RecordingBoardView::OnLegalPlaceMarkerShown(const Place& place) {
    markers.emplace_back(place.positionNumber, place.positionSymbol);
    lines.push_back("marker " + Where(place));
}

void RecordingBoardView::OnLegalPlaceMarkersHidden() {
    markers.clear();
    lines.push_back("markers hidden");
}

// A null place means that nothing is selected.
void RecordingBoardView::OnSelectedPlaceChanged(const Place* place) {
    lines.push_back(place ? "selected " + Where(*place) : "selected none");
}

// The match is on plain text, so the prefix "marker" also finds "markers hidden"; "marker " with
// its space finds only the places shown. The result holds copies in call order.
std::vector<std::string> RecordingBoardView::LinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.starts_with(prefix))
            found.push_back(line);
    return found;
}

}  // namespace chess

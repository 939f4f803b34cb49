#pragma once
// How large the board's places and pieces are drawn, from the screen rectangle that holds the
// board: tall phone screens get 8 places across the full width, wider screens leave margins.

namespace chess {

struct BoardSizing {
    float placeSize = 0;
    float pieceSize = 0;  // always placeSize / 1.2
};

BoardSizing ComputeBoardSizing(float canvasWidth, float canvasHeight);

}  // namespace chess

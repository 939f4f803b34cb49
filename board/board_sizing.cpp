/*
 * Sizes the board from the canvas width, using a smaller share of it as the canvas gets wider
 * relative to its height.
 */
#include "board/board_sizing.h"

namespace chess {

BoardSizing ComputeBoardSizing(float canvasWidth, float canvasHeight) {
    BoardSizing sizing;
    sizing.placeSize = canvasWidth * 0.125f;
    if (canvasHeight > 0) {
        const float ratio = canvasWidth / canvasHeight;
        if (ratio > 0.64285713f)
            sizing.placeSize = canvasWidth / 10;
        // Overrides the tenth: 900 x 1200 gives 0.75, so places of 75.
        if (ratio > 0.7f)
            sizing.placeSize = canvasWidth / 12;
    }
    sizing.pieceSize = sizing.placeSize / 1.2f;
    return sizing;
}

}  // namespace chess

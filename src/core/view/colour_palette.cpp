/*
 * Draws a grid of colour cells and maps points back to cells. SetUp fixes the cell size that
 * drawing and hit testing share; before it has run, CellAt answers 0.
 */
#include "view/colour_palette.h"

#include <algorithm>

namespace nibora {

namespace {
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
}  // namespace

bool ColourPalette::SetUp(int clientW, int clientH, const std::array<uint32_t, kCells>& colours) {
    const int w = clientW / kColumns;
    const int h = clientH / kRows;
    // A 170 x 60 client gives cells of 21 x 20 and a 169 x 61 image.
    if (w < 4 || h < 4 || !image_.Create(kColumns * w + 1, kRows * h + 1)) return false;
    cellW_ = w;
    cellH_ = h;
    image_.Frame(0, 0, image_.Width(), image_.Height(), kBlack);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int x = c * cellW_;
            const int y = r * cellH_;
            // One pixel larger than the cell, so neighbours share a border line.
            image_.Frame(x, y, cellW_ + 1, cellH_ + 1, kWhite);
            image_.Frame(x + 1, y + 1, cellW_ - 1, cellH_ - 1, kBlack);
            DrawCell(r * kColumns + c, colours[r * kColumns + c]);
        }
    }
    return true;
}

void ColourPalette::DrawCell(int index, uint32_t colour) {
    if (image_.Empty() || index < 0 || index >= kCells) return;
    const int x = (index % kColumns) * cellW_;
    const int y = (index / kColumns) * cellH_;
    image_.FillRect(x + 2, y + 2, cellW_ - 3, cellH_ - 3, colour & 0xFFFFFFu);
}

int ColourPalette::CellAt(int x, int y) const {
    if (cellW_ <= 0 || cellH_ <= 0) return 0;
    // Division toward zero: the pixel left of or above the first cell still belongs to it.
    const int column = std::clamp((x - 1) / cellW_, 0, kColumns - 1);
    // With cellH_ 20, y = 20 gives row 0 and y = 21 row 1: a shared border belongs to the cell
    // above.
    const int row = std::clamp((y - 1) / cellH_, 0, kRows - 1);
    return row * kColumns + column;
}

}  // namespace nibora

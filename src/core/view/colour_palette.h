#pragma once
// The 24-colour palette of the colour chooser drawn into an RgbImage: 3 rows of 8 cells,
// cell (row r, column c) showing colour 8 r + c, each a white frame, a black frame inset
// by one pixel and the colour inset by two, inside a black outline.
#include <array>
#include <cstdint>

#include "image/rgb_image.h"

namespace nibora {

class ColourPalette {
public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 3;
    static constexpr int kCells = kColumns * kRows;

    // Cells from the client size (each at least 4 x 4 pixels); the image becomes
    // (8 cellW + 1) x (3 cellH + 1). False when the size is too small or the image cannot
    // be made.
    bool SetUp(int clientW, int clientH, const std::array<uint32_t, kCells>& colours);
    // Redraws one cell's colour box.
    void DrawCell(int index, uint32_t colour);
    // The cell under a point of the image; points outside count as the nearest cell.
    int CellAt(int x, int y) const;

    const RgbImage& Image() const { return image_; }
    int CellW() const { return cellW_; }
    int CellH() const { return cellH_; }

private:
    RgbImage image_;
    int cellW_ = 0;
    int cellH_ = 0;
};

}  // namespace nibora

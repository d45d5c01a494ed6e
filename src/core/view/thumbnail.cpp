/*
 * Shrinks a picture by averaging 64 samples for each target pixel. The target size is worked out
 * first; then the sample columns are tabulated once for the whole picture, while the eight row
 * pointers are set up anew for each target row. Positions are fixed-point numbers with 16 fraction
 * bits.
 */
#include "view/thumbnail.h"

#include <algorithm>
#include <vector>

namespace nibora {

void ThumbnailSize(int32_t w, int32_t h, int32_t side, int32_t& outW, int32_t& outH) {
    if (w <= side && h <= side) {
        outW = w;
        outH = h;
        return;
    }
    const auto scaled = [side](int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<double>(a) * side / b + 0.5);
    };
    // Tries the full height first: with side 100, 300 x 400 gives width 75 and keeps it, while 400
    // x 300 gives 133, so the width becomes 100 and the height 75.
    const int32_t widthForHeight = scaled(w, h);
    if (widthForHeight < side) {
        outW = widthForHeight;
        outH = side;
    } else {
        outW = side;
        outH = scaled(h, w);
    }
    // A very long, thin canvas would round its short side to 0.
    outW = std::max(outW, 1);
    outH = std::max(outH, 1);
}

bool MakeThumbnail(const RgbImage& canvas, int32_t side, RgbImage& thumbnail) {
    if (canvas.Empty() || side < 1) return false;
    const int32_t w = canvas.Width(), h = canvas.Height();
    int32_t tw, th;
    ThumbnailSize(w, h, side, tw, th);
    if (!thumbnail.Create(tw, th)) return false;
    // Canvas pixels per target pixel: 300 onto 100 gives 196608, an eighth of which is 0.375
    // pixel, so target column 0 samples columns 0, 0, 0, 1, 1, 1, 2, 2.
    const int64_t stepX = static_cast<int64_t>(static_cast<double>(w) / tw * 65536);
    const int64_t stepY = static_cast<int64_t>(static_cast<double>(h) / th * 65536);
    // The 8 sample columns of every target column, clamped to the last canvas column.
    std::vector<int32_t> cols(static_cast<size_t>(tw) * 8);
    for (int32_t j = 0; j < tw; ++j)
        for (int a = 0; a < 8; ++a)
            cols[static_cast<size_t>(j) * 8 + a] =
                static_cast<int32_t>(std::min<int64_t>((j * stepX + a * (stepX >> 3)) >> 16, w - 1));
    for (int32_t i = 0; i < th; ++i) {
        const uint32_t* rows[8];
        for (int b = 0; b < 8; ++b)
            rows[b] = canvas.Row(static_cast<int32_t>(std::min<int64_t>((i * stepY + b * (stepY >> 3)) >> 16, h - 1)));
        uint32_t* d = thumbnail.Row(i);
        for (int32_t j = 0; j < tw; ++j) {
            const int32_t* c = &cols[static_cast<size_t>(j) * 8];
            uint32_t rb = 0, g = 0;
            for (int b = 0; b < 8; ++b)
                for (int a = 0; a < 8; ++a) {
                    const uint32_t p = rows[b][c[a]];
                    rb += p & 0x00FF00FFu;  // 64 x 255 still fits in 16 bits
                    g += p & 0x0000FF00u;
                }
            // The shift divides by the 64 samples; the masks drop the remainders that slide into
            // the byte below. The top byte becomes 0.
            d[j] = ((rb >> 6) & 0x00FF00FFu) | ((g >> 6) & 0x0000FF00u);
        }
    }
    return true;
}

}  // namespace nibora

/*
 * Shrinks a layer's coverage to a small grey icon, blending four neighbouring canvas pixels for
 * each icon pixel in fixed-point arithmetic. Icon pixels that fall outside the canvas get a fixed
 * grey.
 */
#include "image/layer.h"

#include <algorithm>
#include <cmath>

namespace nibora {

void BuildThumbnail(Layer& layer, int canvasW, int canvasH) {
    RgbImage& icon = layer.thumbnail;
    if (icon.Width() < kThumbnailWidth || icon.Height() < kThumbnailHeight || canvasW <= 0 ||
        canvasH <= 0)
        return;
    const TileImage& img = layer.image;
    // Sampling step in 12 fraction bits; never enlarge beyond one pixel per canvas pixel.
    const double s = std::min({double{kThumbnailWidth} / canvasW, double{kThumbnailHeight} / canvasH, 1.0});
    // A 52 x 58 canvas gives s = 0.5 and f = 8192, two canvas pixels per icon pixel.
    const int f = static_cast<int>(4096.0 / s);
    // The icon's centre samples the canvas centre.
    int g = (canvasH / 2) * 4096 - f * (kThumbnailHeight / 2);
    const int m0 = (canvasW / 2) * 4096 - f * (kThumbnailWidth / 2);
    for (int row = 0; row < kThumbnailHeight; ++row, g += f) {
        uint32_t* out = icon.Row(row);
        if (g < 0 || (g >> 12) >= canvasH) {
            std::fill(out, out + kThumbnailWidth, kThumbnailOutside);
            continue;
        }
        const int y = g >> 12;
        const int wy = (g >> 4) & 255;
        int m = m0;
        for (int col = 0; col < kThumbnailWidth; ++col, m += f) {
            if (m < 0 || (m >> 12) >= canvasW) {
                out[col] = kThumbnailOutside;
                continue;
            }
            const int x = m >> 12;
            const int wx = (m >> 4) & 255;
            const int p00 = img.GetPixel(x, y), p10 = img.GetPixel(x + 1, y);
            const int p01 = img.GetPixel(x, y + 1), p11 = img.GetPixel(x + 1, y + 1);
            // Weights add up to 255 but each pass divides by 256, so full coverage with wy = 0
            // gives 65025 * 255 / 256 = 64770, then 253, and a grey of 2.
            const int v = (((255 - wx) * p01 + wx * p11) * wy / 256 +
                           ((255 - wx) * p00 + wx * p10) * (255 - wy) / 256) / 256;
            out[col] = static_cast<uint32_t>(255 - v) * 0x010101u;
        }
    }
    // The early return above skips this, so an icon that was not drawn keeps its stale mark.
    layer.thumbnailStale = 0;
}

}  // namespace nibora

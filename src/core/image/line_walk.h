#pragma once
// The pixel walks shared by the line and outline drawing of RgbImage and BitImage.
#include <cstdint>
#include <cstdlib>

namespace nibora {

// Visits the pixels of the line from (x1, y1) to (x2, y2): one step per pixel along the
// longer axis, starting at the first point and stopping before the last, with the other
// coordinate advanced by a fixed-point slope of FracBits fraction bits that starts half a
// pixel in; then the end point itself. A zero-length line visits its point once.
template <int FracBits, class Plot>
void WalkLine(int x1, int y1, int x2, int y2, Plot&& plot) {
    const int64_t dx = int64_t{x2} - x1;
    const int64_t dy = int64_t{y2} - y1;
    const int64_t adx = std::llabs(dx);
    const int64_t ady = std::llabs(dy);
    const int64_t one = int64_t{1} << FracBits;
    if (adx >= ady && adx > 0) {
        const int64_t step = dx > 0 ? 1 : -1;
        const int64_t slope = dy * one / adx;  // truncates toward zero
        int64_t minor = int64_t{y1} * one + one / 2;
        int64_t x = x1;
        for (int64_t i = 0; i < adx; ++i, x += step, minor += slope)
            plot(static_cast<int>(x), static_cast<int>(minor >> FracBits));
    } else if (ady > 0) {
        const int64_t step = dy > 0 ? 1 : -1;
        const int64_t slope = dx * one / ady;
        int64_t minor = int64_t{x1} * one + one / 2;
        int64_t y = y1;
        for (int64_t i = 0; i < ady; ++i, y += step, minor += slope)
            plot(static_cast<int>(minor >> FracBits), static_cast<int>(y));
    }
    plot(x2, y2);
}

// Visits every pixel of the outline of the rect (x, y, w, h) exactly once, so an
// inverting plot leaves no corner restored.
template <class Plot>
void WalkFrame(int x, int y, int w, int h, Plot&& plot) {
    if (w <= 0 || h <= 0) return;
    const int right = x + w - 1;
    const int bottom = y + h - 1;
    for (int i = x; i <= right; ++i) plot(i, y);
    if (h > 1)
        for (int i = x; i <= right; ++i) plot(i, bottom);
    for (int j = y + 1; j < bottom; ++j) {
        plot(x, j);
        if (w > 1) plot(right, j);
    }
}

}  // namespace nibora

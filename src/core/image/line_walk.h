#pragma once
// The pixel walks shared by the line and outline drawing of RgbImage and BitImage, the
// rubber bands and the dot pen's thin line.
#include <cstdint>
#include <cstdlib>

namespace nibora {

// Visits the pixels of the line from (x1, y1) towards (x2, y2), the last one excluded: one
// step per pixel along the longer axis (x when both are equal), with the other coordinate
// advanced by a fixed-point slope of FracBits fraction bits (truncated toward zero) that
// starts half a pixel in. A zero-length line visits nothing.
template <int FracBits, class Plot>
void WalkLineSteps(int x1, int y1, int x2, int y2, Plot&& plot) {
    const int64_t dx = int64_t{x2} - x1;
    const int64_t dy = int64_t{y2} - y1;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    // a is the coordinate along the longer axis, b the other one.
    const int64_t da = xMajor ? dx : dy, db = xMajor ? dy : dx;
    const int64_t n = std::llabs(da);
    if (n == 0) return;
    const int64_t one = int64_t{1} << FracBits;
    const int64_t step = da > 0 ? 1 : -1;
    const int64_t slope = db * one / n;
    int64_t a = xMajor ? x1 : y1;
    int64_t b = (xMajor ? int64_t{y1} : int64_t{x1}) * one + one / 2;
    for (int64_t i = 0; i < n; ++i, a += step, b += slope) {
        const int minor = static_cast<int>(b >> FracBits);
        if (xMajor) plot(static_cast<int>(a), minor);
        else plot(minor, static_cast<int>(a));
    }
}

// WalkLineSteps, then the end point itself; a zero-length line visits its point once.
template <int FracBits, class Plot>
void WalkLine(int x1, int y1, int x2, int y2, Plot&& plot) {
    WalkLineSteps<FracBits>(x1, y1, x2, y2, plot);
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

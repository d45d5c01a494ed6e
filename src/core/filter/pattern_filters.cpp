/*
 * Draws patterns that don't read the layer's content. Pixels outside the pattern get -1, which the
 * row output skips, so what lies there stays. The line filter draws random runs across the height,
 * the width or both; the check filter derives each pixel from its coordinates alone and needs no
 * random numbers.
 */
#include "filter/pattern_filters.h"

#include <algorithm>
#include <vector>

#include "draw/random.h"

namespace nibora {
namespace {

// The starts and thicknesses of lines across [first, last]: calls line(start, thickness).
template <typename Line>
void LineRuns(Random& random, int first, int last, int minWidth, int maxWidth, int minGap, int maxGap, Line&& line) {
    const uint32_t gaps = static_cast<uint32_t>(maxGap - minGap + 1);
    const uint32_t widths = static_cast<uint32_t>(maxWidth - minWidth + 1);
    int64_t g = first + static_cast<int64_t>(random.Rand32() % gaps);
    // With a fixed gap the remainder above is 0, so the first line comes after one whole gap.
    // Otherwise it starts 0 to maxGap - minGap pixels in: gaps of 5 to 10 give an offset of 0 to
    // 5.
    if (minGap == maxGap) g += minGap;
    while (g <= last) {
        int64_t t = minWidth + static_cast<int64_t>(random.Rand32() % widths);
        // Cuts the last line at the edge: with last = 99, a start of 97 and a thickness of 5 leave
        // 3.
        t = std::min<int64_t>(t, last - g + 1);
        line(static_cast<int>(g), static_cast<int>(t));
        g += t + static_cast<int64_t>(random.Rand32() % gaps) + minGap;
    }
}

}  // namespace

bool DottedLinesFilter(const FilterValues& v, FilterRun& run) {
    const Box r = run.rect;
    if (r.Empty() || !run.random) return true;
    const int minWidth = std::clamp(v.slider[0], 1, 100);
    // Raising the maximum to the minimum keeps the counts in LineRuns at 1 or more, so its
    // remainders never divide by zero. Minimums of 1 also make its loop advance.
    const int maxWidth = std::max(std::clamp(v.slider[1], 1, 100), minWidth);
    const int minGap = std::clamp(v.slider[2], 1, 400);
    const int maxGap = std::max(std::clamp(v.slider[3], 1, 400), minGap);
    std::vector<int16_t> row;
    try {
        row.assign(static_cast<size_t>(r.Width()), -1);
    } catch (const std::exception&) {
        return false;
    }
    run.SetRange(2);
    if (v.check[0] != 0) {
        std::vector<int16_t> full(static_cast<size_t>(r.Width()), 255);
        LineRuns(*run.random, r.y1, r.y2, minWidth, maxWidth, minGap, maxGap, [&](int start, int t) {
            for (int y = start; y < start + t; ++y) FilterOutputRow(run, r.x1, y, full.data(), r.Width());
        });
    }
    run.Step();
    if (v.check[1] != 0) {
        // Vertical lines are collected in one row mask, then that row is written at each y. The
        // horizontal runs are drawn by lot first, so switching them off changes where these fall.
        LineRuns(*run.random, r.x1, r.x2, minWidth, maxWidth, minGap, maxGap, [&](int start, int t) {
            for (int x = start; x < start + t; ++x) row[static_cast<size_t>(x - r.x1)] = 255;
        });
        for (int y = r.y1; y <= r.y2; ++y) FilterOutputRow(run, r.x1, y, row.data(), r.Width());
    }
    run.Step();
    return true;
}

bool CheckPatternFilter(const FilterValues& v, FilterRun& run) {
    const Box r = run.rect;
    if (r.Empty()) return true;
    const int a = std::clamp(v.slider[0], 2, 400);
    const int b = v.check[0] != 0 ? a : std::clamp(v.slider[1], 2, 400);
    std::vector<int16_t> out;
    try {
        out.resize(static_cast<size_t>(r.Width()));
    } catch (const std::exception&) {
        return false;
    }
    // Negative coordinates are first raised by whole canvas widths or heights.
    auto raise = [](int64_t c, int size) {
        // Remainders of negative numbers would be negative and break the bands. For size 100, -3
        // becomes 97 and -250 becomes 50.
        if (c < 0 && size > 0) c += (static_cast<int64_t>(-c) + size - 1) / size * size;
        return c;
    };
    run.SetRange(r.Height());
    for (int y = r.y1; y <= r.y2; ++y) {
        // Band is 0 or 1. A pixel is set where its row and column bands agree, so the square at
        // the origin is filled.
        const int64_t band = raise(y, run.canvasHeight) % (2 * b) / b;
        for (int x = r.x1; x <= r.x2; ++x)
            out[static_cast<size_t>(x - r.x1)] = raise(x, run.canvasWidth) % (2 * a) / a == band ? 255 : -1;
        FilterOutputRow(run, r.x1, y, out.data(), r.Width());
        run.Step();
    }
    return true;
}

}  // namespace nibora

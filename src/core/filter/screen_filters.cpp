/*
 * Turns grey or a fixed density into dot patterns by comparing each pixel with a repeating,
 * rotated cell. Halftone reads the source and tests its darkness against a table of thresholds.
 * The two tone filters ignore the source: they differ only in how they fill a ScreenTone, and then
 * share one row generator. Positions are taken from the coordinate origin rather than from the
 * rectangle's corner, so the pattern's place doesn't depend on the area being filtered.
 */
#include "filter/screen_filters.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "image/tile_image.h"

namespace nibora {
namespace {

constexpr double kDegree = 0.017453292519943295;

// The built-in remainder keeps the sign of v: for a = 8, -1 has to become 7 to index a cell.
int FloorMod(int v, int a) {
    const int m = v % a;
    return m < 0 ? m + a : m;
}

bool RunTone(const ScreenTone& tone, FilterRun& run) {
    const Box r = run.rect;
    if (r.Empty()) return true;
    std::vector<int16_t> out;
    try {
        out.resize(static_cast<size_t>(r.Width()));
    } catch (const std::exception&) {
        return false;
    }
    run.SetRange(r.Height());
    for (int y = r.y1; y <= r.y2; ++y) {
        ScreenToneRow(tone, r.x1, r.x2, y, out.data());
        FilterOutputRow(run, r.x1, y, out.data(), r.Width());
        run.Step();
    }
    return true;
}

}  // namespace

std::vector<int> HalftoneCell(int a) {
    const size_t count = static_cast<size_t>(a) * a;
    std::vector<double> key(count);
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < a; ++j) {
            // Needs a of at least 2, or a - 1 would be zero; the caller clamps to that.
            const double u = 2 * (static_cast<double>(i) / (a - 1) - 0.5);
            const double v = 2 * (static_cast<double>(j) / (a - 1) - 0.5);
            key[static_cast<size_t>(i) * a + j] = std::clamp(1 - (v * v + u * u), -1.0, 1.0);
        }
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t{0});
    // Ranks the positions from the corners, with the lowest key, to the centre. The stable sort
    // keeps equal keys in index order, so the table is the same on each run.
    std::stable_sort(order.begin(), order.end(), [&](size_t p, size_t q) { return key[p] < key[q]; });
    std::vector<int> cell(count);
    // Thresholds spread evenly from 0 to at most 254: for a = 2 they are 0, 63, 127 and 191. A
    // level of 255 therefore passes them all and a level of 0 none.
    for (size_t k = 0; k < count; ++k)
        cell[order[k]] = static_cast<int>(static_cast<int64_t>(k) * 255 / static_cast<int64_t>(count));
    return cell;
}

bool HalftoneFilter(const FilterValues& v, FilterRun& run) {
    const Box r = run.rect;
    if (r.Empty() || !run.source) return true;
    // Antialiasing makes the cell four times finer and averages 5 x 5 positions around each pixel
    // (e = 2). Without it e is 0 and a single position decides.
    const int q = v.check[0] != 0 ? 4 : 1;
    const int a = std::clamp(v.slider[0], 2, 100) * q;
    const int e = q / 2;
    const double angle = v.slider[1] * kDegree;
    std::vector<int> cell, weight;
    std::vector<uint8_t> src;
    std::vector<int16_t> out;
    try {
        cell = HalftoneCell(a);
        for (int dy = -e; dy <= e; ++dy)
            for (int dx = -e; dx <= e; ++dx) weight.push_back((e - std::abs(dx) + 1) * (e - std::abs(dy) + 1) * 255);
        src.resize(static_cast<size_t>(r.Width()));
        out.resize(static_cast<size_t>(r.Width()));
    } catch (const std::exception&) {
        return false;
    }
    // The weights along one axis, 1 2 3 2 1, add up to (e + 1)^2 = 9, so both axes give 81.
    // Dividing by it brings a full sum back to 255.
    const int norm = (e + 1) * (e + 1) * (e + 1) * (e + 1);
    run.SetRange(r.Height());
    for (int y = r.y1; y <= r.y2; ++y) {
        ReadRow(*run.source, r.x1, y, r.Width(), src.data());
        for (int x = r.x1; x <= r.x2; ++x) {
            const int level = 255 - src[static_cast<size_t>(x - r.x1)];
            const double qx = static_cast<double>(x) * q, qy = static_cast<double>(y) * q;
            const double radius = std::sqrt(qx * qx + qy * qy);
            const double phi = std::atan2(qy, qx) + angle;
            const int cx = FloorMod(static_cast<int>(std::round(std::cos(phi) * radius)), a);
            const int cy = FloorMod(static_cast<int>(std::round(std::sin(phi) * radius)), a);
            int sum = 0;
            size_t w = 0;
            for (int dy = -e; dy <= e; ++dy) {
                const int row = FloorMod(cy + dy, a);
                // w has to run in the same dy, dx order in which the weights were pushed.
                for (int dx = -e; dx <= e; ++dx, ++w)
                    if (cell[static_cast<size_t>(row) * a + FloorMod(cx + dx, a)] < level) sum += weight[w];
            }
            out[static_cast<size_t>(x - r.x1)] = static_cast<int16_t>(255 - std::min(sum / norm, 255));
        }
        FilterOutputRow(run, r.x1, y, out.data(), r.Width());
        run.Step();
    }
    return true;
}

ScreenTone ToneFromLinesPerInch(int dpi, int lines10, int density, int angle, bool antialias) {
    ScreenTone t;
    // lines10 is in tenths: 600 dpi with 600 means 60 lines per inch and a period of 10 pixels.
    t.period = std::clamp(dpi, 1, 2400) / (std::clamp(lines10, 10, 4000) * 0.1);
    t.density = std::clamp(density, 1, 100);
    t.angle = angle;
    t.antialias = antialias;
    return t;
}

void ScreenToneRow(const ScreenTone& tone, int x1, int x2, int y, int16_t* out) {
    const double f = tone.period;
    const int p = tone.density;
    // Above 50 percent the dot is sized for the remainder and the result inverted at the end. The
    // radius thus stays below half the period, about 0.4 f at most, and a dot never leaves its
    // cell.
    const int pp = p <= 50 ? p : 100 - p;
    // The constant is 1 / (100 pi), so the circle's area is pp percent of the cell: f = 10 and pp
    // = 50 give r2 = 15.9 and an area of 50 out of 100.
    const double r2 = f * f * pp * 0.003183098861837907;
    const double theta = -tone.angle * kDegree;
    const double c = std::cos(theta), s = std::sin(theta);
    double X = x1 * c - y * s;
    double Y = x1 * s + y * c;
    // One pixel to the right moves the rotated point by (c, s), which saves a rotation per pixel.
    // Each row starts afresh, so rounding errors don't build up from row to row.
    for (int x = x1; x <= x2; ++x, X += c, Y += s) {
        // Offset from the cell's centre: f = 10 and X = 23 give 23 - 25 = -2. Floor keeps this
        // right for negative X too: -3 gives 2.
        const double gx = X - (f * std::floor(X / f) + f / 2);
        const double gy = Y - (f / 2 + f * std::floor(Y / f));
        int k;
        if (!tone.antialias) {
            k = gx * gx + gy * gy < r2 ? 255 : 0;
        } else {
            double sx2[5], sy2[5];
            for (int i = 0; i < 5; ++i) {
                const double sy = gy + 0.2 * i, sx = gx + 0.2 * i;
                sy2[i] = sy * sy;
                sx2[i] = sx * sx;
            }
            // Rounded sums are monotonic, so the smallest and largest squares decide the
            // common cases (all 25 sub-samples outside or inside the dot) exactly.
            const auto [xMin, xMax] = std::minmax_element(sx2, sx2 + 5);
            const auto [yMin, yMax] = std::minmax_element(sy2, sy2 + 5);
            if (*xMin + *yMin >= r2) {
                k = 0;
            } else if (*xMax + *yMax < r2) {
                k = 255;
            } else {
                int sum = 0;
                for (int i = 0; i < 5; ++i)
                    for (int j = 0; j < 5; ++j)
                        if (sx2[j] + sy2[i] < r2) sum += 255;
                // The share of sub-samples inside the dot, rounded down: 13 of 25 give 132.
                k = sum / 25;
            }
        }
        out[x - x1] = static_cast<int16_t>(p > 50 ? 255 - k : k);
    }
}

bool ToneLinesFilter(const FilterValues& v, FilterRun& run) {
    return RunTone(ToneFromLinesPerInch(v.field[0], v.field[1], v.field[2], v.field[3], v.check[0] != 0), run);
}

bool ToneSizeFilter(const FilterValues& v, FilterRun& run) {
    ScreenTone t;
    // The slider counts tenths of a pixel: 35 gives a period of 3.5.
    t.period = std::clamp(v.slider[0], 10, 1000) * 0.1;
    t.density = std::clamp(v.slider[1], 1, 100);
    t.angle = v.slider[2];
    t.antialias = v.check[0] != 0;
    return RunTone(t, run);
}

}  // namespace nibora

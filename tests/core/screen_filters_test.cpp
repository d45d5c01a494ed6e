// Halftone and the screen tones: the threshold cell, the dot pitch and angle measured on
// the output, coverage by density, and the colour swap above 50 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "filter/screen_filters.h"
#include "filter_fixture.h"

namespace nibora {
namespace {

// Centroids of the dots (4-connected inked regions) of a w x h tone, away from the border.
std::vector<std::pair<double, double>> DotCentres(const ScreenTone& tone, int w, int h) {
    std::vector<int16_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) ScreenToneRow(tone, 0, w - 1, y, px.data() + static_cast<size_t>(y) * w);
    std::vector<char> seen(px.size(), 0);
    std::vector<std::pair<double, double>> centres;
    for (int i = 0; i < w * h; ++i) {
        if (seen[i] || px[i] == 0) continue;
        std::vector<int> stack{i};
        seen[i] = 1;
        double sx = 0, sy = 0, sw = 0;
        bool border = false;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int x = p % w, y = p / w;
            border = border || x == 0 || y == 0 || x == w - 1 || y == h - 1;
            sx += x * px[p];
            sy += y * px[p];
            sw += px[p];
            const int next[4] = {p - 1, p + 1, p - w, p + w};
            for (int q : next) {
                if (q < 0 || q >= w * h || seen[q] || px[q] == 0) continue;
                if (std::abs(q % w - x) > 1) continue;
                seen[q] = 1;
                stack.push_back(q);
            }
        }
        if (!border) centres.push_back({sx / sw, sy / sw});
    }
    return centres;
}

TEST(ScreenTone, DotPitchAndAngleFollowLinesPerInch) {
    struct Case {
        int dpi, lines10, angle;
    };
    const Case cases[] = {{600, 600, 45}, {600, 600, 0}, {350, 600, 30}, {1200, 850, -15}, {600, 300, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi " + std::to_string(c.lines10) + " angle " + std::to_string(c.angle));
        const ScreenTone tone = ToneFromLinesPerInch(c.dpi, c.lines10, 10, c.angle, true);
        const double pitch = c.dpi / (c.lines10 / 10.0);
        EXPECT_DOUBLE_EQ(tone.period, pitch);
        const auto centres = DotCentres(tone, 240, 240);
        ASSERT_GT(centres.size(), 20u);
        // Each dot's nearest neighbour: at the pitch, in a direction of the screen's grid.
        int checked = 0;
        for (const auto& a : centres) {
            double best = 1e9, bx = 0, by = 0;
            for (const auto& b : centres) {
                const double dx = b.first - a.first, dy = b.second - a.second;
                const double d = std::hypot(dx, dy);
                if (d > 0.5 && d < best) {
                    best = d;
                    bx = dx;
                    by = dy;
                }
            }
            EXPECT_NEAR(best, pitch, 1.0);
            // Measured with rows growing downwards, as the formula turns the screen.
            double deg = std::atan2(by, bx) * 180 / M_PI - c.angle;
            deg = std::fmod(std::fmod(deg, 90.0) + 90.0, 90.0);
            EXPECT_LT(std::min(deg, 90.0 - deg), 1.0);
            ++checked;
        }
        EXPECT_GT(checked, 0);
    }
}

TEST(ScreenTone, CoverageFollowsDensityAndSwapsAboveHalf) {
    auto coverage = [](int density, bool aa) {
        const ScreenTone t = ToneFromLinesPerInch(600, 600, density, 45, aa);
        std::vector<int16_t> row(200);
        long sum = 0;
        for (int y = 0; y < 200; ++y) {
            ScreenToneRow(t, 0, 199, y, row.data());
            for (int v : row) sum += v;
        }
        return sum / (200.0 * 200 * 255);
    };
    EXPECT_NEAR(coverage(10, false), 0.10, 0.01);
    EXPECT_NEAR(coverage(10, true), 0.10, 0.01);
    EXPECT_NEAR(coverage(30, true), 0.30, 0.01);
    EXPECT_NEAR(coverage(50, true), 0.50, 0.01);
    EXPECT_NEAR(coverage(51, true), 0.51, 0.015);
    EXPECT_NEAR(coverage(90, true), 0.90, 0.01);
    // 51 draws white dots on black: the same dots as 49, inverted.
    const ScreenTone a = ToneFromLinesPerInch(600, 600, 49, 45, false);
    const ScreenTone b = ToneFromLinesPerInch(600, 600, 51, 45, false);
    std::vector<int16_t> ra(100), rb(100);
    for (int y = 0; y < 50; ++y) {
        ScreenToneRow(a, 0, 99, y, ra.data());
        ScreenToneRow(b, 0, 99, y, rb.data());
        for (int x = 0; x < 100; ++x) ASSERT_EQ(ra[x], 255 - rb[x]);
    }
    // Settings beyond the dialog's limits are clamped.
    EXPECT_DOUBLE_EQ(ToneFromLinesPerInch(9000, 1, 0, 0, true).period, 2400.0);
    EXPECT_EQ(ToneFromLinesPerInch(600, 600, 300, 0, true).density, 100);
}

// The filter rewrites the whole rectangle from the formula, whatever was there.
TEST(ScreenTone, FiltersWriteEveryPixelOfTheRectangle) {
    FilterBed bed(70, 50, 5, 9);
    bed.Fill([](int x, int y) { return Speckle(x, y); });
    FilterValues v;
    v.field = {600, 600, 10, 45};
    v.check[0] = 1;
    const Box rect{1, 2, 120, 100};  // inside the layer's reach, beyond the canvas on two sides
    ASSERT_TRUE(bed.Run(ToneLinesFilter, v, rect));
    // The formula as written: f = 600 / 60, p' = 10, 5 x 5 sub-samples, X and Y advanced
    // per column.
    const double f = 600 / (600 * 0.1), r2 = f * f * 10 * 0.003183098861837907;
    const double theta = -45 * 0.017453292519943295, c = std::cos(theta), sn = std::sin(theta);
    for (int y = rect.y1; y <= rect.y2; ++y) {
        double X = rect.x1 * c - y * sn, Y = rect.x1 * sn + y * c;
        for (int x = rect.x1; x <= rect.x2; ++x, X += c, Y += sn) {
            const double gx = X - (f * std::floor(X / f) + f / 2), gy = Y - (f / 2 + f * std::floor(Y / f));
            int sum = 0;
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 5; ++j) {
                    const double sx = gx + 0.2 * j, sy = gy + 0.2 * i;
                    if (sx * sx + sy * sy < r2) sum += 255;
                }
            if (bed.Writable(x, y)) {
                ASSERT_EQ(bed.At(x, y), sum / 25) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(bed.At(0, 2), bed.Before(0, 2));
    // By dot size: a period of 10.0 pixels is the same screen.
    FilterBed other(70, 50, 5, 9);
    FilterValues s;
    s.slider = {100, 10, 45};
    s.check[0] = 1;
    ASSERT_TRUE(other.Run(ToneSizeFilter, s, rect));
    for (int y = rect.y1; y <= rect.y2; ++y)
        for (int x = rect.x1; x <= rect.x2; ++x) ASSERT_EQ(other.At(x, y), bed.At(x, y));
}

TEST(Halftone, ThresholdCellRisesTowardsTheCentre) {
    for (int a : {2, 5, 8, 20}) {
        const std::vector<int> cell = HalftoneCell(a);
        std::vector<int> sorted = cell;
        std::sort(sorted.begin(), sorted.end());
        for (int k = 0; k < a * a; ++k) ASSERT_EQ(sorted[k], k * 255 / (a * a));
        // The corners hold the smallest keys, the centre the largest.
        EXPECT_LE(cell[0], cell[(a / 2) * a + a / 2]);
    }
    const std::vector<int> c5 = HalftoneCell(5);
    EXPECT_EQ(c5[12], 24 * 255 / 25);  // the centre: the largest key
}

TEST(Halftone, EmptyAndFullLayers) {
    for (bool aa : {false, true}) {
        FilterBed bed(40, 30);
        bed.Fill([](int x, int) { return x >= 20 ? 255 : 0; });
        FilterValues v;
        v.slider = {6, 30};
        v.check[0] = aa;
        ASSERT_TRUE(bed.Run(HalftoneFilter, v, Box{0, 0, 39, 29}));
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) ASSERT_EQ(bed.At(x, y), x >= 20 ? 255 : 0) << x << "," << y;
    }
}

// A grey layer without anti-aliasing: pixel by pixel the threshold rule at the rotated
// sample position; the ink share follows the grey.
TEST(Halftone, GreyFollowsTheRotatedCell) {
    FilterBed bed(48, 48);
    bed.Fill([](int, int) { return 100; });
    FilterValues v;
    v.slider = {8, 30};
    v.check[0] = 0;
    ASSERT_TRUE(bed.Run(HalftoneFilter, v, Box{0, 0, 47, 47}));
    const std::vector<int> cell = HalftoneCell(8);
    int inked = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const double r = std::sqrt(double(x) * x + double(y) * y);
            const double phi = std::atan2(double(y), double(x)) + 30 * 0.017453292519943295;
            const int cx = ((static_cast<int>(std::round(std::cos(phi) * r)) % 8) + 8) % 8;
            const int cy = ((static_cast<int>(std::round(std::sin(phi) * r)) % 8) + 8) % 8;
            ASSERT_EQ(bed.At(x, y), cell[cy * 8 + cx] < 155 ? 0 : 255) << x << "," << y;
            inked += bed.At(x, y) == 255;
        }
    EXPECT_NEAR(inked / (48.0 * 48), 100 / 255.0, 0.06);
}

}  // namespace
}  // namespace nibora

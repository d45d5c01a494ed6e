// The pixel line walks: the dot pen's Bresenham walk and 16.16 walk, and the fixed-point
// walk of the image lines and rubber bands, point by point and in order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "draw/dot_line.h"
#include "draw/draw_context.h"
#include "image/line_walk.h"
#include "image/tile_image.h"

namespace nibora {
namespace {

using Points = std::vector<std::pair<int, int>>;

// Notes every pixel the walks write, in order, and writes none.
struct Recorder : DrawContext {
    TileImage image;
    mutable Points points;
    Recorder() { target = &image; }
    int ComputeValue(const TileImage&, int x, int y, int, int) const override {
        points.emplace_back(x, y);
        return -1;
    }
};

Points Bresenham(int x0, int y0, int x1, int y1, bool skipFirst) {
    Recorder r;
    WalkLine(r, x0, y0, x1, y1, 255, skipFirst, PlotKind::Plot1);
    return r.points;
}

Points Dda(int x0, int y0, int x1, int y1) {
    Recorder r;
    WalkLineDDA(r, x0, y0, x1, y1, 255, PlotKind::Plot1);
    return r.points;
}

template <int FracBits>
Points FixedPoint(int x0, int y0, int x1, int y1) {
    Points p;
    WalkLine<FracBits>(x0, y0, x1, y1, [&](int x, int y) { p.emplace_back(x, y); });
    return p;
}

// The walks' rules in closed form: point k of the walk, counted from the start.

// Bresenham (x along the longer axis, x on ties): point k is (x0 + sx k, y0 + sy j) with
// j = k dy / dx rounded to nearest, halves away from the start; k runs from 0 (1 with
// skip-first) to dx, so the end point is always the last.
Points BresenhamRule(int x0, int y0, int x1, int y1, bool skipFirst) {
    Points p;
    const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
    const int a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
    const int da = std::abs(xMajor ? x1 - x0 : y1 - y0), db = std::abs(xMajor ? y1 - y0 : x1 - x0);
    const int sa = (xMajor ? x1 < x0 : y1 < y0) ? -1 : 1, sb = (xMajor ? y1 < y0 : x1 < x0) ? -1 : 1;
    for (int k = skipFirst ? 1 : 0; k <= da; ++k) {
        const int a = a0 + sa * k, b = b0 + sb * (da == 0 ? 0 : (2 * db * k + da) / (2 * da));
        if (xMajor) p.emplace_back(a, b);
        else p.emplace_back(b, a);
    }
    return p;
}

// 16.16: the minor coordinate accumulates from the start in whole 65536ths and is rounded
// by adding half; |dx| = |dy| goes along y; the end point is left out.
Points DdaRule(int x0, int y0, int x1, int y1) {
    Points p;
    const int64_t dx = x1 - x0, dy = y1 - y0;
    if (std::llabs(dx) > std::llabs(dy)) {
        const int64_t slope = dy * 65536 / dx;
        for (int64_t k = 0; k < std::llabs(dx); ++k) {
            const int64_t acc = y0 * int64_t{65536} + k * (dx < 0 ? -slope : slope);
            p.emplace_back(static_cast<int>(x0 + (dx < 0 ? -k : k)), static_cast<int>((acc + 32768) >> 16));
        }
    } else {
        for (int64_t k = 0; k < std::llabs(dy); ++k) {
            const int64_t slope = dx * 65536 / dy;
            const int64_t acc = x0 * int64_t{65536} + k * (dy < 0 ? -slope : slope);
            p.emplace_back(static_cast<int>((acc + 32768) >> 16), static_cast<int>(y0 + (dy < 0 ? -k : k)));
        }
    }
    return p;
}

// Along the longer axis (x on ties), the other coordinate starting half a pixel in and
// advancing by the truncated slope in FracBits fraction bits; the last point excluded, then
// the end point itself.
template <int FracBits>
Points FixedPointRule(int x0, int y0, int x1, int y1) {
    Points p;
    const int64_t one = int64_t{1} << FracBits;
    const int64_t dx = x1 - x0, dy = y1 - y0, n = std::max(std::llabs(dx), std::llabs(dy));
    for (int64_t k = 0; k < n; ++k) {
        if (std::llabs(dx) >= std::llabs(dy)) {
            const int64_t minor = y0 * one + one / 2 + k * (dy * one / n);
            p.emplace_back(static_cast<int>(x0 + (dx < 0 ? -k : k)), static_cast<int>(minor >> FracBits));
        } else {
            const int64_t minor = x0 * one + one / 2 + k * (dx * one / n);
            p.emplace_back(static_cast<int>(minor >> FracBits), static_cast<int>(y0 + (dy < 0 ? -k : k)));
        }
    }
    p.emplace_back(x1, y1);
    return p;
}

TEST(LineWalks, WorkedCases) {
    EXPECT_EQ(Bresenham(0, 0, 4, 2, false), (Points{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
    EXPECT_EQ(Bresenham(0, 0, 4, 2, true), (Points{{1, 1}, {2, 1}, {3, 2}, {4, 2}}));
    EXPECT_EQ(Bresenham(0, 0, 1, 3, false), (Points{{0, 0}, {0, 1}, {1, 2}, {1, 3}}));
    EXPECT_EQ(Bresenham(2, 2, 2, 2, false), (Points{{2, 2}}));  // a point is plotted once
    EXPECT_EQ(Bresenham(2, 2, 2, 2, true), Points{});
    EXPECT_EQ(Bresenham(0, 0, 1, 0, true), (Points{{1, 0}}));  // length 1, skip-first: the end

    EXPECT_EQ(Dda(0, 0, 4, 2), (Points{{0, 0}, {1, 1}, {2, 1}, {3, 2}}));
    EXPECT_EQ(Dda(4, 2, 0, 0), (Points{{4, 2}, {3, 2}, {2, 1}, {1, 1}}));
    EXPECT_EQ(Dda(0, 0, -3, 3), (Points{{0, 0}, {-1, 1}, {-2, 2}}));  // a tie goes along y
    EXPECT_EQ(Dda(0, 0, 3, -1), (Points{{0, 0}, {1, 0}, {2, -1}}));
    EXPECT_EQ(Dda(5, 5, 6, 5), (Points{{5, 5}}));  // a single step plots only the start
    EXPECT_EQ(Dda(5, 5, 5, 5), Points{});

    EXPECT_EQ(FixedPoint<16>(0, 0, 3, -1), (Points{{0, 0}, {1, 0}, {2, -1}, {3, -1}}));
    EXPECT_EQ(FixedPoint<18>(3, 3, 3, 3), (Points{{3, 3}}));
}

// Every end point around a few starts, short and long lines, all octants and ties.
TEST(LineWalks, EveryDirectionFollowsItsRule) {
    const std::pair<int, int> starts[] = {{0, 0}, {3, -2}, {-70, 41}};
    std::vector<std::pair<int, int>> offsets;
    for (int dy = -9; dy <= 9; ++dy)
        for (int dx = -9; dx <= 9; ++dx) offsets.emplace_back(dx, dy);
    for (auto [dx, dy] : {std::pair{1000, 7}, {-7, 1000}, {999, -998}, {-640, -640}, {5000, 3}})
        offsets.emplace_back(dx, dy);
    for (auto [x0, y0] : starts) {
        for (auto [dx, dy] : offsets) {
            const int x1 = x0 + dx, y1 = y0 + dy;
            for (bool skip : {false, true})
                ASSERT_EQ(Bresenham(x0, y0, x1, y1, skip), BresenhamRule(x0, y0, x1, y1, skip))
                    << x0 << "," << y0 << " -> " << x1 << "," << y1 << " skip " << skip;
            ASSERT_EQ(Dda(x0, y0, x1, y1), DdaRule(x0, y0, x1, y1)) << x0 << "," << y0 << " -> " << x1 << "," << y1;
            ASSERT_EQ(FixedPoint<16>(x0, y0, x1, y1), FixedPointRule<16>(x0, y0, x1, y1))
                << x0 << "," << y0 << " -> " << x1 << "," << y1;
            ASSERT_EQ(FixedPoint<18>(x0, y0, x1, y1), FixedPointRule<18>(x0, y0, x1, y1))
                << x0 << "," << y0 << " -> " << x1 << "," << y1;
        }
    }
}

}  // namespace
}  // namespace nibora

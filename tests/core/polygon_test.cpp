// The polygon scan converters and the ellipse filler: exact pixels against a plain
// reference, coverage sums of the anti-aliased converter, mirror symmetry of the ellipse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "draw/curves.h"
#include "draw/draw_context.h"
#include "draw/ellipse.h"
#include "draw/polygon.h"
#include "draw/random.h"
#include "image/tile_image.h"

namespace nibora {
namespace {

struct Canvas {
    TileImage layer;
    DrawContext dc;
    Canvas(int w, int h) {
        layer.Init(w, h);
        dc.canvasWidth = w;
        dc.canvasHeight = h;
        dc.target = &layer;
        dc.drawType = DrawType::Overwrite;
    }
    int At(int x, int y) const { return layer.GetPixel(x, y); }
};

Polygon Closed(const std::vector<std::pair<int, int>>& points) {
    Polygon p;
    for (auto [x, y] : points) p.Add(x, y);
    p.Close();
    return p;
}

// Plain scan conversion of one row: pixel x is covered when, on the sample line
// y * 16 + 2, it lies between crossing j and j + 1 (both ends included) for some j after
// which the winding number is not 0, the row having an even, non-zero number of crossings.
std::vector<bool> ReferenceRow(const Polygon& poly, int y, int x0, int width) {
    std::vector<bool> covered(static_cast<size_t>(width), false);
    const auto& v = poly.Vertices();
    const int64_t s = int64_t{y} * 16 + 2;
    std::vector<std::pair<int64_t, int>> c;
    for (size_t i = 0; i + 1 < v.size(); ++i) {
        PolygonVertex a = v[i], b = v[i + 1];
        const int dir = a.y16 < b.y16 ? 1 : -1;
        if (a.y16 > b.y16) std::swap(a, b);
        if (s < a.y16 || s > b.y16 || a.y16 == b.y16) continue;
        c.emplace_back(a.x + (int64_t{b.x} - a.x) * (s - a.y16) / (int64_t{b.y16} - a.y16), dir);
    }
    if (c.empty() || c.size() % 2) return covered;
    std::sort(c.begin(), c.end(), [](auto& p, auto& q) { return p.first < q.first; });
    for (int x = x0; x < x0 + width; ++x) {
        int w = 0;
        for (size_t j = 0; j + 1 < c.size(); ++j) {
            w += c[j].second;
            if (w != 0 && x >= c[j].first && x <= c[j + 1].first) covered[static_cast<size_t>(x - x0)] = true;
        }
    }
    return covered;
}

TEST(ScanPolygon, MatchesThePlainRuleOnRandomPolygons) {
    Random r(11);
    for (int trial = 0; trial < 40; ++trial) {
        Canvas c(96, 80);
        // Layers reach beyond the canvas: the target's table decides the reach.
        c.layer.MoveOrigin(-20, -10, false);
        Polygon p;
        const int n = 3 + static_cast<int>(r.Rand32() % 8);
        for (int i = 0; i < n; ++i)
            p.Add(static_cast<int>(r.Rand32() % 140) - 30, static_cast<int>(r.Rand32() % 120) - 25);
        p.Close();
        ASSERT_TRUE(ScanPolygon(c.dc, c.layer, p, 200, PixelSink::StorePlain));
        const Box reach = c.layer.ReachBox(96, 80);
        for (int y = reach.y1; y <= reach.y2; ++y) {
            const std::vector<bool> row = ReferenceRow(p, y, reach.x1, reach.Width());
            for (int x = reach.x1; x <= reach.x2; ++x)
                ASSERT_EQ(c.At(x, y), row[static_cast<size_t>(x - reach.x1)] ? 200 : 0)
                    << "trial " << trial << " pixel " << x << "," << y;
        }
    }
}

TEST(ScanPolygon, DegenerateInputsDrawNothing) {
    Canvas c(64, 64);
    const std::vector<std::vector<std::pair<int, int>>> cases = {
        {{10, 10}},                               // one point
        {{10, 10}, {30, 10}},                     // a segment, closed
        {{5, 20}, {40, 20}, {60, 20}},            // all on one row
        {{10, 10}, {10, 10}, {10, 10}},           // repeated points collapse to one
    };
    for (const auto& pts : cases) {
        const Polygon p = Closed(pts);
        EXPECT_TRUE(ScanPolygon(c.dc, c.layer, p, 255, PixelSink::StorePlain));
        EXPECT_TRUE(FillPolygon(c.dc, p, 255, true));
    }
    EXPECT_EQ(c.layer.CountTiles(), 0);
}

// Runs of a self-overlapping polygon are written once each: a twice-wound square under
// Overlay gives the same pixels as a once-wound one.
TEST(ScanPolygon, NestedWindingsWriteEachPixelOnce) {
    Canvas once(64, 64), twice(64, 64);
    once.dc.drawType = twice.dc.drawType = DrawType::Overlay;
    ScanPolygon(once.dc, once.layer, Closed({{5, 5}, {40, 5}, {40, 40}, {5, 40}}), 100, PixelSink::WriteWithCapture);
    ScanPolygon(twice.dc, twice.layer,
                Closed({{5, 5}, {40, 5}, {40, 40}, {5, 40}, {5, 5}, {40, 5}, {40, 40}, {5, 40}}), 100,
                PixelSink::WriteWithCapture);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(once.At(x, y), twice.At(x, y)) << x << "," << y;
    EXPECT_EQ(once.At(20, 20), 100);
}

TEST(FillPolygon, CoverageOfARectangleAndAreaOfTriangles) {
    {
        // Whole-pixel rectangle: full coverage inside, nothing on the right and bottom edges.
        Canvas c(32, 32);
        FillPolygon(c.dc, Closed({{2, 3}, {10, 3}, {10, 8}, {2, 8}}), 200, true);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 14; ++x)
                ASSERT_EQ(c.At(x, y), (x >= 2 && x < 10 && y >= 3 && y < 8) ? 200 : 0) << x << "," << y;
    }
    Random r(3);
    for (int trial = 0; trial < 20; ++trial) {
        Canvas aa(128, 128), hard(128, 128);
        std::vector<std::pair<int, int>> pts;
        for (int i = 0; i < 3; ++i) pts.emplace_back(static_cast<int>(r.Rand32() % 120) + 4, static_cast<int>(r.Rand32() % 120) + 4);
        const Polygon p = Closed(pts);
        FillPolygon(aa.dc, p, 255, true);
        FillPolygon(hard.dc, p, 255, false);
        const double area = std::abs((pts[1].first - pts[0].first) * double(pts[2].second - pts[0].second) -
                                     (pts[2].first - pts[0].first) * double(pts[1].second - pts[0].second)) / 2;
        double sum = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                sum += aa.At(x, y);
                // Without anti-aliasing every pixel with any coverage gets the density.
                ASSERT_EQ(hard.At(x, y), aa.At(x, y) ? 255 : (hard.At(x, y) ? 255 : 0));
            }
        // Coverage is sampled on four lines per row and rounded down per pixel: the sum
        // stays within a few pixels per row of the true area.
        EXPECT_NEAR(sum / 255, area, 3.0 * 128) << "trial " << trial;
        EXPECT_LE(sum / 255, area + 1);
    }
}

EllipseFrame FrameAt(double degrees, bool mirrored) {
    const double a = degrees * std::numbers::pi / 180;
    return EllipseFrame{std::cos(-a), std::sin(-a), std::cos(a), std::sin(a), mirrored};
}

TEST(FillEllipse, MirrorAndHalfTurnSymmetry) {
    for (double angle : {0.0, 30.0, -75.0}) {
        for (bool antialias : {false, true}) {
            Canvas plain(100, 100), mirrored(100, 100);
            FillEllipse(plain.dc, 50, 50, 30, 12, FrameAt(angle, false), 255, antialias);
            FillEllipse(mirrored.dc, 50, 50, 30, 12, FrameAt(angle, true), 255, antialias);
            double sum = 0, mirroredSum = 0;
            for (int y = 0; y < 100; ++y)
                for (int x = 1; x < 100; ++x) {
                    sum += plain.At(x, y);
                    mirroredSum += mirrored.At(x, y);
                    // Pixels are tested at their top-left corner: x mirrors to 100 - x. (The
                    // 16 samples of an anti-aliased edge pixel do not lie symmetrically in
                    // it, so there only the sums agree.)
                    if (!antialias)
                        ASSERT_EQ(mirrored.At(x, y), plain.At(100 - x, y)) << angle << " " << x << "," << y;
                }
            // About pi * 30 * 12 pixels.
            EXPECT_NEAR(sum / 255, std::numbers::pi * 360, 60) << angle;
            EXPECT_NEAR(mirroredSum / 255, sum / 255, 4) << angle;
        }
    }
}

TEST(FillEllipse, ZeroSizeOrOutsideDrawsNothing) {
    Canvas c(64, 64);
    FillEllipse(c.dc, 30, 30, 0, 10, FrameAt(0, false), 255, true);
    FillEllipse(c.dc, 30, 30, 10, 0, FrameAt(0, false), 255, false);
    FillEllipse(c.dc, -500, 30, 10, 10, FrameAt(0, false), 255, true);
    EXPECT_EQ(c.layer.CountTiles(), 0);
}

// The dot pen's outline shapes: closed, symmetric, and a flat ellipse is a doubled line.
TEST(DrawEllipse, DotOutline) {
    Canvas c(100, 100);
    DrawEllipse(c.dc, 50, 50, 20, 20, FrameAt(0, false), static_cast<int>(PlotKind::Plot1));
    int ink = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const double d = std::hypot(x - 50.0, y - 50.0);
            if (c.At(x, y)) {
                ++ink;
                ASSERT_NEAR(d, 20, 1.5) << x << "," << y;
            }
        }
    EXPECT_GT(ink, 100);
    // Every row of the circle has ink on both sides: the outline is closed.
    for (int y = 31; y <= 69; ++y) {
        EXPECT_GT(c.At(50 - static_cast<int>(std::sqrt(400.0 - (y - 50) * (y - 50))), y) +
                      c.At(49 - static_cast<int>(std::sqrt(400.0 - (y - 50) * (y - 50))), y) +
                      c.At(51 - static_cast<int>(std::sqrt(400.0 - (y - 50) * (y - 50))), y),
                  0)
            << y;
    }
    Canvas flat(100, 100);
    DrawEllipse(flat.dc, 50, 50, 20, 0, FrameAt(0, false), static_cast<int>(PlotKind::Plot1));
    for (int x = 30; x <= 70; ++x) EXPECT_EQ(flat.At(x, 50), 255) << x;
    EXPECT_EQ(flat.At(50, 49) + flat.At(50, 51), 0);
}

TEST(Curves, BezierAndSplineEndsAndDegenerates) {
    Canvas c(120, 120);
    DrawBezier(c.dc, {10, 100}, {10, 10}, {110, 10}, {110, 100}, 0, 0);
    EXPECT_EQ(c.At(10, 100), 255);
    EXPECT_EQ(c.At(110, 100), 255);
    EXPECT_EQ(c.At(60, 32), 255);  // B(0.5) = (60, 32.5)
    Canvas none(64, 64);
    DrawBezier(none.dc, {5, 5}, {5, 5}, {5, 5}, {5, 5}, 0, 0);
    // A spline through a point given twice and a single point draws nothing.
    const SplinePoint single[] = {{20, 20, 1}, {20, 20, 1}};
    DrawSpline(none.dc, single, 0);
    EXPECT_EQ(none.layer.CountTiles(), 0);

    // A spline through collinear points is the straight line through them, repeated
    // points passed over.
    Canvas s(120, 120);
    const SplinePoint line[] = {{10, 30, 1}, {40, 30, 1}, {40, 30, 0}, {100, 30, 1}};
    DrawSpline(s.dc, line, 0);
    for (int x = 10; x <= 100; ++x) ASSERT_EQ(s.At(x, 30), 255) << x;
    EXPECT_EQ(s.At(50, 29) + s.At(50, 31), 0);
    // Through three points of a curve: it passes through the middle one.
    Canvas t(120, 120);
    const SplinePoint arc[] = {{10, 60, 1}, {60, 20, 1}, {110, 60, 1}};
    DrawSpline(t.dc, arc, 0);
    // Points are truncated: a point reached from just below its value lands one short.
    EXPECT_GT(t.At(60, 20) + t.At(59, 20) + t.At(60, 19) + t.At(59, 19), 0);
    EXPECT_GT(t.At(110, 60) + t.At(109, 60) + t.At(110, 59) + t.At(109, 59), 0);
    int above = 0;
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 18; ++y) above += t.At(x, y) != 0;
    EXPECT_EQ(above, 0);  // the curve bulges no higher than its middle point
}

}  // namespace
}  // namespace nibora

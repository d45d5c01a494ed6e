// Rubber bands: inverted window pixels that a second drawing erases.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "view/rubber_band.h"

namespace nibora {
namespace {

// The fixed seed gives the same pixels on every call with the same size. The fourth byte is set to
// 0xFF throughout, so a change to it would show up in the comparisons.
RgbImage RandomBuffer(int w, int h) {
    RgbImage img;
    EXPECT_TRUE(img.Create(w, h));
    std::mt19937 rng(42);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.Row(y)[x] = rng() | 0xFF000000u;
    return img;
}

using Points = std::set<std::pair<int, int>>;

// Pixels that differ, checking that each differs by exactly the inversion.
Points Inverted(const RgbImage& before, const RgbImage& after) {
    Points p;
    for (int y = 0; y < before.Height(); ++y)
        for (int x = 0; x < before.Width(); ++x) {
            const uint32_t a = before.Row(y)[x], b = after.Row(y)[x];
            // A pixel inverted an even number of times counts as unchanged here. That is how the
            // tests notice both a clean erase and an outline that hits one pixel twice.
            if (a == b) continue;
            EXPECT_EQ(a ^ b, 0xFFFFFFu) << x << "," << y;
            p.insert({x, y});
        }
    return p;
}

// The right and bottom edges are exclusive: a rectangle with x = 5 and w = 60 ends at column 64.
// An empty set of points passes.
bool InsideRect(const Points& points, const Rect& r) {
    for (auto [x, y] : points)
        if (x < r.x || y < r.y || x >= r.x + r.w || y >= r.y + r.h) return false;
    return true;
}

TEST(RubberBand, EveryShapeErasesItselfWhenDrawnAgain) {
    const ViewPoint poly[] = {{5, 5}, {60, 9}, {30, 40}, {5, 5}};
    const std::vector<std::pair<const char*, std::function<std::optional<Rect>(RgbImage&)>>> shapes = {
        {"line", [](RgbImage& b) { return InvertLine(b, {3, 70}, {95, 12}); }},
        {"steep line", [](RgbImage& b) { return InvertLine(b, {50, 2}, {47, 78}); }},
        {"line leaving the buffer", [](RgbImage& b) { return InvertLine(b, {-30, -10}, {50, 200}); }},
        {"closed polyline", [&](RgbImage& b) { return InvertPolyline(b, poly); }},
        {"box", [](RgbImage& b) { return InvertBox(b, {70, 60}, {10, 20}); }},
        {"ellipse", [](RgbImage& b) { return InvertEllipse(b, Box{10, 10, 89, 49}); }},
        {"thin ellipse", [](RgbImage& b) { return InvertEllipse(b, Box{10, 30, 89, 31}); }},
        {"cross", [](RgbImage& b) { return InvertCross(b, {50, 40}); }},
        {"brush circle", [](RgbImage& b) { return InvertBrushCircle(b, {50, 40}, 31); }},
        {"brush circle at the edge", [](RgbImage& b) { return InvertBrushCircle(b, {0, 79}, 40); }},
    };
    for (const auto& [name, draw] : shapes) {
        RgbImage buffer = RandomBuffer(100, 80);
        const RgbImage original = buffer;
        const std::optional<Rect> touched = draw(buffer);
        const Points inverted = Inverted(original, buffer);
        // Without this check a shape that draws nothing would pass, since it also leaves the
        // buffer unchanged after the second call.
        EXPECT_FALSE(inverted.empty()) << name;
        ASSERT_TRUE(touched) << name;
        // The returned rectangle must cover every changed pixel, or a repaint limited to it would
        // leave parts of the band on screen.
        EXPECT_TRUE(InsideRect(inverted, *touched)) << name;
        draw(buffer);
        EXPECT_TRUE(Inverted(original, buffer).empty()) << name;
    }
}

TEST(RubberBand, OutlinesInvertEachPixelOnce) {
    // A closed outline keeps its corners and joints inverted (no pixel is inverted twice).
    RgbImage buffer = RandomBuffer(40, 30);
    const RgbImage original = buffer;
    // Both corner points belong to the box, so it spans columns 2 to 12 and rows 3 to 9. That
    // makes 2 * 11 + 2 * 7 - 4 = 32 pixels; a corner inverted twice would be missing from the
    // result.
    InvertBox(buffer, {2, 3}, {12, 9});
    Points expected;
    for (int x = 2; x <= 12; ++x) expected.insert({x, 3}), expected.insert({x, 9});
    for (int y = 3; y <= 9; ++y) expected.insert({2, y}), expected.insert({12, y});
    EXPECT_EQ(Inverted(original, buffer), expected);

    RgbImage cross = RandomBuffer(40, 40);
    const RgbImage plain = cross;
    InvertCross(cross, {20, 20});
    const Points c = Inverted(plain, cross);
    // Each arm reaches 15 pixels from the centre, from 5 to 35. Inverting the centre for both bars
    // would cancel it and leave 60.
    EXPECT_EQ(c.size(), 61u);  // 31 + 31 with the centre once
    EXPECT_TRUE(c.count({20, 20}) && c.count({5, 20}) && c.count({35, 20}) && c.count({20, 5}) && c.count({20, 35}));
}

TEST(RubberBand, EllipseFillsItsBoxOutline) {
    // Box corners are inclusive, so these are 31 x 21 (odd sides), 32 x 22 (even sides), a single
    // pixel, 2 x 2, one column and one row. Even sides have no middle pixel, and the thin boxes
    // have opposite sides that coincide.
    for (const Box& box : {Box{10, 10, 40, 30}, Box{10, 10, 41, 31}, Box{5, 5, 5, 5}, Box{5, 5, 6, 6},
                           Box{3, 8, 3, 20}, Box{3, 8, 30, 8}}) {
        RgbImage buffer = RandomBuffer(50, 40);
        const RgbImage original = buffer;
        InvertEllipse(buffer, box);
        const Points p = Inverted(original, buffer);
        SCOPED_TRACE(testing::Message() << box.x1 << "," << box.y1 << "-" << box.x2 << "," << box.y2);
        EXPECT_TRUE(InsideRect(p, Rect::FromBox(box)));
        std::set<int> xs, ys;
        for (auto [x, y] : p) xs.insert(x), ys.insert(y);
        // It touches all four sides of the box and is symmetric in both axes.
        EXPECT_EQ(*xs.begin(), box.x1);
        EXPECT_EQ(*xs.rbegin(), box.x2);
        EXPECT_EQ(*ys.begin(), box.y1);
        EXPECT_EQ(*ys.rbegin(), box.y2);
        for (auto [x, y] : p) {
            // Mirroring uses the sum of the edges, which works for even widths too: in columns 10
            // to 41, x = 12 pairs with 39.
            EXPECT_TRUE(p.count({box.x1 + box.x2 - x, y}));
            EXPECT_TRUE(p.count({x, box.y1 + box.y2 - y}));
        }
    }
    // The box starts at 50 - 15 = 35 for both sizes and is exactly as wide as the size. With 30 it
    // ends at 64, so the spare pixel lies on the left and top.
    EXPECT_EQ(BrushCircleBox({50, 40}, 31), (Box{35, 25, 65, 55}));
    EXPECT_EQ(BrushCircleBox({50, 40}, 30), (Box{35, 25, 64, 54}));
    RgbImage buffer = RandomBuffer(10, 10);
    EXPECT_FALSE(InvertBrushCircle(buffer, {5, 5}, -1));  // no circle
}

TEST(RubberBand, InvertUnderMaskTwiceRestores) {
    RgbImage buffer = RandomBuffer(70, 50);
    const RgbImage original = buffer;
    BitImage mask;
    ASSERT_TRUE(mask.Create(70, 50));
    mask.BitLine(0, 0, 69, 49);
    mask.BitFrame(10, 10, 20, 5);
    const Rect rect{5, 0, 60, 40};
    InvertUnderMask(buffer, mask, rect);
    const Points p = Inverted(original, buffer);
    // This proves one direction, that nothing outside the mask changed. The points checked below
    // sample the other, that set bits inside the rectangle do invert.
    for (auto [x, y] : p) EXPECT_TRUE(mask.GetBit(x, y));
    EXPECT_TRUE(InsideRect(p, rect));
    // The frame covers columns 10 to 29 and rows 10 to 14, so (29, 14) is its far corner. Both
    // ends of the line are set in the mask but lie outside the rectangle, which stops at column 64
    // and row 39.
    EXPECT_TRUE(p.count({10, 10}) && p.count({29, 14}) && !p.count({0, 0}) && !p.count({69, 49}));
    InvertUnderMask(buffer, mask, rect);
    EXPECT_TRUE(Inverted(original, buffer).empty());
}

}  // namespace
}  // namespace nibora

// The flood fill's region rules on small fixtures, reference layers combined, the
// closed-area fill, and the gradation tables and shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/draw_context.h"
#include "draw/flood_fill.h"
#include "draw/gradient.h"
#include "image/tile_image.h"
#include "util/progress.h"

namespace nibora {
namespace {

// A layer drawn from rows of text: '.' 0, '#' 255, digits 1..9 as 25 x digit.
void Paint(TileImage& img, const std::vector<std::string>& rows, int ox = 0, int oy = 0) {
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const char ch = rows[y][x];
            const int v = ch == '#' ? 255 : (ch >= '1' && ch <= '9') ? 25 * (ch - '0') : 0;
            if (v) img.SetPixelRaw(ox + static_cast<int>(x), oy + static_cast<int>(y), v);
        }
}

// The filled pixels as rows of text: '*' where the target holds `density`, '.' elsewhere.
std::vector<std::string> Show(const TileImage& img, int w, int h, int density) {
    std::vector<std::string> out(h, std::string(w, '.'));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (img.GetPixel(x, y) == density) out[y][x] = '*';
    return out;
}

struct FillCase {
    TileImage layer, target;
    DrawContext dc;
    FillCase(int w, int h) {
        layer.Init(w, h);
        target.Init(w, h);
        dc.canvasWidth = w;
        dc.canvasHeight = h;
        dc.target = &target;
        dc.drawType = DrawType::Overwrite;
    }
    FillStart Fill(const TileImage& ref, int x, int y, int density, int threshold, FillMode mode) {
        FillJob job;
        const FillStart r = StartFill(job, target, ref, dc.canvasWidth, dc.canvasHeight, x, y, density, threshold, mode);
        if (r == FillStart::Ready) EXPECT_TRUE(RunFill(job, dc, nullptr));
        return r;
    }
};

TEST(FloodFill, BelowThresholdStopsAtTheBoundaryAndLeaksThroughAGap) {
    const std::vector<std::string> art = {
        "..........",
        "..#####...",
        "..#...#...",
        "..#...5...",  // 125: below a threshold of 128, a gap
        "..#####...",
        "..........",
    };
    FillCase c(10, 6);
    Paint(c.layer, art);
    ASSERT_EQ(c.Fill(c.layer, 4, 2, 99, 128, FillMode::BelowThreshold), FillStart::Ready);
    const std::vector<std::string> leaked = {
        "**********",
        "**.....***",
        "**.***.***",
        "**.*******",
        "**.....***",
        "**********",
    };
    EXPECT_EQ(Show(c.target, 10, 6, 99), leaked);

    FillCase closed(10, 6);
    Paint(closed.layer, art);
    ASSERT_EQ(closed.Fill(closed.layer, 4, 2, 99, 120, FillMode::BelowThreshold), FillStart::Ready);
    const std::vector<std::string> inside = {
        "..........", "..........", "...***....", "...***....", "..........", "..........",
    };
    EXPECT_EQ(Show(closed.target, 10, 6, 99), inside);
    // A seed on the boundary does nothing.
    EXPECT_EQ(closed.Fill(closed.layer, 2, 2, 99, 120, FillMode::BelowThreshold), FillStart::Nothing);
}

TEST(FloodFill, AntiAliasedRuleGrowsIntoTheRisingEdge) {
    // A flat area of 0 bordered by an anti-aliased edge 2, 5, 9 then a line; at the
    // bottom a flat grey area of 100 (4 = 100).
    const std::vector<std::string> art = {
        "........259#",
        "........259#",
        "........2595",  // the edge falls again after the 9: stops at its top
        "#########9##",
        "444444444444",
        "444444444444",
    };
    FillCase c(12, 6);
    Paint(c.layer, art);
    ASSERT_EQ(c.Fill(c.layer, 0, 0, 240, 0, FillMode::AntiAlias), FillStart::Ready);
    const std::vector<std::string> grown = {
        "***********.", "***********.", "***********.", "............", "............", "............",
    };
    EXPECT_EQ(Show(c.target, 12, 6, 240), grown);

    // The density bounds the growth: values of 200 or more are not entered.
    FillCase low(12, 6);
    Paint(low.layer, art);
    ASSERT_EQ(low.Fill(low.layer, 0, 0, 200, 0, FillMode::AntiAlias), FillStart::Ready);
    EXPECT_EQ(Show(low.target, 12, 6, 200)[0], "**********..");
    // A flat grey area of 100 fills exactly that area when the density is above it.
    FillCase grey(12, 6);
    Paint(grey.layer, art);
    ASSERT_EQ(grey.Fill(grey.layer, 3, 5, 150, 0, FillMode::AntiAlias), FillStart::Ready);
    const std::vector<std::string> greyOnly = {
        "............", "............", "............", "............", "************", "************",
    };
    EXPECT_EQ(Show(grey.target, 12, 6, 150), greyOnly);
    // Seeds at or above the density do nothing.
    EXPECT_EQ(grey.Fill(grey.layer, 3, 5, 100, 0, FillMode::AntiAlias), FillStart::Nothing);
}

TEST(FloodFill, ReferenceLayersAreCombined) {
    // Two reference layers each hold half of a box; neither alone closes it.
    FillCase c(10, 6);
    TileImage left, right;
    left.Init(10, 6);
    right.Init(10, 6);
    Paint(left, {"..........", "..###.....", "..#.......", "..#.......", "..###.....", ".........."});
    Paint(right, {"..........", ".....###..", ".......#..", ".......#..", ".....###..", ".........."});
    left.SetNext(&right);
    EXPECT_EQ(ReferenceValue(left, 2, 1), 255);
    // 128 over 128 in sixteenths: ((256 * 16 - 128 * 128 * 16 / 255) + 8) >> 4 = 192.
    left.SetPixelRaw(0, 5, 128);
    right.SetPixelRaw(0, 5, 128);
    EXPECT_EQ(ReferenceValue(left, 0, 5), 192);
    left.SetPixelRaw(0, 5, 0);
    right.SetPixelRaw(0, 5, 0);
    ASSERT_EQ(c.Fill(left, 4, 3, 77, 128, FillMode::BelowThreshold), FillStart::Ready);
    const std::vector<std::string> inside = {
        "..........", "..........", "...****...", "...****...", "..........", "..........",
    };
    EXPECT_EQ(Show(c.target, 10, 6, 77), inside);
    left.SetNext(nullptr);
}

TEST(FloodFill, OpaqueEraseAndSeedsOutside) {
    FillCase c(70, 8);
    // The layer lies off the tile grid and partly left of the canvas.
    c.layer.MoveOrigin(-37, 3, false);
    c.target.MoveOrigin(-37, 3, false);
    Paint(c.target, {"####...##", "####"}, -2, 3);
    c.dc.drawType = DrawType::Erase;
    ASSERT_EQ(c.Fill(c.target, 0, 3, 0, 0, FillMode::OpaqueErase), FillStart::Ready);
    // The erased blob reaches left of the canvas; the separate one stays.
    EXPECT_EQ(c.target.GetPixel(-1, 3), 0);
    EXPECT_EQ(c.target.GetPixel(1, 4), 0);
    EXPECT_EQ(c.target.GetPixel(6, 3), 255);
    EXPECT_EQ(c.Fill(c.target, 10, 5, 0, 0, FillMode::OpaqueErase), FillStart::Nothing);
    EXPECT_EQ(c.Fill(c.layer, -5, 3, 255, 128, FillMode::BelowThreshold), FillStart::Nothing);
    EXPECT_EQ(c.Fill(c.layer, 70, 0, 255, 128, FillMode::AntiAlias), FillStart::Nothing);
}

TEST(FloodFill, ManyPendingSpansAreAllFilled) {
    // Teeth of a comb hanging from an open row: one span queues 10000 runs below it at
    // once, more than the first ring of pending spans holds.
    const int w = 20000, h = 4;
    FillCase c(w, h);
    for (int x = 0; x < w; x += 2)
        for (int y = 1; y < h; ++y) c.layer.SetPixelRaw(x, y, 255);
    ASSERT_EQ(c.Fill(c.layer, 1, 0, 255, 128, FillMode::BelowThreshold), FillStart::Ready);
    for (int x = 1; x < w; x += 2)
        for (int y = 0; y < h; ++y) ASSERT_EQ(c.target.GetPixel(x, y), 255) << x << "," << y;
}

TEST(ClosedAreaFill, PaintsWhatTheLinesCloseOff) {
    // A ring and a ring with a gap, both inside the outline; the outline covers the box
    // 1..18 x 1..8.
    const std::vector<std::string> art = {
        "....................",
        "....................",
        "..####.....####.....",
        "..#..#.....#..#.....",
        "..#..#.....#........",
        "..####.....####.....",
        "....................",
        "....................",
        "....................",
        "....................",
    };
    FillCase c(20, 10);
    Paint(c.layer, art);
    TileImage outline;
    outline.Init(20, 10);
    const Box d{1, 1, 18, 8};
    for (int y = d.y1; y <= d.y2; ++y)
        for (int x = d.x1; x <= d.x2; ++x) outline.SetPixelRaw(x, y, 255);
    TileImage prepared;
    ASSERT_TRUE(PrepareClosedArea(outline, d, c.layer, prepared));
    FillJob job;
    ASSERT_EQ(StartFill(job, c.target, prepared, 20, 10, d.x1 - 1, d.y1 - 1, 255, 0, FillMode::ClosedArea),
              FillStart::Ready);
    ASSERT_TRUE(RunFill(job, c.dc, nullptr));
    // The closed ring is painted with its hole; the open one only along its lines.
    const std::vector<std::string> closed = {
        "....................",
        "....................",
        "..****.....****.....",
        "..****.....*..*.....",
        "..****.....*........",
        "..****.....****.....",
        "....................",
        "....................",
        "....................",
        "....................",
    };
    EXPECT_EQ(Show(c.target, 20, 10, 255), closed);

    // An outline drawn over empty pixels only paints nothing: its hole is reachable.
    FillCase empty(20, 10);
    TileImage ring;
    ring.Init(20, 10);
    Paint(ring, {"", "..#####", "..#...#", "..#####"});
    ASSERT_TRUE(PrepareClosedArea(ring, Box{2, 1, 6, 3}, empty.layer, prepared));
    EXPECT_EQ(StartFill(job, empty.target, prepared, 20, 10, 1, 0, 255, 0, FillMode::ClosedArea), FillStart::Ready);
    ASSERT_TRUE(RunFill(job, empty.dc, nullptr));
    EXPECT_EQ(empty.target.CountTiles(), 0);
}

TEST(Gradation, TableEndsAndShapes) {
    Gradation g;  // (0, 0) .. (1024, 255)
    GradTable t;
    MakeGradTable(g, 255, false, t);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[1023], 255);
    EXPECT_EQ(t[512], 127);  // b = 512: 255 * 512 / 1024
    MakeGradTable(g, 128, true, t);
    EXPECT_EQ(t[0], 128);
    EXPECT_EQ(t[1023], 0);
    // Three points: up and down again.
    Gradation peak;
    peak.count = 3;
    peak.points = {GradPoint{0, 10}, GradPoint{512, 250}, GradPoint{1024, 10}};
    MakeGradTable(peak, 255, false, t);
    EXPECT_EQ(t[0], 10);
    EXPECT_EQ(t[512], 250);  // b = 512
    EXPECT_EQ(t[1023], 10);

    MakeGradTable(g, 255, false, t);
    for (bool repeat : {false, true}) {
        TileImage img;
        img.Init(100, 3);
        DrawContext dc;
        dc.canvasWidth = 100;
        dc.canvasHeight = 3;
        dc.target = &img;
        dc.drawType = DrawType::Overwrite;
        RecordingProgress progress;
        LinearGradient(dc, {20, 0}, {60, 0}, Box{0, 0, 99, 2}, t, repeat, &progress);
        EXPECT_EQ(progress.steps, 3);
        EXPECT_EQ(img.GetPixel(20, 1), 0);
        EXPECT_EQ(img.GetPixel(40, 1), t[511]);
        // Before P0 table[0], beyond P1 table[1023] (or the ramp again with repeat).
        EXPECT_EQ(img.GetPixel(5, 2), repeat ? t[(-383) & 1023] : 0);
        EXPECT_EQ(img.GetPixel(59, 0), t[997]);
        EXPECT_EQ(img.GetPixel(80, 0), repeat ? t[(1534) & 1023] : 255);
    }
    TileImage img;
    img.Init(64, 64);
    DrawContext dc;
    dc.canvasWidth = dc.canvasHeight = 64;
    dc.target = &img;
    dc.drawType = DrawType::Overwrite;
    CircularGradient(dc, {32, 32}, {32, 52}, Box{0, 0, 63, 63}, t, false, nullptr);
    EXPECT_EQ(img.GetPixel(32, 32), 0);
    EXPECT_EQ(img.GetPixel(52, 32), 255);  // the radius in any direction
    EXPECT_EQ(img.GetPixel(32, 22), t[511]);
    BoxGradient(dc, {32, 32}, {42, 38}, Box{0, 0, 63, 63}, t, false, nullptr);
    // Rectangles similar to the drag box: its corner and the middle of its sides are 1023.
    EXPECT_EQ(img.GetPixel(42, 38), 255);
    EXPECT_EQ(img.GetPixel(42, 32), 255);
    EXPECT_EQ(img.GetPixel(32, 38), 255);
    EXPECT_EQ(img.GetPixel(22, 26), 255);
    EXPECT_EQ(img.GetPixel(37, 35), t[511]);
    // P0 equal to P1 writes nothing.
    TileImage untouched;
    untouched.Init(64, 64);
    dc.target = &untouched;
    for (GradShape s : {GradShape::Linear, GradShape::Circular, GradShape::Box})
        DrawGradient(s, dc, {5, 5}, {5, 5}, Box{0, 0, 63, 63}, t, false, nullptr);
    EXPECT_EQ(untouched.CountTiles(), 0);
}

}  // namespace
}  // namespace nibora

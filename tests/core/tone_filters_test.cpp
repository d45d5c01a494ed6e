// Tone and per-pixel filters and the 1-pixel line correction, against their formulas on
// small layers (including layers moved off the tile grid).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "filter/line_correction.h"
#include "filter/tone_filters.h"
#include "filter_fixture.h"
#include "image/grey_image.h"
#include "image/layer_list.h"

namespace nibora {
namespace {

// Every per-pixel filter against its formula, on a layer whose tiles start off the grid,
// with tiles missing in part of the rectangle.
TEST(ToneFilters, EachPixelFollowsItsFormula) {
    struct Case {
        const char* name;
        FilterWorker worker;
        FilterValues values;
        std::function<int(int v, int x, int y)> want;
    };
    // Sliders not listed are 0, and list[0] selects the dither pattern.
    auto values = [](std::array<int, 5> s, int list = 0) {
        FilterValues v;
        v.slider = s;
        v.list[0] = list;
        return v;
    };
    // The sliders hold the plain threshold, the gamma times 100, or for levels the input low,
    // middle and high followed by the output low and high. In the narrow case both ranges span
    // only 1, and values are expected to pass through unchanged.
    const Case cases[] = {
        {"invert", InvertFilter, {}, [](int v, int, int) { return 255 - v; }},
        {"threshold 128", ThresholdFilter, values({128}), [](int v, int, int) { return v < 128 ? 0 : 255; }},
        {"threshold 1", ThresholdFilter, values({1}), [](int v, int, int) { return v < 1 ? 0 : 255; }},
        {"gamma 2.00", GammaFilter, values({200}),
         [](int v, int, int) { return static_cast<int>(std::trunc(std::pow(v / 255.0, 0.5) * 255)); }},
        {"gamma 0.10", GammaFilter, values({10}),
         [](int v, int, int) { return static_cast<int>(std::trunc(std::pow(v / 255.0, 10.0) * 255)); }},
        {"levels no midpoint", LevelsFilter, values({50, 50, 200, 20, 220}),
         [](int v, int, int) {
             // The middle equals the low input, so a single line leads from 50..200 to 20..220:
             // 125 gives 20 + 200 * 75 / 150 = 120. Values outside the input range are clamped
             // first.
             const int c = std::clamp(v, 50, 200);
             return 20 + static_cast<int>(std::trunc(200.0 * (c - 50) / 150 + 0.5));
         }},
        {"levels midpoint", LevelsFilter, values({10, 60, 250, 0, 255}),
         [](int v, int, int) {
             const int c = std::clamp(v, 10, 250);
             const double h = 128;  // trunc(256 * 0.5)
             // Two lines meet at the middle input 60, which maps to 128. 35 gives 25 * 128 / 50 =
             // 64, and 155 gives 128 + 95 * 127 / 190 = 191.5, rounded to 192.
             const double e = c < 60 ? (c - 10) * h / 50 : h + (c - 60) * (255 - h) / 190;
             return static_cast<int>(std::trunc(e + 0.5));
         }},
        {"levels narrow ranges reset", LevelsFilter, values({100, 0, 101, 7, 8}), [](int v, int, int) { return v; }},
        {"Bayer2x2", DitherFilter, values({}, 0),
         [](int v, int x, int y) {
             const int m[2][2] = {{0, 128}, {192, 64}};
             // The pattern is anchored at the canvas origin, not at the layer's. -1 % 2 is -1 in
             // C++, so 2 is added before the second remainder to get index 1; the 4 x 4 patterns
             // use & 3 for the same purpose. The comparison is strict, so 0 never becomes ink,
             // even at threshold 0.
             return m[((y % 2) + 2) % 2][((x % 2) + 2) % 2] < v ? 255 : 0;
         }},
        {"spiral", DitherFilter, values({}, 2),
         [](int v, int x, int y) {
             const int m[4][4] = {{208, 112, 96, 192}, {128, 16, 0, 80}, {144, 32, 48, 64}, {224, 160, 176, 240}};
             return m[y & 3][x & 3] < v ? 255 : 0;
         }},
        {"dot screen", DitherFilter, values({}, 3),
         [](int v, int x, int y) {
             const int m[4][4] = {{160, 64, 96, 128}, {192, 0, 32, 224}, {112, 144, 176, 80}, {48, 240, 208, 16}};
             return m[y & 3][x & 3] < v ? 255 : 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilterBed bed(150, 90, -37, 21);  // reach from (-37, 0): tiles missing at the left
        bed.Fill([](int x, int y) { return x < 40 && y < 70 ? Speckle(x, y) : 0; });
        // Tiles without ink are dropped, so the filter meets absent tiles and must treat their
        // pixels as 0. Invert, for one, has to create tiles there to hold 255.
        bed.layer.FreeEmptyTiles();
        ASSERT_TRUE(bed.Run(c.worker, c.values));
        const Box b = bed.run.rect;  // the reach before the writes grew the table to the canvas
        // The table is 192 x 128 pixels from (-37, 21), so it ends at (154, 148). The rectangle
        // joins it with the canvas, which brings the top up to 0.
        EXPECT_EQ(b, (Box{-37, 0, 154, 148}));
        for (int y = b.y1; y <= b.y2; ++y)
            for (int x = b.x1; x <= b.x2; ++x)
                if (bed.Writable(x, y)) {
                    ASSERT_EQ(bed.At(x, y), c.want(bed.Before(x, y), x, y)) << x << "," << y;
                }
        // Progress advances once per row of the rectangle, 149 in all, including the rows below
        // the canvas.
        EXPECT_EQ(bed.progress.steps, b.Height());
    }
}

TEST(ToneFilters, TablesAtTheirNamedPoints) {
    const ToneTable identity = LevelsTable(0, 128, 255, 0, 255);
    EXPECT_EQ(identity[0], 0);
    EXPECT_EQ(identity[128], 128);
    EXPECT_EQ(identity[255], 255);
    const ToneTable g1 = GammaTable(100);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(g1[i], i);
    // Slider 200 means the exponent 1 / 2: sqrt(128 / 255) * 255 is about 180.66, which is cut to
    // 180, not rounded.
    EXPECT_EQ(GammaTable(200)[128], 180);
}

TEST(ToneFilters, RandomDitherAndBayerHalf) {
    FilterBed bed(16, 16);
    bed.Fill([](int, int) { return 128; });
    FilterValues v;
    v.list[0] = 0;
    ASSERT_TRUE(bed.Run(DitherFilter, v));
    int on = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) on += bed.At(x, y) == 255;
    EXPECT_EQ(on, 128);  // thresholds 0 and 64 of each 2 x 2
    // Random: one draw per pixel in row order, also where the layer is empty.
    FilterBed r(20, 6);
    r.Fill([](int x, int) { return x < 10 ? 200 : 0; });
    v.list[0] = 4;
    ASSERT_TRUE(r.Run(DitherFilter, v, Box{0, 0, 19, 5}));
    // The replay needs the filter's seed and the same number of draws. If the filter skipped the
    // draw for an empty pixel, every later threshold would shift. Thresholds end at 254, so 255
    // would always become ink and 0 never does.
    Random replay(4242);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 20; ++x) {
            const int t = replay.RandInt(0, 254);
            ASSERT_EQ(r.At(x, y), t < r.Before(x, y) ? 255 : 0) << x << "," << y;
        }
}

TEST(ToneFilters, InvertFillsARegionWithoutTiles) {
    FilterBed bed(100, 70);
    bed.layer.SetPixelRaw(3, 3, 10);
    // The rectangle is inclusive, so both tested corners turn from 0 to 255. The pixel one column
    // to its left and the ink at (3, 3) must keep their values.
    ASSERT_TRUE(bed.Run(InvertFilter, {}, Box{60, 40, 90, 60}, true));
    EXPECT_EQ(bed.At(60, 40), 255);
    EXPECT_EQ(bed.At(90, 60), 255);
    EXPECT_EQ(bed.At(59, 40), 0);
    EXPECT_EQ(bed.At(3, 3), 10);
}

TEST(ToneFilters, TextureApplyScalesInkOnly) {
    FilterBed bed(70, 10);
    bed.Fill([](int x, int) { return x % 3 ? 200 : 0; });
    GreyImage tex;
    tex.Create(3, 2);
    const uint8_t t[6] = {0, 100, 255, 50, 60, 70};
    tex.CopyFromBuffer(t, 3, 2);
    // Source and target below are the same image, so the old pixels would be lost once the filter
    // runs. This copy has to be taken first.
    bed.source.CopyFrom(bed.layer);
    FilterRun run;
    run.canvasWidth = 70;
    run.canvasHeight = 10;
    run.source = &bed.layer;
    run.target = &bed.layer;
    run.dc = &bed.dc;
    run.texture = &tex;
    run.rect = Box{0, 0, 69, 9};
    ASSERT_TRUE(TextureApplyFilter({}, run));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 70; ++x) {
            // The 3 x 2 texture repeats across the canvas and scales the ink with rounding: 100 on
            // ink of 200 gives (20000 + 127) / 255 = 78. Empty pixels stay 0 whatever the texture
            // holds.
            const int v = bed.Before(x, y);
            ASSERT_EQ(bed.At(x, y), v ? (t[(y % 2) * 3 + x % 3] * v + 127) / 255 : 0) << x << "," << y;
        }
}

TEST(ToneFilters, OperateWithAnotherLayer) {
    struct Case {
        int op, a, b, want;
    };
    // Operation 0 keeps a where b has ink, and 1 keeps a where b has none. 2 joins them as
    // coverage, 3 takes b, 4 adds up to 255, 5 subtracts b down to 0, and 6 multiplies: 128 * 128
    // / 255 gives 64.
    const Case cases[] = {
        {0, 90, 0, 0},     {0, 90, 5, 90},   {1, 90, 5, 0},     {1, 90, 0, 90},   {2, 128, 128, 192},
        {2, 0, 77, 77},    {3, 90, 17, 17},  {3, 0, 17, 17},    {4, 100, 200, 255}, {4, 100, 20, 120},
        {5, 100, 200, 0},  {5, 100, 20, 80}, {6, 255, 255, 255}, {6, 128, 128, 64}, {6, 0, 200, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(OperateLayerValue(c.op, c.a, c.b), c.want) << c.op << " " << c.a << " " << c.b;

    // Through the worker: the other layer is read at the same canvas position, even where
    // the current layer has no tile yet, and the current layer may be its own operand.
    LayerList layers;
    Layer* other = layers.CreateLayer(80, 80);
    // The shift puts this layer's tile grid out of line with the current layer's, so reading by
    // tile number instead of canvas position would fetch wrong pixels.
    other->image.MoveOrigin(5, -3, false);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) other->image.SetPixelRaw(x, y, (x * 7 + y) & 255);
    for (int op = 0; op < 7; ++op) {
        FilterBed bed(80, 80);
        bed.Fill([](int x, int y) { return x < 30 ? Speckle(x, y) : 0; });
        bed.layer.FreeEmptyTiles();
        FilterValues v;
        v.list[0] = 0;
        v.list[1] = op;
        bed.source.CopyFrom(bed.layer);
        FilterRun run;
        run.canvasWidth = run.canvasHeight = 80;
        run.layers = &layers;
        run.source = run.target = &bed.layer;
        run.dc = &bed.dc;
        run.rect = Box{0, 0, 79, 79};
        ASSERT_TRUE(OperateLayerFilter(v, run));
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_EQ(bed.At(x, y), OperateLayerValue(op, bed.Before(x, y), other->image.GetPixel(x, y)))
                    << op << ": " << x << "," << y;
    }
}

// Pictures of the line correction: '#' set (200), '.' empty; the layer in place.
std::vector<std::string> Correct(const std::vector<std::string>& rows) {
    // The width comes from the first row, so the picture needs at least one row and all rows the
    // same length.
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    FilterBed bed(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rows[y][x] != '.') bed.layer.SetPixelRaw(x, y, rows[y][x] == '#' ? 200 : 90);
    EXPECT_TRUE(bed.Run(LineCorrectionFilter, {}, Box{0, 0, w - 1, h - 1}, true));
    // The correction makes two passes, and each reports one step per row.
    EXPECT_EQ(bed.progress.steps, 2 * h);
    std::vector<std::string> out(rows.size(), std::string(w, '.'));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = bed.At(x, y);
            // A value other than 0, 90 or 200 comes out as '?', which no expected picture
            // contains, so a blended or averaged pixel fails the comparison.
            out[y][x] = v == 0 ? '.' : v == 200 ? '#' : v == 90 ? 'o' : '?';
        }
    return out;
}

TEST(LineCorrection, RemovesCornersAndStraightensStaircases) {
    struct Case {
        const char* name;
        std::vector<std::string> in, want;
    };
    // In the first case the corner at column 1, row 3 goes, then (1, 2) and (2, 3) give way to (2,
    // 2). In the case with 'o', the new centre pixel copies the 90 of its right neighbour and not
    // the 200 above it.
    const Case cases[] = {
        // The corner goes in the first pass; the second then sees a staircase around the
        // empty corner and makes the bend a diagonal.
        {"corner of an L without diagonals",
         {".......", ".#.....", ".#.....", ".####..", "......."},
         {".......", ".#.....", "..#....", "...##..", "......."}},
        {"a corner whose diagonal lies between its arms stays",
         {"......", "..##..", "..##..", "......"}, {"......", "..##..", "..##..", "......"}},
        {"a corner whose diagonal lies outside its arms goes",
         {".......", ".#.....", ".##....", "..###..", "......."},
         {".......", ".#.....", "..#....", "...##..", "......."}},
        {"a straight line stays", {".......", ".#####.", "......."}, {".......", ".#####.", "......."}},
        {"two-step staircase around an empty centre becomes a diagonal",
         {"......", "......", ".##...", "...#..", "...#..", "......"},
         {"......", "......", ".#....", "..#...", "...#..", "......"}},
        {"the centre takes the named neighbour's value",
         {"......", "......", ".##...", "...o..", "...#..", "......"},
         {"......", "......", ".#....", "..o...", "...#..", "......"}},
        {"a staircase with ink beyond it stays",
         {"......", "......", ".##.#.", "...#..", "...#..", "......"},
         {"......", "......", ".##.#.", "...#..", "...#..", "......"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Correct(c.in), c.want) << c.name;
}

}  // namespace
}  // namespace nibora

// Dotted lines, check pattern, noise and edging.
#include <gtest/gtest.h>

#include <vector>

#include "filter/edging_filter.h"
#include "filter/noise_filter.h"
#include "filter/pattern_filters.h"
#include "filter_fixture.h"
#include "image/layer_list.h"

namespace nibora {
namespace {

TEST(DottedLines, EqualGapsLeaveExactlyThatManyRows) {
    FilterBed bed(30, 40);
    bed.layer.SetPixelRaw(0, 0, 9);
    FilterValues v;
    v.slider = {1, 1, 2, 2};
    v.check = {1, 0};
    const Box rect{2, 5, 20, 35};
    ASSERT_TRUE(bed.Run(DottedLinesFilter, v, rect));
    for (int y = 0; y < 40; ++y) {
        const bool line = y >= 5 && y <= 35 && (y - 5) % 3 == 2;  // first at y1 + 2, then 2 empty rows
        for (int x = 0; x < 30; ++x) {
            const bool in = line && x >= 2 && x <= 20;
            ASSERT_EQ(bed.At(x, y), in ? 255 : bed.Before(x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(bed.progress.steps, 2);
}

// Random widths and gaps stay within their limits; a maximum below the minimum is raised.
TEST(DottedLines, WidthsAndGapsWithinLimits) {
    for (bool vertical : {false, true}) {
        FilterBed bed(200, 200);
        FilterValues v;
        v.slider = {2, 1, 3, 6};  // maximum width 1 is raised to 2
        v.check = {!vertical, vertical};
        ASSERT_TRUE(bed.Run(DottedLinesFilter, v, Box{0, 0, 199, 199}));
        std::vector<int> runs;  // alternating lengths of ink and gap along the axis
        int length = 0, last = -1;
        for (int i = 0; i < 200; ++i) {
            const int ink = vertical ? bed.At(i, 100) : bed.At(100, i);
            const int set = ink == 255;
            if (set != last && last >= 0) {
                runs.push_back(length * (last ? 1 : -1));
                length = 0;
            }
            last = set;
            ++length;
            // Lines run across the whole rectangle.
            ASSERT_EQ(vertical ? bed.At(i, 3) : bed.At(3, i), ink);
        }
        ASSERT_GT(runs.size(), 10u);
        for (size_t i = 1; i + 1 < runs.size(); ++i) {
            if (runs[i] > 0) EXPECT_EQ(runs[i], 2);
            else EXPECT_TRUE(-runs[i] >= 3 && -runs[i] <= 6) << runs[i];
        }
    }
}

TEST(CheckPattern, AnchoredAtTheCanvasOrigin) {
    FilterBed bed(30, 20, -64, 0);
    FilterValues v;
    v.slider = {5, 3};
    v.check[0] = 1;  // square cells: 5 x 5
    ASSERT_TRUE(bed.Run(CheckPatternFilter, v, Box{-12, 0, 29, 19}));
    EXPECT_EQ(bed.At(0, 0), 255);
    EXPECT_EQ(bed.At(5, 0), 0);
    EXPECT_EQ(bed.At(5, 5), 255);
    EXPECT_EQ(bed.At(4, 5), 0);
    // Negative columns are first raised by canvas widths: -12 reads as 18 (cell 3, odd).
    EXPECT_EQ(bed.At(-12, 0), 0);
    EXPECT_EQ(bed.At(-10, 0), 255);  // 20: cell 4
    v.check[0] = 0;                  // 5 x 3 cells
    FilterBed rect(30, 20);
    ASSERT_TRUE(rect.Run(CheckPatternFilter, v, Box{0, 0, 29, 19}));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(rect.At(x, y), (x / 5) % 2 == (y / 3) % 2 ? 255 : 0) << x << "," << y;
}

TEST(Noise, DotsCoverWholeBlocksWithTheirDensity) {
    struct Case {
        int density, size;
        bool shaded;
        double share;
    };
    const Case cases[] = {{1, 1, false, 0.5}, {32, 1, false, 1.0 / 64}, {4, 3, true, 1.0 / 8}};
    for (const Case& c : cases) {
        FilterBed bed(300, 300);
        bed.Fill([](int x, int) { return x < 10 ? 100 : 0; });
        FilterValues v;
        v.slider = {c.density, c.size};
        v.check[0] = c.shaded;
        ASSERT_TRUE(bed.Run(NoiseFilter, v, Box{0, 0, 298, 298}));  // blocks overhang by one pixel
        // Replay: one draw per block, a second for the shade of a dotted block.
        Random replay(4242);
        const int blocks = (299 + c.size - 1) / c.size;
        int dotted = 0;
        for (int by = 0; by < blocks; ++by)
            for (int bx = 0; bx < blocks; ++bx) {
                int d = -1;
                if (replay.Rand32() % (2 * c.density) == 0) d = c.shaded ? static_cast<int>(replay.Rand32() & 255) : 255;
                dotted += d >= 0;
                for (int y = by * c.size; y < (by + 1) * c.size; ++y)
                    for (int x = bx * c.size; x < (bx + 1) * c.size; ++x) {
                        const int s = bed.Before(x, y);
                        const int want = d < 0 ? s : (((s + d) * 32 - s * d * 32 / 255 + 16) >> 5) & 255;
                        ASSERT_EQ(bed.At(x, y), want) << x << "," << y;
                    }
            }
        EXPECT_NEAR(dotted / double(blocks * blocks), c.share, c.share * 0.2 + 0.002);
    }
}

struct EdgingCase {
    int width, ink;
    bool cut;
};

TEST(Edging, GrowsADiamondAroundAPixel) {
    // Full ink stays full under repeated Overlay; a lighter pixel's single round is exact.
    for (const EdgingCase c : {EdgingCase{1, 200, false}, EdgingCase{1, 200, true}, EdgingCase{2, 255, false},
                               EdgingCase{2, 255, true}, EdgingCase{3, 255, true}}) {
        LayerList layers;
        Layer* layer = layers.CreateLayer(20, 20);
        layer->image.SetPixelRaw(9, 9, c.ink);
        FilterBed bed(20, 20);
        bed.layer.CopyFrom(layer->image);
        FilterValues v;
        v.slider[0] = c.width;
        v.list[0] = 0;
        v.check[0] = c.cut;
        bed.source.CopyFrom(bed.layer);
        FilterRun run;
        run.canvasWidth = run.canvasHeight = 20;
        run.layers = &layers;
        run.currentIndex = 1;  // the reference is another layer
        run.source = &bed.source;
        run.target = &bed.layer;
        run.dc = &bed.dc;
        run.rect = Box{0, 0, 19, 19};
        ASSERT_TRUE(EdgingFilter(v, run));
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const int d = std::abs(x - 9) + std::abs(y - 9);
                int want = d <= c.width ? c.ink : 0;
                if (d == 0 && c.cut) want = 0;
                ASSERT_EQ(bed.At(x, y), want) << c.width << ": " << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace nibora

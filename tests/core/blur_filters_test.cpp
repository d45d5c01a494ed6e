// Box, Gaussian and motion blur against plain per-pixel references written from their
// formulas (every tap read through SampleClipped, sums in tap order), on a layer moved off
// the tile grid that reaches beyond the canvas, with canvas-edge clipping on and off.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "filter/blur_filters.h"
#include "filter_fixture.h"

namespace nibora {
namespace {

// Runs the blur filters on a FilterBed and compares the layer afterwards with expected pixels
// worked out here. For the box and Gaussian blurs, Reference builds a map from pixel to value with
// a row pass and a column pass; the motion test fills its own map in one pass along a slanted
// line. ExpectLayer takes a pixel missing from the map as unchanged, so the maps have to hold
// their zeros too. The layer's reach is read before Run, which writes to that layer.
constexpr int kW = 90, kH = 70;

// A sparse picture: a few strokes, some beyond the canvas edge, and a filled corner.
struct Scene : FilterBed {
    Scene() : FilterBed(kW, kH, -21, -13) {
        Fill([](int x, int y) {
            // The remainder of a negative sum is negative in C++, so 216 is added and the
            // remainder taken again, which keeps stroke values in 40..255. At (-5, -9) the sum is
            // -52, which becomes 164 and gives 204.
            if ((x + 2 * y) % 23 == 0 || x == 88 || y == -5) return 40 + ((x * 5 + y * 3) % 216 + 216) % 216;
            if (x > 70 && y > 55) return 255;
            return 0;
        });
    }
};

// The value of pixel (x, y) after a separable pass pair with taps weights[0..2R] (integer
// box when the weights are all 1 and box is set).
std::map<std::pair<int, int>, int> Reference(const FilterBed& bed, Box rect, bool clip, const std::vector<double>& w,
                                             bool box) {
    const int R = static_cast<int>(w.size() / 2);
    double total = 0;
    for (double v : w) total += v;
    std::map<std::pair<int, int>, int> temp, out;
    auto sample = [&](int x, int y) { return SampleClipped(bed.source, x, y, clip, kW, kH); };
    // Reads the row pass's result for the column pass. With clip, a tap off the canvas moves to
    // the nearest canvas pixel; a pixel missing from temp counts as 0, so the Gaussian row pass
    // may leave zeros out.
    auto tempAt = [&](int x, int y) {
        if (clip && (x < 0 || y < 0 || x >= kW || y >= kH)) {
            x = std::clamp(x, 0, kW - 1);
            y = std::clamp(y, 0, kH - 1);
        }
        const auto it = temp.find({x, y});
        return it == temp.end() ? 0 : it->second;
    };
    for (int y = rect.y1 - R; y <= rect.y2 + R; ++y)
        for (int x = rect.x1; x <= rect.x2; ++x) {
            if (box) {
                int sum = 0;
                for (int k = -R; k <= R; ++k) sum += sample(x + k, y);
                // Adding R, half the odd divisor rounded down, makes the integer division round to
                // nearest: with R = 1 a sum of 89 gives 90 / 3 = 30 and 88 gives 89 / 3 = 29.
                temp[{x, y}] = (sum + R) / (2 * R + 1);
            } else {
                double sum = 0;
                for (int k = -R; k <= R; ++k) sum += w[static_cast<size_t>(k + R)] * sample(x + k, y);
                const double v = std::trunc(sum / total + 0.5);
                if (v > 0) temp[{x, y}] = static_cast<int>(std::min(v, 255.0));
            }
        }
    for (int y = rect.y1; y <= rect.y2; ++y)
        for (int x = rect.x1; x <= rect.x2; ++x) {
            if (box) {
                int sum = 0;
                for (int k = -R; k <= R; ++k) sum += tempAt(x, y + k);
                out[{x, y}] = (sum + R) / (2 * R + 1);
            } else {
                double sum = 0;
                for (int k = -R; k <= R; ++k) sum += w[static_cast<size_t>(k + R)] * tempAt(x, y + k);
                out[{x, y}] = static_cast<int>(std::clamp(std::trunc(sum / total + 0.5), 0.0, 255.0));
            }
        }
    return out;
}

// Compares the whole layer's reach: inside the result rectangle the reference, outside it
// the layer as it was.
void ExpectLayer(const FilterBed& bed, const std::map<std::pair<int, int>, int>& want) {
    const Box reach = bed.source.ReachBox(kW, kH);
    for (int y = reach.y1 - 3; y <= reach.y2 + 3; ++y)
        for (int x = reach.x1 - 3; x <= reach.x2 + 3; ++x) {
            const auto it = want.find({x, y});
            // ASSERT_EQ leaves just this helper at the first wrong pixel; the calling test carries
            // on with its next check or case.
            ASSERT_EQ(bed.At(x, y), it == want.end() ? bed.Before(x, y) : it->second) << x << "," << y;
        }
}

TEST(BlurFilters, SeparableBlursMatchTheReference) {
    struct Case {
        const char* name;
        FilterWorker worker;
        int strength;
        bool gaussian;
    };
    const Case cases[] = {
        {"box 1", BoxBlurFilter, 1, false},
        {"box 4", BoxBlurFilter, 4, false},
        {"gauss 1", GaussianBlurFilter, 1, true},
        {"gauss 3", GaussianBlurFilter, 3, true},
    };
    for (const Case& c : cases)
        for (bool clip : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (clip ? " clipped" : " unclipped"));
            Scene bed;
            FilterValues v;
            v.slider[0] = c.strength;
            v.check[0] = clip;
            const Box reach = bed.layer.ReachBox(kW, kH);
            ASSERT_TRUE(bed.Run(c.worker, v));
            const Box rect = clip ? Box{0, 0, kW - 1, kH - 1} : reach;
            EXPECT_EQ(bed.run.rect, rect);
            const std::vector<double> w =
                c.gaussian ? GaussianWeights(c.strength) : std::vector<double>(2 * c.strength + 1, 1.0);
            ExpectLayer(bed, Reference(bed, rect, clip, w, !c.gaussian));
            // The row pass covers R extra rows above and below, one step per row: Gaussian
            // strength 3 has R = 9, so a clipped run takes 2 * 70 + 18 = 158 steps.
            const int extra = 2 * (c.gaussian ? 3 * c.strength : c.strength);
            EXPECT_EQ(bed.progress.steps, 2 * rect.Height() + extra);
        }
}

TEST(BlurFilters, GaussianWeightsStepDownByWholeExponents) {
    const std::vector<double> w = GaussianWeights(5);
    ASSERT_EQ(w.size(), 31u);
    // h^2 < 50: 1; then e^-1 up to h^2 < 100, and so on to e^-4 at the ends.
    EXPECT_EQ(w[15], 1.0);
    EXPECT_EQ(w[15 + 7], 1.0);
    EXPECT_EQ(w[15 + 8], std::exp(-1.0));
    EXPECT_EQ(w[15 + 9], std::exp(-1.0));
    EXPECT_EQ(w[15 + 10], std::exp(-2.0));
    // The end tap lies 15 away: 225 / 50 = 4.5 is cut to the whole exponent 4.
    EXPECT_EQ(w[0], std::exp(-4.0));
}

// The row pass turns 255 into (255 + 1) / 3 = 85 in three pixels, and the column pass turns that
// into 86 / 3 = 28. The loop looks one pixel further out, where 0 must remain.
TEST(BlurFilters, BoxBlurOfOnePixel) {
    FilterBed bed(20, 20);
    bed.layer.SetPixelRaw(10, 10, 255);
    FilterValues v;
    v.slider[0] = 1;
    v.check[0] = 1;
    ASSERT_TRUE(bed.Run(BoxBlurFilter, v));
    for (int y = 8; y <= 12; ++y)
        for (int x = 8; x <= 12; ++x)
            EXPECT_EQ(bed.At(x, y), std::abs(x - 10) <= 1 && std::abs(y - 10) <= 1 ? 28 : 0) << x << "," << y;
}

// Clipping: an edge pixel is blurred with copies of the edge; without clipping, with what
// lies beyond the edge (0 here).
TEST(BlurFilters, EdgeClipping) {
    for (bool clip : {true, false}) {
        FilterBed bed(12, 12);
        bed.Fill([](int x, int) { return x == 0 ? 90 : 0; });
        FilterValues v;
        v.slider[0] = 1;
        v.check[0] = clip;
        ASSERT_TRUE(bed.Run(BoxBlurFilter, v, Box{0, 0, 11, 11}));
        // Clipped: horizontal (90 + 90 + 0 + 1) / 3 = 60; unclipped (0 + 90 + 0 + 1) / 3 = 30.
        EXPECT_EQ(bed.At(0, 5), clip ? 60 : 30);
        // At the corner the unclipped column pass also meets an empty row above, giving 61 / 3 =
        // 20; clipped, it averages three 60s.
        EXPECT_EQ(bed.At(0, 0), clip ? 60 : (30 + 30 + 0 + 1) / 3);
    }
}

TEST(BlurFilters, MotionBlurMatchesTheReference) {
    for (int angle : {0, 30, -135, 90, 180})
        for (bool clip : {true, false}) {
            SCOPED_TRACE(std::to_string(angle) + (clip ? " clipped" : " unclipped"));
            Scene bed;
            FilterValues v;
            v.slider[0] = 2;
            v.slider[1] = angle;
            v.check[2] = clip;
            const Box reach = bed.layer.ReachBox(kW, kH);
            ASSERT_TRUE(bed.Run(MotionBlurFilter, v));
            const Box rect = clip ? Box{0, 0, kW - 1, kH - 1} : reach;
            // The 26 taps, half a pixel apart, run from t = -6 to t = 6.5, so the line reaches
            // half a pixel further forwards than back.
            const int s = 2, count = 12 * s + 2;
            const double theta = angle * 0.017453292519943295;
            // Positions are 16.16 fixed point: 65536 is one pixel and 32768 the half-pixel step.
            // Start and step are cut to integers before they are added up, which can decide the
            // pixel a tap lands on.
            const int x0 = static_cast<int>(std::cos(theta) * (-3 * s) * 65536);
            const int y0 = static_cast<int>(std::sin(theta) * (-3 * s) * 65536);
            const int dx = static_cast<int>(std::cos(theta) * 32768), dy = static_cast<int>(std::sin(theta) * 32768);
            double total = 0;
            for (int k = 0; k < count; ++k) {
                const double t = -3.0 * s + 0.5 * k;
                total += std::exp(-t * t / (2.0 * s * s));
            }
            std::map<std::pair<int, int>, int> want;
            for (int y = rect.y1; y <= rect.y2; ++y)
                for (int x = rect.x1; x <= rect.x2; ++x) {
                    double sum = 0;
                    for (int k = 0; k < count; ++k) {
                        const double t = -3.0 * s + 0.5 * k;
                        // The shift rounds down, for negative positions too: at angle 0, k = 1
                        // gives -5.5 and reads x - 6, while k = 13 gives 0.5 and reads x itself.
                        const int sx = x + ((x0 + k * dx) >> 16), sy = y + ((y0 + k * dy) >> 16);
                        sum += std::exp(-t * t / (2.0 * s * s)) * SampleClipped(bed.source, sx, sy, clip, kW, kH);
                    }
                    want[{x, y}] = static_cast<int>(std::clamp(std::trunc(sum / total + 0.5), 0.0, 255.0));
                }
            ExpectLayer(bed, want);
        }
}

}  // namespace
}  // namespace nibora

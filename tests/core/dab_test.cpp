// The dab against a plain, multiplication-based reading of its arithmetic: every pixel
// of the box, for small, middle and large diameters, several angles and sub-pixel
// positions, through the axis-aligned and the rotated sampling and through the shape
// cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "dab_reference.h"
#include "draw/brush_params.h"
#include "draw/dab.h"
#include "draw/draw_context.h"
#include "draw/random.h"
#include "image/grey_image.h"
#include "image/tile_image.h"

namespace nibora {
namespace {

using testref::RefDab;
using testref::NoiseTip;
using testref::RingTip;
using testref::ReferenceDab;

struct DabSetup {
    TileImage layer;
    BrushParams bp;
    DrawContext dc;

    DabSetup() {
        layer.Init(1024, 1024);
        dc.canvasWidth = dc.canvasHeight = 1024;
        dc.target = &layer;
        dc.brush = &bp;
        dc.drawType = DrawType::Overwrite;
    }
};

// Opacity 255, Overwrite: every written pixel holds exactly its mean L.
void ExpectDabMatches(const GreyImage& tip, double cx, double cy, double d, int angle, bool cache) {
    DabSetup t;
    t.dc.brushShape = &tip;
    t.dc.dabCache.SetEnabled(cache);
    t.bp.dabAngle = angle;
    // Three times: a shape is kept when it comes the second time and the third dab of it
    // comes from the cache when that is on.
    const RefDab ref = ReferenceDab(tip, cx, cy, d, angle);
    for (int pass = 0; pass < 3; ++pass) {
        t.layer.FreeTiles();
        Dab(t.dc, cx, cy, d, 255);
        int mismatches = 0;
        for (int y = ref.y0 - 2; y < ref.y0 + ref.h + 2; ++y) {
            for (int x = ref.x0 - 2; x < ref.x0 + ref.w + 2; ++x) {
                const int px = x - ref.x0, py = y - ref.y0;
                // Writes outside the canvas (and outside the layer's table) are dropped.
                const bool in = px >= 0 && py >= 0 && px < ref.w && py < ref.h && x >= 0 && y >= 0;
                const int want = in ? ref.level[py * ref.w + px] : 0;
                if (t.layer.GetPixel(x, y) != want && ++mismatches < 5)
                    ADD_FAILURE() << "d=" << d << " angle=" << angle << " at (" << x << "," << y
                                  << "): " << t.layer.GetPixel(x, y) << " want " << want;
            }
        }
        ASSERT_EQ(mismatches, 0) << "d=" << d << " angle=" << angle << " cx=" << cx << " cy=" << cy;
    }
}

TEST(Dab, MatchesReferenceArithmetic) {
    const GreyImage disc = GreyImage::Disc(400);
    const GreyImage noise = NoiseTip(37, 7);
    struct Case {
        double d;
        int angle;
    };
    // Below 10 px (16 x 16 samples), 10..60 (8 x 8), above 60 (4 x 4); angle 0 and 180 take
    // the axis-aligned path, the others the rotated one.
    const Case cases[] = {{0.2, 0}, {3, 0},    {3, 30},   {7.3, 217}, {20, 0},  {20, 30},
                          {20, 180}, {45.5, 90}, {59.9, 0}, {100, 0},   {100, 30}, {250, 0},
                          {250, 333}};
    const double centres[][2] = {{300.5, 300.5}, {301.37, 299.81}, {10.2, 7.9}};
    for (const Case& c : cases) {
        for (const auto& p : centres) {
            ExpectDabMatches(disc, p[0], p[1], c.d, c.angle, true);
            ExpectDabMatches(noise, p[0], p[1], c.d, c.angle, c.d < 30);
        }
    }
}

// A pressure stroke without the shape cache: size and angle change from dab to dab, so
// every dab is computed afresh in the work buffers the previous, differently sized dab
// left behind (larger, smaller, upright and rotated in turn).
TEST(Dab, ChangingSizeInOneContextMatchesReference) {
    const GreyImage disc = GreyImage::Disc(400);
    DabSetup t;
    t.dc.brushShape = &disc;
    t.dc.dabCache.SetEnabled(false);
    const struct {
        double d;
        int angle;
    } dabs[] = {{120, 0}, {4.5, 0}, {61, 30}, {9.7, 0}, {200, 0}, {33, 0}, {2.2, 300}, {75, 0}, {12, 0}};
    double x = 300.25;
    for (const auto& dab : dabs) {
        t.layer.FreeTiles();
        t.bp.dabAngle = dab.angle;
        Dab(t.dc, x, 400.6, dab.d, 255);
        const RefDab ref = ReferenceDab(disc, x, 400.6, dab.d, dab.angle);
        for (int py = 0; py < ref.h; ++py)
            for (int px = 0; px < ref.w; ++px)
                ASSERT_EQ(t.layer.GetPixel(ref.x0 + px, ref.y0 + py), ref.level[py * ref.w + px])
                    << "d=" << dab.d << " angle=" << dab.angle << " at " << px << "," << py;
        x += 0.37;
    }
}

// A tip of flat blocks of different values, some of them noise.
GreyImage BlockTip(int side, uint32_t seed) {
    GreyImage g;
    g.Create(side, side);
    Random r(seed);
    std::vector<int> block(64);
    for (int& b : block) b = static_cast<int>(r.Rand32() % 300);  // above 255: noise
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int b = block[(y * 8 / side) * 8 + x * 8 / side];
            g.Row(y)[x] = static_cast<uint8_t>(b > 255 ? r.Rand32() & 255 : b);
        }
    return g;
}

GreyImage FlatTip(int side, uint8_t value) {
    GreyImage g;
    g.Create(side, side);
    std::fill(g.Data(), g.Data() + side * side, value);
    return g;
}

// Seeded random sizes across all three sampling scales, any angle (the right angles now
// and then), centres anywhere in a pixel and partly off the canvas, one after another
// in one context with the shape cache on and off, every pixel against the reference.
// The tips: the disc, a ring and flat blocks (upright dabs add up whole runs of a tip row),
// noise (a run per texel: small dabs read sample by sample), a single flat run per row, a
// single texel, and noise with more runs than are kept (every dab read sample by sample).
TEST(Dab, RandomDabsMatchReference) {
    const GreyImage tips[] = {GreyImage::Disc(400), RingTip(200),  BlockTip(96, 5), NoiseTip(29, 9),
                              FlatTip(50, 200),     FlatTip(1, 9), NoiseTip(700, 4)};
    for (const GreyImage& tip : tips) {
        for (bool cache : {true, false}) {
            DabSetup t;
            t.dc.brushShape = &tip;
            t.dc.dabCache.SetEnabled(cache);
            Random r(cache ? 17 : 23);
            for (int k = 0; k < 40; ++k) {
                const double d = 0.3 * std::pow(500.0, r.Rand01());  // 0.3 .. 150
                const int angle = k % 5 == 0 ? 90 * r.RandInt(0, 3) : r.RandInt(0, 359);
                const double cx = -10 + r.Rand01() * 300, cy = -10 + r.Rand01() * 300;
                // Now and then the same dab again: the cache keeps it and then hands it out.
                const int repeats = k % 7 == 0 ? 3 : 1;
                for (int rep = 0; rep < repeats; ++rep) {
                    t.layer.FreeTiles();
                    t.bp.dabAngle = angle;
                    Dab(t.dc, cx, cy, d, 255);
                    const RefDab ref = ReferenceDab(tip, cx, cy, d, angle);
                    for (int py = 0; py < ref.h; ++py)
                        for (int px = 0; px < ref.w; ++px) {
                            const int x = ref.x0 + px, y = ref.y0 + py;
                            if (x < 0 || y < 0) continue;  // off the canvas: not written
                            ASSERT_EQ(t.layer.GetPixel(x, y), ref.level[py * ref.w + px])
                                << "tip " << tip.Width() << " d=" << d << " angle=" << angle << " centre " << cx
                                << "," << cy << " at " << px << "," << py;
                        }
                }
            }
        }
    }
}

// Upright dabs (angle 0 and 180) through every size, so that each way of summing an
// upright dab meets tips with runs side by side, runs with gaps between them (the ring)
// and blocks: kept row sums, sample differences, runs, and samples denser than texels.
TEST(Dab, UprightDabsOfEverySizeMatchReference) {
    const GreyImage tips[] = {GreyImage::Disc(400), RingTip(200), BlockTip(96, 5)};
    for (const GreyImage& tip : tips) {
        DabSetup t;
        t.dc.brushShape = &tip;
        Random r(41);
        for (double d = 0.3; d < 160; d *= 1.19) {
            const int angle = r.RandInt(0, 1) * 180;
            const double cx = 100 + r.Rand01() * 200, cy = 100 + r.Rand01() * 200;
            t.layer.FreeTiles();
            t.bp.dabAngle = angle;
            Dab(t.dc, cx, cy, d, 255);
            const RefDab ref = ReferenceDab(tip, cx, cy, d, angle);
            for (int py = 0; py < ref.h; ++py)
                for (int px = 0; px < ref.w; ++px)
                    ASSERT_EQ(t.layer.GetPixel(ref.x0 + px, ref.y0 + py), ref.level[py * ref.w + px])
                        << "tip " << tip.Width() << " d=" << d << " angle=" << angle << " at " << px << "," << py;
        }
    }
}

// Small upright dabs of a few sizes at ever different centres in one context, as under a
// pen: dabs of one size and vertical phase share kept row sums whatever their horizontal
// phase, so every dab after the first of its kind reads sums another dab left.
TEST(Dab, SmallDabsSharingRowSumsMatchReference) {
    const GreyImage tips[] = {GreyImage::Disc(400), NoiseTip(29, 9), BlockTip(96, 5)};
    for (const GreyImage& tip : tips) {
        DabSetup t;
        t.dc.brushShape = &tip;
        Random r(31);
        for (int k = 0; k < 150; ++k) {
            const double d = std::array{0.5, 1.3, 2.4, 3.1}[r.RandInt(0, 3)];
            const double cx = 20 + r.Rand01() * 200, cy = 20 + r.RandInt(0, 3) * 40.25 + r.RandInt(0, 1) * 0.5;
            t.layer.FreeTiles();
            Dab(t.dc, cx, cy, d, 255);
            const RefDab ref = ReferenceDab(tip, cx, cy, d, 0);
            for (int py = 0; py < ref.h; ++py)
                for (int px = 0; px < ref.w; ++px)
                    ASSERT_EQ(t.layer.GetPixel(ref.x0 + px, ref.y0 + py), ref.level[py * ref.w + px])
                        << "tip " << tip.Width() << " d=" << d << " centre " << cx << "," << cy << " at " << px
                        << "," << py;
        }
    }
}

// A long stroke of ever different sizes never holds more than the cache's budget (the
// tip's runs included), and still keeps shapes that come again. A shape is kept when it
// comes a second time, and shapes are kept only while kept ones are used, so each dab is
// stamped three times to fill the cache.
TEST(Dab, ShapeCacheStaysWithinItsBudget) {
    const GreyImage disc = GreyImage::Disc(400);
    DabSetup t;
    t.dc.brushShape = &disc;
    t.dc.drawType = DrawType::Overlay;
    size_t most = 0;
    for (int k = 0; k < 10000; ++k) {
        t.bp.dabAngle = k % 2 ? 30 : 0;
        // Sizes 2..20 px, each different, at ever different sub-pixel positions.
        const double d = 2 + k * 0.0018;
        for (int stamp = 0; stamp < 3; ++stamp) {
            Dab(t.dc, 100.25 + (k % 700) + (k % 16) / 16.0, 300.5 + (k % 300) + (k / 16 % 16) / 16.0, d, 255);
            most = std::max(most, t.dc.dabCache.Bytes());
        }
    }
    EXPECT_LE(most, DabCache::kMaxBytes);
    EXPECT_GT(most, DabCache::kMaxBytes / 2);  // it did fill up: the bound was tested
}

TEST(Dab, NegativeCentreAndPartlyOutsideCanvas) {
    const GreyImage noise = NoiseTip(16, 3);
    ExpectDabMatches(noise, 5.3, 2.1, 30, 0, true);
    ExpectDabMatches(noise, 3.7, 4.2, 30, 45, true);
}

TEST(Dab, TinyDiameterDrawsNothing) {
    DabSetup t;
    const GreyImage disc = GreyImage::Disc(400);
    t.dc.brushShape = &disc;
    Dab(t.dc, 50.5, 50.5, 0.09, 255);  // f = trunc(1.94) = 1
    Dab(t.dc, 50.5, 50.5, 20, 0);      // opacity 0
    EXPECT_EQ(t.layer.CountTiles(), 0);
}

TEST(Dab, OpacityAntialiasAndClear) {
    const GreyImage disc = GreyImage::Disc(400);
    const RefDab ref = ReferenceDab(disc, 100.5, 100.5, 30, 0);
    for (int mode = 0; mode < 3; ++mode) {
        DabSetup t;
        t.dc.brushShape = &disc;
        t.bp.antialias = mode != 1;
        t.bp.overwriteClear = mode == 2;
        // Pre-fill so that clearing shows: every pixel of the box and a ring around it.
        for (int y = ref.y0 - 3; y < ref.y0 + ref.h + 3; ++y)
            for (int x = ref.x0 - 3; x < ref.x0 + ref.w + 3; ++x) t.layer.SetPixelRaw(x, y, 7);
        Dab(t.dc, 100.5, 100.5, 30, 100);
        for (int y = ref.y0 - 3; y < ref.y0 + ref.h + 3; ++y) {
            for (int x = ref.x0 - 3; x < ref.x0 + ref.w + 3; ++x) {
                const int px = x - ref.x0, py = y - ref.y0;
                const bool in = px >= 0 && py >= 0 && px < ref.w && py < ref.h;
                const int l = in ? ref.level[py * ref.w + px] : 0;
                const bool touched = in && ref.touched[py * ref.w + px];
                int want = 7;
                if (l != 0)
                    want = mode == 1 ? 100 : (100 * l + 127) / 255;
                else if (mode == 2 && touched)
                    want = 0;
                ASSERT_EQ(t.layer.GetPixel(x, y), want) << "mode " << mode << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace nibora

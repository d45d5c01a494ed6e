// The stroke engine: point ring, smoothing, curve mode, spacing with carry, taper, and
// the order of the random draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "draw/brush_params.h"
#include "draw/dab.h"
#include "draw/draw_context.h"
#include "draw/sin360.h"
#include "draw/stroke.h"
#include "image/grey_image.h"
#include "image/tile_image.h"

namespace nibora {
namespace {

struct Engine {
    TileImage layer;
    BrushParams bp;
    DrawContext dc;
    StrokeState st;
    GreyImage tip = GreyImage::Disc(64);

    Engine() {
        layer.Init(300, 300);
        dc.canvasWidth = dc.canvasHeight = 300;
        dc.target = &layer;
        dc.brush = &bp;
        dc.brushShape = &tip;
        dc.drawType = DrawType::Overwrite;
        bp.size = 10;
        bp.spacing = 0.5;
    }
};

TEST(Stroke, RingMergesRepeatedPositions) {
    PointRing ring;
    RepeatLast(ring, 3);  // empty: nothing
    EXPECT_EQ(ring.count, 0u);
    PushPoint(ring, 1, 2, 0.5f, true);
    PushPoint(ring, 1, 2, 0.7f, true);
    EXPECT_EQ(ring.count, 1u);
    EXPECT_EQ(ring.Older(0).pressure, 0.7f);
    PushPoint(ring, 1, 2, 0.9f, false);
    RepeatLast(ring, 70);
    EXPECT_EQ(ring.count, 72u);  // the count keeps growing past the 64 slots
    EXPECT_EQ(ring.Older(63).pressure, 0.9f);
}

TEST(Stroke, SpacingAndCarry) {
    Engine e;
    DrawSegment(e.dc, 20, 20, 32, 20);  // dabs at 0, 5 and 10 px: 3 px carried past the end
    EXPECT_NEAR(e.bp.carry, 3.0, 1e-9);
    e.layer.FreeTiles();
    DrawSegment(e.dc, 32, 20, 34, 20);  // shorter than the carry: no dab
    EXPECT_EQ(e.layer.CountTiles(), 0);
    EXPECT_NEAR(e.bp.carry, 1.0, 1e-9);
    DrawSegment(e.dc, 34, 20, 34, 20);  // zero length: nothing, the carry stays
    EXPECT_NEAR(e.bp.carry, 1.0, 1e-9);
    // Dabs far too small for the segment: steps of 1/10000 of it.
    e.bp.size = 1e-7;
    e.bp.carry = 0;
    DrawSegment(e.dc, 0, 0, 1000, 0);
    EXPECT_LT(e.bp.carry, 0.1 + 1e-6);
}

TEST(Stroke, SmoothingModes) {
    struct Case {
        uint16_t mode, n;
        double want;  // x after one move from 0 to 12 (ring: n + 1 copies of 0, then 12)
    };
    const double g1 = std::exp(-1.0 / (2 * (4.0 / 3) * (4.0 / 3)));
    const double g2 = std::exp(-4.0 / (2 * (4.0 / 3) * (4.0 / 3)));
    const double g3 = std::exp(-9.0 / (2 * (4.0 / 3) * (4.0 / 3)));
    const Case cases[] = {
        {0, 0, 12.0},
        {1, 1, 6.0},                                // strong, count 0: the two newest points
        {1, 3, 3.0},                                // mean of 4
        {2, 3, 12.0 * 4 / 10},                      // weights 1..4 oldest to newest
        {3, 3, 12.0 / (1 + g1 + g2 + g3)},          // Gaussian, sigma (n + 1) / 3
    };
    for (const Case& c : cases) {
        Engine e;
        e.bp.smoothingMode = c.mode;
        e.bp.smoothingN = c.n;
        BeginStroke(e.st, e.dc, StrokePoint{0, 50, 1});
        PushPoint(e.st.ring, 12, 50, 1, true);
        AdvanceStroke(e.st, e.dc);
        EXPECT_NEAR(e.bp.lastX, c.want, 1e-9) << "mode " << c.mode;
    }
}

TEST(Stroke, CurveModeTrailsByOneEvent) {
    Engine e;
    e.bp.curve = 1;
    BeginStroke(e.st, e.dc, StrokePoint{0, 50, 1});
    PushPoint(e.st.ring, 60, 50, 1, true);
    AdvanceStroke(e.st, e.dc);
    EXPECT_NEAR(e.bp.lastX, 10.0, 1e-9);  // at t = 1: (h1 + 4 h2 + h3) / 6
    FlushStroke(e.st, e.dc, StrokePoint{60, 50, 1});
    EXPECT_GT(e.bp.lastX, 40.0);
}

TEST(Stroke, ClickWithoutMovementLeavesNoMark) {
    Engine e;
    e.bp.smoothingMode = 3;
    e.bp.smoothingN = 4;
    BeginStroke(e.st, e.dc, StrokePoint{40, 40, 1});
    FlushStroke(e.st, e.dc, StrokePoint{40, 40, 1});
    EXPECT_EQ(e.layer.CountTiles(), 0);
}

TEST(Stroke, TaperFactor) {
    EXPECT_EQ(TaperFactor(0.0, 0), 1.0);
    EXPECT_EQ(TaperFactor(1.0, 0), 1.0);
    EXPECT_NEAR(TaperFactor(0.3, 100 << 8), 0.3, 1e-12);  // head 100: linear, never a tail
    EXPECT_NEAR(TaperFactor(0.99, 100 << 8 | 50), 0.99, 1e-12);  // head wins the overlap
    EXPECT_NEAR(TaperFactor(0.9, 20), 0.1 / 0.2, 1e-12);
    EXPECT_EQ(TaperFactor(0.5, 20 << 8 | 20), 1.0);
}

TEST(Stroke, TaperedLineStartsAndEndsWithDabs) {
    Engine e;
    e.bp.spacing = 1.0;  // 10 px apart: the line of 100 px has dabs at 0, 10, ..., 100
    e.bp.carry = 7;      // neither read nor written
    DrawTaperedLine(e.dc, 100, 100, 200, 100, 0);
    EXPECT_EQ(e.bp.carry, 7);
    EXPECT_GT(e.layer.GetPixel(200, 100), 0);
    EXPECT_GT(e.layer.GetPixel(100, 100), 0);
}

// Random size, circular scatter and random rotation draw in that order: a dab placed by
// hand with the same draws from an equal generator gives the same pixels.
TEST(Stroke, RandomDrawOrder) {
    GreyImage tip;
    tip.Create(16, 16);
    for (int i = 0; i < 256; ++i) tip.Data()[i] = static_cast<uint8_t>(i * 7);  // not symmetric
    Engine e;
    e.dc.brushShape = &tip;
    e.bp.size = 20;
    e.bp.spacing = 10;  // a single dab on a short segment
    e.bp.randomFlags = 1 | 2;
    e.bp.randomSizeMin = 0.4;
    e.bp.scatter = 0.5;
    e.bp.rotationFlags = 2;
    e.bp.randomAngle = 40;
    e.bp.angle = 5;
    e.dc.random.Seed(1234);
    DrawSegment(e.dc, 150, 150, 151, 150);

    Random r(1234);
    const double sf = 0.4 + r.Rand01() * 0.6 * 1.0;
    const double d = sf * 20;
    const double dist = r.Rand01() * d * 0.5;
    const int deg = r.RandInt(0, 359);
    const int angle = 5 + r.RandInt(-40, 40);
    Engine f;
    f.dc.brushShape = &tip;
    f.bp.dabAngle = angle;
    Dab(f.dc, 150 + dist * Sin360(deg + 90), 150 + dist * Sin360(deg), d, 255);
    for (int y = 100; y < 200; ++y)
        for (int x = 100; x < 200; ++x) ASSERT_EQ(e.layer.GetPixel(x, y), f.layer.GetPixel(x, y));
    EXPECT_EQ(e.dc.random.Rand32(), r.Rand32());
}

}  // namespace
}  // namespace nibora

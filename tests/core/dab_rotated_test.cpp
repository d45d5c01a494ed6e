// Turned dabs: every coverage cell, the touched bit included, against the plain reading of
// the arithmetic, through the uniform-square walk and through the sample-by-sample path
// for tips too large for squares; and the clearing draw type, which writes the touched
// bit, through the whole dab.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dab_reference.h"
#include "draw/brush_params.h"
#include "draw/dab.h"
#include "draw/dab_geometry.h"
#include "draw/dab_rotated.h"
#include "draw/draw_context.h"
#include "draw/random.h"
#include "draw/tip_blocks.h"
#include "draw/tip_lines.h"
#include "image/grey_image.h"
#include "image/tile_image.h"

namespace nibora {
namespace {

using testref::RefDab;
using testref::ReferenceDab;

// Noise where a share of the texels is 0 (zero-sum pixels inside the tip stay touched),
// over a frame of flat values so that uniform blocks come in several values.
GreyImage PatchyTip(int side, uint32_t seed) {
    GreyImage g;
    g.Create(side, side);
    Random r(seed);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool flat = (x / 13 + y / 11) % 3 != 0;
            const uint32_t k = r.Rand32();
            g.Row(y)[x] = static_cast<uint8_t>(flat ? ((x / 13) % 2 ? 0 : 180) : (k % 4 == 0 ? 0 : k & 255));
        }
    return g;
}

// With exactTouched every cell equals the reference's, touched bit included; without, the
// touched bit may be off where the reference has it (never on where it has not).
void ExpectCellsMatch(const GreyImage& tip, double cx, double cy, double d, int angle, bool exactTouched,
                      const DabGeometry& g, const uint16_t* cells) {
    const RefDab ref = ReferenceDab(tip, cx, cy, d, angle);
    ASSERT_EQ(g.width, ref.w);
    ASSERT_EQ(g.height, ref.h);
    for (int py = 0; py < ref.h; ++py)
        for (int px = 0; px < ref.w; ++px) {
            const int k = py * ref.w + px;
            const int touched = ref.touched[k] && (exactTouched || (cells[k] & 0x100)) ? 0x100 : 0;
            ASSERT_EQ(cells[k], ref.level[k] | touched) << "tip " << tip.Width() << " d=" << d << " angle=" << angle
                                                        << " centre " << cx << "," << cy << " at " << px << "," << py;
        }
}

void ExpectCellsMatch(const GreyImage& tip, const TipBlocks* blocks, double cx, double cy, double d, int angle,
                      bool exactTouched, DabScratch& scratch) {
    DabGeometry g;
    if (!ComputeDabGeometry(cx, cy, d, angle, tip.Width(), g)) {
        const RefDab ref = ReferenceDab(tip, cx, cy, d, angle);
        ASSERT_EQ(ref.w * ref.h, 0);
        return;
    }
    DabShape shape;
    ComputeDabShape(tip, nullptr, blocks, g, scratch, shape, exactTouched);
    ExpectCellsMatch(tip, cx, cy, d, angle, exactTouched, g, shape.cells.data());
}

// Seeded random turned dabs over all three sampling scales (0.3 .. 150 px), centres
// anywhere in a pixel, through one set of work buffers, with and without exact touched
// bits. The tips: the disc (a thin ring between flat 0 and 255), patches of flat values
// and noise with zeros in it, a tip smaller than a sample step, and one too large for the
// uniform squares.
TEST(DabRotated, CellsMatchReference) {
    const GreyImage tips[] = {GreyImage::Disc(400), PatchyTip(90, 3), PatchyTip(7, 5), GreyImage::Disc(1), PatchyTip(1100, 8)};
    for (const GreyImage& tip : tips) {
        TipBlocks blocks;
        const bool mapped = tip.Width() <= kTipBlocksMaxSide;
        if (mapped) BuildTipBlocks(tip, blocks);
        DabScratch scratch;
        Random r(tip.Width() + 11);
        const int count = tip.Width() > 500 ? 12 : 60;
        for (int k = 0; k < count; ++k) {
            const double d = 0.3 * std::pow(500.0, r.Rand01());
            int angle = r.RandInt(1, 359);
            if (angle % 90 == 0) ++angle;
            const double cx = 200 + r.Rand01() * 50, cy = 200 + r.Rand01() * 50;
            ExpectCellsMatch(tip, mapped ? &blocks : nullptr, cx, cy, d, angle, k % 2 == 0, scratch);
        }
    }
}

// A ring: lines through it cross two stretches of 255 with 0 between, which the cut lines
// keep as stretches of their own.
GreyImage RingTip(int side) {
    GreyImage g = GreyImage::Disc(side);
    const GreyImage inner = GreyImage::Disc(side / 2);
    const int o = (side - side / 2) / 2;
    for (int y = 0; y < side / 2; ++y)
        for (int x = 0; x < side / 2; ++x) g.Row(y + o)[x + o] = static_cast<uint8_t>(255 - inner.Row(y)[x]);
    return g;
}

// The cut lines alone, sample row by sample row and eight rows at a time, over the sizes
// they serve (8 x 8 and 16 x 16 samples a pixel): the disc (lines of the common form),
// patches of noise (many stretches) and a ring (two stretches of 255 a line). Random
// angles cut the lines anew for each dab.
TEST(DabRotated, CutLinesMatchReference) {
    const GreyImage tips[] = {GreyImage::Disc(400), PatchyTip(90, 3), RingTip(300)};
    for (const GreyImage& tip : tips) {
        TipBlocks blocks;
        BuildTipBlocks(tip, blocks);
        DabScratch scratch;
        Random r(tip.Width() + 5);
        bool served = false;
        for (int k = 0; k < 40; ++k) {
            const double d = 0.5 + 50 * r.Rand01();
            int angle = r.RandInt(1, 359);
            if (angle % 90 == 0) ++angle;
            const double cx = 200 + r.Rand01() * 50, cy = 200 + r.Rand01() * 50;
            DabGeometry g;
            ASSERT_TRUE(ComputeDabGeometry(cx, cy, d, angle, tip.Width(), g));
            TipLines lines;
            ASSERT_TRUE(BuildTipLines(blocks, angle, size_t{1} << 20, lines));
            for (bool simd : {false, true}) {
                std::vector<uint16_t> cells(static_cast<size_t>(g.width) * g.height, 0xFFFF);
                if (!ShapeRotatedLines(lines, g, k % 2 == 0, simd, scratch, cells.data())) continue;
                served = true;
                ExpectCellsMatch(tip, cx, cy, d, angle, k % 2 == 0, g, cells.data());
            }
        }
        EXPECT_TRUE(served) << "tip " << tip.Width();
    }
}

// Through the dab's own choice: a tip is cut only once dabs keep to one angle, and from
// then on those dabs come from the lines, cell for cell as before.
TEST(DabRotated, DabsKeepingToOneAngleUseCutLines) {
    const GreyImage tip = GreyImage::Disc(400);
    TipBlocks blocks;
    BuildTipBlocks(tip, blocks);
    DabScratch scratch;
    Random r(17);
    const int turning = 10, built = turning + kTipLinesAfterDabs - 1;  // the dab that cuts the tip
    for (int k = 0; k < built + 8; ++k) {
        const int angle = k < turning ? 1 + 37 * k % 89 : 30;
        const double d = 2 + 30 * r.Rand01(), cx = 200 + r.Rand01() * 50, cy = 200 + r.Rand01() * 50;
        if (k < built - 4) {
            DabGeometry g;
            ASSERT_TRUE(ComputeDabGeometry(cx, cy, d, angle, tip.Width(), g));
            DabShape shape;
            ComputeDabShape(tip, nullptr, &blocks, g, scratch, shape, false);
        } else {
            ExpectCellsMatch(tip, &blocks, cx, cy, d, angle, k % 2 == 0, scratch);
        }
        ASSERT_EQ(blocks.lines.valid, k >= built) << k;
    }
    EXPECT_TRUE(blocks.lines.valid);
    EXPECT_EQ(blocks.lines.angle, 30);
}

// The clearing draw type writes 0 where a pixel was touched but sums to 0; pixels no
// sample reached keep their value. Through the dab with the shape cache on and off.
TEST(DabRotated, ClearWritesTouchedPixels) {
    const GreyImage tip = PatchyTip(60, 21);
    for (bool cache : {true, false}) {
        TileImage layer;
        layer.Init(512, 512);
        BrushParams bp;
        bp.overwriteClear = true;
        DrawContext dc;
        dc.canvasWidth = dc.canvasHeight = 512;
        dc.target = &layer;
        dc.brush = &bp;
        dc.brushShape = &tip;
        dc.drawType = DrawType::Overwrite;
        dc.dabCache.SetEnabled(cache);
        Random r(cache ? 4 : 6);
        for (int k = 0; k < 30; ++k) {
            const double d = 1 + 40 * r.Rand01(), cx = 100 + 200 * r.Rand01(), cy = 100 + 200 * r.Rand01();
            bp.dabAngle = r.RandInt(1, 89) + 90 * r.RandInt(0, 3);
            const RefDab ref = ReferenceDab(tip, cx, cy, d, bp.dabAngle);
            for (int rep = 0; rep < 3; ++rep) {
                for (int y = ref.y0 - 1; y <= ref.y0 + ref.h; ++y)
                    for (int x = ref.x0 - 1; x <= ref.x0 + ref.w; ++x) layer.SetPixelRaw(x, y, 7);
                Dab(dc, cx, cy, d, 255);
                for (int y = ref.y0 - 1; y <= ref.y0 + ref.h; ++y)
                    for (int x = ref.x0 - 1; x <= ref.x0 + ref.w; ++x) {
                        const int px = x - ref.x0, py = y - ref.y0;
                        const bool in = px >= 0 && py >= 0 && px < ref.w && py < ref.h;
                        const int l = in ? ref.level[py * ref.w + px] : 0;
                        const int want = l != 0 ? l : (in && ref.touched[py * ref.w + px] ? 0 : 7);
                        ASSERT_EQ(layer.GetPixel(x, y), want) << "d=" << d << " angle=" << bp.dabAngle << " at "
                                                              << px << "," << py;
                    }
            }
        }
    }
}

}  // namespace
}  // namespace nibora

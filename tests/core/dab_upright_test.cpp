// Upright dabs (angle 0 and 180): every coverage cell, the touched bit included, against
// the plain reading of the arithmetic, and each row's span of cells that are not 0,
// through each way of summing them (kept row sums, changes along tip rows met by sparse
// samples, runs, the tip read sample by sample), one set of work buffers carried from dab
// to dab as under a pen.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dab_reference.h"
#include "draw/dab.h"
#include "draw/dab_geometry.h"
#include "draw/dab_upright.h"
#include "draw/random.h"
#include "draw/tip_runs.h"
#include "image/grey_image.h"

namespace nibora {
namespace {

using testref::RefDab;
using testref::NoiseTip;
using testref::RingTip;
using testref::ReferenceDab;

// Flat blocks, some of them noise, some 0 inside the tip (touched cells that sum to 0),
// rows starting and ending with non-zero runs.
GreyImage PatchTip(int side, uint32_t seed) {
    GreyImage g;
    g.Create(side, side);
    Random r(seed);
    std::vector<int> block(36);
    for (int& b : block) b = static_cast<int>(r.Rand32() % 320);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int b = block[(y * 6 / side) * 6 + x * 6 / side];
            g.Row(y)[x] = static_cast<uint8_t>(b >= 300 ? 0 : b > 255 ? r.Rand32() & 255 : b);
        }
    return g;
}

// Every tip and dab through the AVX2 paths (where the processor has them) and the
// portable ones.
class DabUpright : public testing::TestWithParam<bool> {};

TEST_P(DabUpright, CellsMatchReference) {
    const GreyImage tips[] = {GreyImage::Disc(400), RingTip(256), PatchTip(120, 3), PatchTip(31, 8),
                              NoiseTip(60, 5), GreyImage::Disc(1)};
    for (const GreyImage& tip : tips) {
        TipRuns runs;
        const bool haveRuns = BuildTipRuns(tip, size_t{1} << 20, runs);
        DabScratch scratch;
        DabShape shape;
        Random r(tip.Width() * 7 + 1);
        for (int k = 0; k < 160; ++k) {
            // 0.3 .. 150 px: every sampling scale, samples denser and sparser than texels.
            const double d = 0.3 * std::pow(500.0, r.Rand01());
            const int angle = r.RandInt(0, 3) == 0 ? 180 : 0;
            const double cx = 200 + r.Rand01() * 50, cy = 200 + r.Rand01() * 50;
            const RefDab ref = ReferenceDab(tip, cx, cy, d, angle);
            DabGeometry g;
            if (!ComputeDabGeometry(cx, cy, d, angle, tip.Width(), g)) {
                ASSERT_EQ(ref.w * ref.h, 0);
                continue;
            }
            ASSERT_EQ(g.width, ref.w);
            ASSERT_EQ(g.height, ref.h);
            shape.cells.assign(static_cast<size_t>(g.width) * g.height, 0);
            shape.rowLo.assign(g.height, 0);
            shape.rowHi.assign(g.height, g.width);  // all cells, where the way of summing gives no spans
            ShapeUpright(tip.Data(), haveRuns && k % 5 != 4 ? &runs : nullptr, g, scratch, shape.cells.data(),
                         shape.rowLo.data(), shape.rowHi.data(), GetParam());
            for (int py = 0; py < ref.h; ++py)
                for (int px = 0; px < ref.w; ++px) {
                    const int i = py * ref.w + px;
                    ASSERT_EQ(shape.cells[i], ref.level[i] | (ref.touched[i] ? 0x100 : 0))
                        << "tip " << tip.Width() << " d=" << d << " angle=" << angle << " centre " << cx << ","
                        << cy << " at " << px << "," << py;
                    // Each row's span holds every cell that is not 0 (the dab writes only it).
                    const bool inSpan = px >= shape.rowLo[py] && px < shape.rowHi[py];
                    ASSERT_TRUE(inSpan || shape.cells[i] == 0)
                        << "tip " << tip.Width() << " d=" << d << " at " << px << "," << py << " outside "
                        << shape.rowLo[py] << ".." << shape.rowHi[py];
                }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Avx2, DabUpright, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Allowed" : "Off"; });

}  // namespace
}  // namespace nibora

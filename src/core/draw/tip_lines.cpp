#include "draw/tip_lines.h"

#include <algorithm>
#include <cmath>

#include "draw/sin360.h"
#include "draw/tip_blocks.h"

namespace nibora {

namespace {

// Cells of a band read one by one in the common form at most; a band with more keeps its
// stretches.
constexpr int kMaxChangingCells = 48;

// Fits band k's stretches to the common form (see TipLines::bandEnds): its longest stretch
// of one value other than 0 stays, and everything between it and the first or last cell
// that is not 0 is read as changing (always right, and cheap while those parts are short).
void DescribeBand(TipLines& lines, int k) {
    float* ends = lines.bandEnds.data() + 4 * static_cast<size_t>(k);
    const int q0 = lines.bandStart[k], q1 = lines.bandStart[k + 1];
    int leadEnd = 0, value = 0, longest = -1, best = -1;
    if (q0 < q1 && lines.stretchValue[q0] == 0) leadEnd = lines.stretchEnd[q0];
    const int last = q0 < q1 ? lines.stretchEnd[q1 - 1] : 0;
    for (int q = q0; q < q1; ++q) {
        const int from = q > q0 ? lines.stretchEnd[q - 1] : 0;
        if (lines.stretchValue[q] > 0 && lines.stretchEnd[q] - from > longest) {
            longest = lines.stretchEnd[q] - from;
            best = q;
        }
    }
    int a = last, b = last;  // the kept stretch, or none (everything not 0 is read)
    if (best >= 0) {
        a = best > q0 ? lines.stretchEnd[best - 1] : 0;
        b = lines.stretchEnd[best];
        value = lines.stretchValue[best];
    }
    if ((a - leadEnd) + (last - b) > kMaxChangingCells) {
        lines.bandValue[k] = -1;
        return;
    }
    ends[0] = static_cast<float>(leadEnd);
    ends[1] = static_cast<float>(a);
    ends[2] = static_cast<float>(b);
    ends[3] = static_cast<float>(last);
    lines.bandValue[k] = static_cast<int16_t>(value);
}

}  // namespace

bool BuildTipLines(const TipBlocks& blocks, int angle, size_t maxStretches, TipLines& lines) {
    const int h = blocks.side;
    lines = TipLines{};
    lines.side = h;
    lines.angle = angle;
    // The direction of a sample row, as the dab geometry steps along it.
    const double cx = Sin360(90 - angle), cy = Sin360(-angle);
    const double norm = std::sqrt(cx * cx + cy * cy);
    const double dx = cx / norm, dy = cy / norm;
    lines.dirX = dx;
    lines.dirY = dy;
    // Everything outside the tip widened by a texel reads 0 and is left out.
    double sLo = 1e30, sHi = -1e30, pLo = 1e30, pHi = -1e30;
    for (const double x : {-1.0, h + 1.0})
        for (const double y : {-1.0, h + 1.0}) {
            sLo = std::min(sLo, x * dx + y * dy);
            sHi = std::max(sHi, x * dx + y * dy);
            pLo = std::min(pLo, y * dx - x * dy);
            pHi = std::max(pHi, y * dx - x * dy);
        }
    lines.sMin = sLo;
    lines.pMin = pLo;
    lines.bands = static_cast<int>(std::ceil((pHi - pLo) / kTipLinesBand));
    const int cells = static_cast<int>(std::ceil((sHi - sLo) / kTipLinesCell));
    const uint16_t* origin = blocks.map.data() + (blocks.stride + 1) * kTipBlocksFrame;
    const double m = kTipLinesMargin;
    lines.bandStart.reserve(static_cast<size_t>(lines.bands) + 1);
    for (int k = 0; k < lines.bands; ++k) {
        lines.bandStart.push_back(static_cast<int32_t>(lines.stretchValue.size()));
        const double p0 = lines.pMin + k * kTipLinesBand - m, p1 = lines.pMin + (k + 1) * kTipLinesBand + m;
        // The widened cell's bounding box from its first corner; the texels in it hold every
        // texel the cell crosses.
        double xLo = 1e30, xHi = -1e30, yLo = 1e30, yHi = -1e30;
        for (const double s : {-m, kTipLinesCell + m})
            for (const double p : {p0, p1}) {
                xLo = std::min(xLo, s * dx - p * dy);
                xHi = std::max(xHi, s * dx - p * dy);
                yLo = std::min(yLo, s * dy + p * dx);
                yHi = std::max(yHi, s * dy + p * dx);
            }
        // The cells lie within the tip's square turned about its centre, far above -kOffset:
        // the floor is a truncation after an offset (no library call).
        constexpr double kOffset = 4096;
        auto floorOf = [](double x) { return static_cast<int>(x + kOffset) - static_cast<int>(kOffset); };
        int value = 0;
        for (int c = 0; c < cells; ++c) {
            const double s0 = lines.sMin + c * kTipLinesCell;
            const double x0 = s0 * dx, y0 = s0 * dy;
            const int v = UniformBoxValue(origin, blocks.stride, h, floorOf(x0 + xLo), floorOf(x0 + xHi),
                                          floorOf(y0 + yLo), floorOf(y0 + yHi));
            if (c > 0 && v != value) {
                lines.stretchEnd.push_back(c);
                lines.stretchValue.push_back(static_cast<int16_t>(value));
                if (lines.stretchValue.size() > maxStretches) {
                    lines = TipLines{};
                    lines.side = h;
                    lines.angle = angle;  // not tried again at this angle
                    return false;
                }
            }
            value = v;
        }
        // A last stretch of 0 is left to the "outside" past the last stretch.
        if (value != 0) {
            lines.stretchEnd.push_back(cells);
            lines.stretchValue.push_back(static_cast<int16_t>(value));
        }
    }
    lines.bandStart.push_back(static_cast<int32_t>(lines.stretchValue.size()));
    lines.bandEnds.assign(4 * static_cast<size_t>(lines.bands), 0.f);
    lines.bandValue.assign(lines.bands, 0);
    for (int k = 0; k < lines.bands; ++k) DescribeBand(lines, k);
    if (cells < 4095) {  // all ones stays free for the other bands
        lines.bandRecord.resize(lines.bands);
        for (int k = 0; k < lines.bands; ++k) {
            const float* e = lines.bandEnds.data() + 4 * static_cast<size_t>(k);
            const auto end = [&](int i) { return static_cast<uint64_t>(e[i]); };
            lines.bandRecord[k] = lines.bandValue[k] < 0 ? ~uint64_t{0}
                                                         : end(0) | end(1) << 16 | end(2) << 32 | end(3) << 44 |
                                                               static_cast<uint64_t>(lines.bandValue[k]) << 56;
        }
    }
    const int f = kTipLinesFrame, side = h + 2 * f;
    lines.texels.assign(static_cast<size_t>(side) * side + 3, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < h; ++x)
            lines.texels[static_cast<size_t>(y + f) * side + x + f] = static_cast<uint8_t>(origin[y * blocks.stride + x]);
    lines.valid = true;
    return true;
}

}  // namespace nibora

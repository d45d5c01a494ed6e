#include "draw/dab.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "draw/brush_params.h"
#include "draw/draw_context.h"
#include "draw/sin360.h"
#include "image/grey_image.h"

namespace nibora {

bool ComputeDabGeometry(double cx, double cy, double d, int angle, int tipSide, DabGeometry& g) {
    // Beyond these the positions no longer fit the fixed-point sums; such dabs cannot
    // reach any table either.
    if (!(std::fabs(cx) < 1e7 && std::fabs(cy) < 1e7 && d < 1e5)) return false;
    if (tipSide <= 0 || tipSide > 32768) return false;
    int f = static_cast<int>(d * 16 + 0.5);
    if (f < 2) return false;
    int s;
    if (f >= 960) {
        f >>= 2;
        s = 2;
    } else if (f >= 160) {
        f >>= 1;
        s = 3;
    } else {
        s = 4;
    }
    const int n = 1 << s;
    const int e = 13 * f / 9;
    const int v = e / 2;
    const int w = static_cast<int>(n * cx + 0.5);
    const int b = static_cast<int>(n * cy + 0.5);
    g.s = s;
    g.colFirst = (w - v) >> s;
    g.rowFirst = (b - v) >> s;
    g.width = ((w - v + e - 1) >> s) - g.colFirst + 1;
    g.height = ((b - v + e - 1) >> s) - g.rowFirst + 1;
    g.h = tipSide;
    const double t = static_cast<double>(tipSide) / f * 4096;
    const double cosA = Sin360(90 - angle);
    const double sinN = Sin360(-angle);
    g.u = static_cast<int32_t>(t * cosA);
    g.sn = static_cast<int32_t>(t * sinN);
    const int32_t c0 = tipSide * 4096 / 2;
    const int ex = (g.colFirst << s) - w;
    const int fy = (g.rowFirst << s) - b;
    g.col0 = c0 + static_cast<int32_t>(t * (ex * cosA - fy * sinN));
    g.row0 = c0 + static_cast<int32_t>(t * (fy * cosA + ex * sinN));
    return true;
}

namespace {

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0))) --q;
    return q;
}

// The integers i with lo <= a + i * step <= hi, as [first, end).
void SolveRange(int64_t a, int64_t step, int64_t lo, int64_t hi, int64_t& first, int64_t& end) {
    if (step == 0) {
        const bool all = a >= lo && a <= hi;
        first = all ? INT64_MIN / 4 : 0;
        end = all ? INT64_MAX / 4 : 0;
    } else if (step > 0) {
        first = -FloorDiv(a - lo, step);  // ceil((lo - a) / step)
        end = FloorDiv(hi - a, step) + 1;
    } else {
        first = -FloorDiv(a - hi, step);  // ceil((hi - a) / step)
        end = FloorDiv(lo - a, step) + 1;
    }
}

// Any rotation. Sample (i, j) of the whole box (i across, j down) sits at tip position
// col = col0 + i u - j sn, row = row0 + i sn + j u. Along one sample row both are linear
// in i, so the samples that fall inside the tip form one run, found by solving the two
// bounds; only those are read, and samples outside it are never visited.
void ShapeRotated(const uint8_t* tip, const DabGeometry& g, uint16_t* cells) {
    const int n = 1 << g.s;
    const int h = g.h;
    const int64_t limit = int64_t{h} * 4096 - 1;
    const int64_t columns = int64_t{g.width} * n;
    std::vector<uint32_t> accBuf(g.width);
    std::vector<uint8_t> touchedBuf(g.width);
    uint32_t* acc = accBuf.data();
    uint8_t* touched = touchedBuf.data();
    for (int py = 0; py < g.height; ++py) {
        std::fill(acc, acc + g.width, 0u);
        std::fill(touched, touched + g.width, uint8_t{0});
        for (int jj = 0; jj < n; ++jj) {
            const int64_t j = int64_t{py} * n + jj;
            const int64_t colStart = g.col0 - j * g.sn;
            const int64_t rowStart = g.row0 + j * g.u;
            int64_t f1, e1, f2, e2;
            SolveRange(colStart, g.u, 0, limit, f1, e1);
            SolveRange(rowStart, g.sn, 0, limit, f2, e2);
            const int64_t first = std::max({f1, f2, int64_t{0}});
            const int64_t end = std::min({e1, e2, columns});
            if (first >= end) continue;
            int32_t c = static_cast<int32_t>(colStart + first * g.u);
            int32_t r = static_cast<int32_t>(rowStart + first * g.sn);
            for (int64_t i = first; i < end;) {
                // One pixel's share of the run, summed in a register.
                const int64_t stop = std::min(end, ((i >> g.s) + 1) << g.s);
                uint32_t sum = 0;
                for (; i < stop; ++i) {
                    sum += tip[static_cast<size_t>(r >> 12) * h + (c >> 12)];
                    c += g.u;
                    r += g.sn;
                }
                acc[(i - 1) >> g.s] += sum;
            }
            std::fill(touched + (first >> g.s), touched + ((end - 1) >> g.s) + 1, uint8_t{1});
        }
        for (int px = 0; px < g.width; ++px)
            *cells++ = static_cast<uint16_t>((acc[px] >> (2 * g.s)) | (touched[px] ? 0x100 : 0));
    }
}

// The samples of one axis of an axis-aligned grid: for each pixel along the axis the runs
// of equal tip index its samples hit, as (index, count).
struct AxisRuns {
    std::vector<int32_t> start;  // per pixel: first run; start[pixels] = end
    std::vector<int32_t> index;
    std::vector<uint16_t> count;
};

void BuildAxisRuns(int32_t first, int32_t step, int n, int pixels, unsigned h, AxisRuns& a) {
    a.start.assign(pixels + 1, 0);
    a.index.clear();
    a.count.clear();
    int32_t pos = first;
    for (int p = 0; p < pixels; ++p) {
        a.start[p] = static_cast<int32_t>(a.index.size());
        int32_t runIndex = -1;
        for (int i = 0; i < n; ++i, pos += step) {
            const unsigned t = static_cast<unsigned>(pos >> 12);
            if (t >= h) continue;
            if (static_cast<int32_t>(t) == runIndex) {
                ++a.count.back();
            } else {
                runIndex = static_cast<int32_t>(t);
                a.index.push_back(runIndex);
                a.count.push_back(1);
            }
        }
    }
    a.start[pixels] = static_cast<int32_t>(a.index.size());
}

// Per-pixel column sums of one tip row. Pixels whose n samples all fall inside the tip
// and each on a texel of its own (the tip is sampled no finer than its texels) are summed
// from a fixed stride pattern; the others walk their runs.
template <int kN>
void RowSums(const uint8_t* tipRow, const AxisRuns& cols, const int32_t* firstIndex, int pxLo, int pxHi,
             int fastLo, int fastHi, uint16_t* out) {
    const int32_t* start = cols.start.data();
    const int32_t* index = cols.index.data();
    const uint16_t* count = cols.count.data();
    auto slow = [&](int px) {
        uint32_t sum = 0;
        for (int k = start[px]; k < start[px + 1]; ++k) sum += tipRow[index[k]] * count[k];
        out[px] = static_cast<uint16_t>(sum);
    };
    for (int px = pxLo; px < fastLo; ++px) slow(px);
    for (int px = fastLo; px < fastHi; ++px) {
        const int32_t* idx = firstIndex + static_cast<size_t>(px) * kN;
        uint32_t sum = 0;
        for (int i = 0; i < kN; ++i) sum += tipRow[idx[i]];
        out[px] = static_cast<uint16_t>(sum);
    }
    for (int px = std::max(fastHi, fastLo); px < pxHi; ++px) slow(px);
}

// No rotation component across rows (sn == 0): the sample (i, j) reads tip row R(j) at
// column C(i), so the sum of a pixel is the sum over its sample rows of that row's sums
// over its sample columns. Each tip row's per-pixel column sums are formed once (also
// when two pixel rows share the tip row) and weighted by how many of the pixel's sample
// rows hit it; samples outside the tip are left out from the start.
void ShapeAxisAligned(const uint8_t* tip, const DabGeometry& g, uint16_t* cells) {
    const int n = 1 << g.s;
    const unsigned h = static_cast<unsigned>(g.h);
    AxisRuns cols, rows;
    BuildAxisRuns(g.col0, g.u, n, g.width, h, cols);
    BuildAxisRuns(g.row0, g.u, n, g.height, h, rows);
    const int32_t* colStart = cols.start.data();
    const int32_t* rowStart = rows.start.data();

    // Pixel columns whose samples reach the tip.
    int pxLo = 0, pxHi = g.width;
    while (pxLo < pxHi && colStart[pxLo] == colStart[pxLo + 1]) ++pxLo;
    while (pxHi > pxLo && colStart[pxHi - 1] == colStart[pxHi]) --pxHi;

    // Pixels with n runs of one sample each: their texel indices in a fixed stride.
    std::vector<int32_t> fixedIndex;
    int fastLo = pxHi, fastHi = pxHi;
    for (int px = pxLo; px < pxHi; ++px) {
        if (colStart[px + 1] - colStart[px] != n) continue;
        if (fastLo == pxHi) fastLo = px;
        fastHi = px + 1;
    }
    for (int px = fastLo; px < fastHi; ++px)
        if (colStart[px + 1] - colStart[px] != n) fastHi = fastLo = pxHi;  // not contiguous: none fast
    if (fastLo < fastHi) {
        fixedIndex.resize(static_cast<size_t>(g.width) * n);
        for (int px = fastLo; px < fastHi; ++px)
            for (int i = 0; i < n; ++i) fixedIndex[static_cast<size_t>(px) * n + i] = cols.index[colStart[px] + i];
    }

    std::vector<uint16_t> accBuf(g.width), sumBuf(g.width);
    uint16_t* acc = accBuf.data();
    uint16_t* rowSums = sumBuf.data();
    int32_t lastTipRow = -1;
    const int shift = 2 * g.s;
    for (int py = 0; py < g.height; ++py) {
        uint16_t* out = cells + static_cast<size_t>(py) * g.width;
        const int r0 = rowStart[py], r1 = rowStart[py + 1];
        if (r0 == r1 || pxLo >= pxHi) {
            std::fill(out, out + g.width, uint16_t{0});
            continue;
        }
        std::fill(acc + pxLo, acc + pxHi, uint16_t{0});
        for (int r = r0; r < r1; ++r) {
            const int32_t tipRowIndex = rows.index[r];
            if (tipRowIndex != lastTipRow) {
                const uint8_t* tipRow = tip + static_cast<size_t>(tipRowIndex) * h;
                switch (n) {
                    case 4: RowSums<4>(tipRow, cols, fixedIndex.data(), pxLo, pxHi, fastLo, fastHi, rowSums); break;
                    case 8: RowSums<8>(tipRow, cols, fixedIndex.data(), pxLo, pxHi, fastLo, fastHi, rowSums); break;
                    default: RowSums<16>(tipRow, cols, fixedIndex.data(), pxLo, pxHi, fastLo, fastHi, rowSums); break;
                }
                lastTipRow = tipRowIndex;
            }
            const uint16_t weight = rows.count[r];
            for (int px = pxLo; px < pxHi; ++px) acc[px] = static_cast<uint16_t>(acc[px] + rowSums[px] * weight);
        }
        std::fill(out, out + pxLo, uint16_t{0});
        for (int px = pxLo; px < pxHi; ++px) out[px] = static_cast<uint16_t>((acc[px] >> shift) | 0x100);
        std::fill(out + pxHi, out + g.width, uint16_t{0});
    }
}

}  // namespace

void ComputeDabShape(const GreyImage& tip, const DabGeometry& g, DabShape& out) {
    out.width = g.width;
    out.height = g.height;
    out.cells.assign(static_cast<size_t>(g.width) * g.height, 0);
    if (g.sn == 0)
        ShapeAxisAligned(tip.Data(), g, out.cells.data());
    else
        ShapeRotated(tip.Data(), g, out.cells.data());
    out.rowLo.assign(g.height, 0);
    out.rowHi.assign(g.height, 0);
    for (int py = 0; py < g.height; ++py) {
        const uint16_t* row = out.cells.data() + static_cast<size_t>(py) * g.width;
        int lo = 0, hi = g.width;
        while (lo < hi && row[lo] == 0) ++lo;
        while (hi > lo && row[hi - 1] == 0) --hi;
        out.rowLo[py] = lo;
        out.rowHi[py] = hi;
    }
}

void Dab(DrawContext& dc, double cx, double cy, double d, int opacity) {
    opacity = std::clamp(opacity, 0, 255);
    if (opacity == 0 || !dc.brushShape || dc.brushShape->Empty()) return;
    const GreyImage& tip = *dc.brushShape;
    if (tip.Width() != tip.Height()) return;
    const BrushParams* bp = dc.brush;
    const int angle = bp ? bp->dabAngle : 0;
    DabGeometry g;
    if (!ComputeDabGeometry(cx, cy, d, angle, tip.Width(), g)) return;

    DabKey key{dc.dabCache.Enabled() ? dc.dabCache.TipPrint(tip) : 0,
               g.h, g.s, g.u, g.sn, g.col0, g.row0, g.width, g.height};
    const DabShape* shape = dc.dabCache.Find(key);
    DabShape local;
    if (!shape) {
        ComputeDabShape(tip, g, local);
        shape = dc.dabCache.Insert(key, std::move(local));
        if (!shape) shape = &local;
    }

    const int16_t* table = dc.dabCache.ValueTable(opacity, !bp || bp->antialias, bp && bp->overwriteClear);
    std::vector<int16_t> values(g.width);
    int16_t* v = values.data();
    for (int py = 0; py < g.height; ++py) {
        const int lo = shape->rowLo[py], hi = shape->rowHi[py];
        if (lo >= hi) continue;
        const uint16_t* row = shape->cells.data() + static_cast<size_t>(py) * g.width;
        for (int px = lo; px < hi; ++px) v[px] = table[row[px]];
        WriteSpan(dc, g.colFirst + lo, g.rowFirst + py, v + lo, hi - lo);
    }
}

}  // namespace nibora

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

// Any rotation: every sample walked as it lies.
void ShapeRotated(const uint8_t* tip, const DabGeometry& g, uint16_t* cells) {
    const int n = 1 << g.s;
    const unsigned h = static_cast<unsigned>(g.h);
    const int32_t u = g.u, sn = g.sn;
    int32_t rowStartCol = g.col0, rowStartRow = g.row0;
    for (int py = 0; py < g.height; ++py) {
        int32_t col = rowStartCol, row = rowStartRow;
        for (int px = 0; px < g.width; ++px) {
            uint32_t sum = 0;
            bool touched = false;
            int32_t sc = col, sr = row;
            for (int j = 0; j < n; ++j) {
                int32_t c = sc, r = sr;
                for (int i = 0; i < n; ++i) {
                    const unsigned tc = static_cast<unsigned>(c >> 12), tr = static_cast<unsigned>(r >> 12);
                    if (tc < h && tr < h) {
                        sum += tip[tr * h + tc];
                        touched = true;
                    }
                    c += u;
                    r += sn;
                }
                sc -= sn;
                sr += u;
            }
            *cells++ = static_cast<uint16_t>((sum >> (2 * g.s)) | (touched ? 0x100 : 0));
            col += u << g.s;
            row += sn << g.s;
        }
        rowStartCol -= sn << g.s;
        rowStartRow += u << g.s;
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

// No rotation component across rows (sn == 0): the sample (i, j) reads tip row R(j) at
// column C(i), so the sum of a pixel is the sum over its sample rows of that row's sums
// over its sample columns. Each tip row's per-pixel column sums are formed once and
// weighted by how many of the pixel's sample rows hit that tip row; sample rows and
// columns outside the tip are left out from the start.
void ShapeAxisAligned(const uint8_t* tip, const DabGeometry& g, uint16_t* cells) {
    const int n = 1 << g.s;
    const unsigned h = static_cast<unsigned>(g.h);
    AxisRuns cols, rows;
    BuildAxisRuns(g.col0, g.u, n, g.width, h, cols);
    BuildAxisRuns(g.row0, g.u, n, g.height, h, rows);

    // Pixel columns whose samples reach the tip.
    int pxLo = 0, pxHi = g.width;
    while (pxLo < pxHi && cols.start[pxLo] == cols.start[pxLo + 1]) ++pxLo;
    while (pxHi > pxLo && cols.start[pxHi - 1] == cols.start[pxHi]) --pxHi;

    std::vector<uint16_t> acc(g.width), rowSums(g.width);
    for (int py = 0; py < g.height; ++py) {
        uint16_t* out = cells + static_cast<size_t>(py) * g.width;
        const int r0 = rows.start[py], r1 = rows.start[py + 1];
        if (r0 == r1 || pxLo >= pxHi) {
            std::fill(out, out + g.width, uint16_t{0});
            continue;
        }
        std::fill(acc.begin() + pxLo, acc.begin() + pxHi, uint16_t{0});
        for (int r = r0; r < r1; ++r) {
            const uint8_t* tipRow = tip + static_cast<size_t>(rows.index[r]) * h;
            const uint16_t weight = rows.count[r];
            for (int px = pxLo; px < pxHi; ++px) {
                uint16_t sum = 0;
                for (int k = cols.start[px]; k < cols.start[px + 1]; ++k)
                    sum = static_cast<uint16_t>(sum + tipRow[cols.index[k]] * cols.count[k]);
                rowSums[px] = sum;
            }
            for (int px = pxLo; px < pxHi; ++px)
                acc[px] = static_cast<uint16_t>(acc[px] + rowSums[px] * weight);
        }
        const int shift = 2 * g.s;
        for (int px = 0; px < g.width; ++px) {
            const bool touched = px >= pxLo && px < pxHi;
            out[px] = touched ? static_cast<uint16_t>((acc[px] >> shift) | 0x100) : 0;
        }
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
}

void Dab(DrawContext& dc, double cx, double cy, double d, int opacity) {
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

    const bool antialias = !bp || bp->antialias;
    const bool clear = bp && bp->overwriteClear;
    std::vector<int16_t> values(g.width);
    for (int py = 0; py < g.height; ++py) {
        const uint16_t* row = shape->cells.data() + static_cast<size_t>(py) * g.width;
        int lo = g.width, hi = -1;
        for (int px = 0; px < g.width; ++px) {
            const int l = row[px] & 0xFF;
            int16_t v;
            if (l != 0)
                v = static_cast<int16_t>(antialias ? (opacity * l + 127) / 255 : opacity);
            else
                v = (clear && (row[px] & 0x100)) ? 0 : -1;
            values[px] = v;
            if (v >= 0) {
                lo = std::min(lo, px);
                hi = px;
            }
        }
        if (hi >= lo) WriteSpan(dc, g.colFirst + lo, g.rowFirst + py, values.data() + lo, hi - lo + 1);
    }
}

}  // namespace nibora

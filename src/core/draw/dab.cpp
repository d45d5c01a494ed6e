/*
 * Draws one brush dab: geometry first, then a coverage shape from the cache or computed from the
 * tip, then a table lookup and a span write for each row. The shape does not depend on opacity,
 * which enters through the value table, so one cached shape serves dabs of different opacity. Work
 * buffers belong to the context's cache and are reused from dab to dab.
 */
#include "draw/dab.h"

#include <algorithm>
#include <cstdint>

#include "draw/brush_params.h"
#include "draw/dab_rotated.h"
#include "draw/dab_upright.h"
#include "draw/draw_context.h"
#include "image/grey_image.h"

namespace nibora {

void ComputeDabShape(const GreyImage& tip, const TipRuns* tipRuns, const TipBlocks* tipBlocks, const DabGeometry& g,
                     DabScratch& scratch, DabShape& out, bool exactTouched) {
    out.width = g.width;
    out.height = g.height;
    out.cells.resize(static_cast<size_t>(g.width) * g.height);
    out.rowLo.resize(g.height);
    out.rowHi.resize(g.height);
    if (g.sn == 0) {
        // A true result means the row bounds are already filled in; otherwise the scan below finds
        // them.
        if (ShapeUpright(tip.Data(), tipRuns, g, scratch, out.cells.data(), out.rowLo.data(), out.rowHi.data()))
            return;
    } else {
        ShapeRotated(tip.Data(), tipBlocks, g, exactTouched, scratch, out.cells.data());
    }
    // Bounds are half-open and trim only the outer zeros: 0 0 5 0 9 0 gives lo 2 and hi 5. An
    // empty row gets lo equal to hi.
    for (int py = 0; py < g.height; ++py) {
        const uint16_t* row = out.cells.data() + static_cast<size_t>(py) * g.width;
        int lo = 0, hi = g.width;
        while (lo < hi && row[lo] == 0) ++lo;
        while (hi > lo && row[hi - 1] == 0) --hi;
        out.rowLo[py] = lo;
        out.rowHi[py] = hi;
    }
}

void ComputeDabShape(const GreyImage& tip, const DabGeometry& g, DabScratch& scratch, DabShape& out) {
    ComputeDabShape(tip, nullptr, nullptr, g, scratch, out);
}

void ComputeDabShape(const GreyImage& tip, const DabGeometry& g, DabShape& out) {
    DabScratch scratch;
    ComputeDabShape(tip, nullptr, nullptr, g, scratch, out);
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

    DabCache& cache = dc.dabCache;
    DabScratch& scratch = cache.Scratch();
    const DabShape* shape = nullptr;
    const bool clear = bp && bp->overwriteClear;
    DabKey key;
    const bool consult = cache.Consult();
    if (consult) {
        // clear is part of the key because it is passed as exactTouched and can change the cells
        // of a rotated shape.
        key = DabKey{cache.TipPrint(tip), g.h, g.s, g.u, g.sn, g.col0, g.row0, g.width, g.height, clear};
        shape = cache.Find(key);
    }
    if (!shape) {
        // Computed in the kept work buffers, and kept only when it comes a second time: a
        // pen passing through sizes seldom brings the same dab back, and keeping every
        // one cost more in allocations than the repeats saved.
        if (g.sn == 0)
            ComputeDabShape(tip, cache.Runs(tip), nullptr, g, scratch, scratch.shape);
        else
            ComputeDabShape(tip, nullptr, cache.Blocks(tip), g, scratch, scratch.shape, clear);
        shape = &scratch.shape;
        // Insert may return null, in which case the scratch copy is drawn.
        if (consult && cache.SeenBefore(key))
            if (const DabShape* kept = cache.Insert(key, scratch.shape)) shape = kept;
    }

    const int16_t* table = dc.dabCache.ValueTable(opacity, !bp || bp->antialias, clear);
    // The spare elements lie behind even a full-width row, leaving room for WriteSpanPadded.
    scratch.values.resize(static_cast<size_t>(g.width) + kSpanPadding);
    int16_t* v = scratch.values.data();
    for (int py = 0; py < g.height; ++py) {
        const int lo = shape->rowLo[py], hi = shape->rowHi[py];
        if (lo >= hi) continue;
        const uint16_t* row = shape->cells.data() + static_cast<size_t>(py) * g.width;
        // Only lo to hi is filled, so the rest of v may hold values from earlier rows and must not
        // be passed on as part of the span.
        for (int px = lo; px < hi; ++px) v[px] = table[row[px]];
        WriteSpanPadded(dc, g.colFirst + lo, g.rowFirst + py, v + lo, hi - lo);
    }
}

}  // namespace nibora

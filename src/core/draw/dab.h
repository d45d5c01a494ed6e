#pragma once
// One brush dab: the tip image scaled to the dab size, rotated by the brush's dabAngle,
// supersampled (16 x 16 samples per pixel below 10 px, 8 x 8 below 60 px, 4 x 4 above)
// and written through the context's pixel sink.
#include <cstdint>

#include "draw/dab_cache.h"
#include "draw/dab_geometry.h"

namespace nibora {

struct DrawContext;
struct TipBlocks;
struct TipRuns;
class GreyImage;

// The coverage map of a dab (cells as in DabShape), computed directly.
void ComputeDabShape(const GreyImage& tip, const DabGeometry& g, DabShape& out);
// The same with work buffers that are kept from dab to dab, and the tip's rows as runs
// (draw/tip_runs.h) and its uniform squares (draw/tip_blocks.h) when there are any. Without
// exactTouched the touched bit of a cell whose sum is 0 may be left off (it only matters
// to a clearing draw type).
void ComputeDabShape(const GreyImage& tip, const TipRuns* tipRuns, const TipBlocks* tipBlocks, const DabGeometry& g,
                     DabScratch& scratch, DabShape& out, bool exactTouched = true);
void ComputeDabShape(const GreyImage& tip, const DabGeometry& g, DabScratch& scratch, DabShape& out);

// Cx, cy in canvas pixels, d the diameter in pixels, opacity 0..255. Uses dc.brushShape,
// dc.brush (antialias, overwriteClear, dabAngle) and dc.pixelSink.
void Dab(DrawContext& dc, double cx, double cy, double d, int opacity);

}  // namespace nibora

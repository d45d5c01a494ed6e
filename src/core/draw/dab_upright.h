#pragma once
// The coverage cells of a dab whose tip is not turned (sn == 0): sample rows read whole
// tip rows, so the sums can be taken one axis at a time.
#include <cstdint>

#include "draw/dab_cache.h"
#include "draw/dab_geometry.h"

namespace nibora {

struct TipRuns;

// TipRuns: the tip's rows as runs (draw/tip_runs.h), or null when there are none. True
// when the way of summing also gave each row's cells that are not 0 (from rowLo[py] to
// rowHi[py] - 1, as in DabShape); false when they are still to be found. With simd, the
// AVX2 paths where the processor has them (tests turn it off to check the portable ones).
bool ShapeUpright(const uint8_t* tip, const TipRuns* tipRuns, const DabGeometry& g, DabScratch& scratch,
                  uint16_t* cells, int32_t* rowLo, int32_t* rowHi, bool simd = true);

}  // namespace nibora

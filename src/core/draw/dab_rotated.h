#pragma once
// The coverage cells of a dab whose tip is turned (a step across rows, sn != 0).
#include <cstdint>

#include "draw/dab_cache.h"
#include "draw/dab_geometry.h"
#include "draw/tip_blocks.h"

namespace nibora {

// With the tip's uniform squares (null: none) uniform blocks of samples are added whole.
// Without exactTouched, a cell whose sum is 0 may have its touched bit left off.
void ShapeRotated(const uint8_t* tip, const TipBlocks* blocks, const DabGeometry& g, bool exactTouched,
                  DabScratch& scratch, uint16_t* cells);

}  // namespace nibora

#pragma once
// The coverage cells of a dab whose tip is turned (a step across rows, sn != 0).
#include <cstdint>

#include "draw/dab_cache.h"
#include "draw/dab_geometry.h"
#include "draw/tip_blocks.h"
#include "draw/tip_lines.h"

namespace nibora {

// With the tip's uniform squares (null: none) uniform blocks of samples are added whole.
// Without exactTouched, a cell whose sum is 0 may have its touched bit left off.
void ShapeRotated(const uint8_t* tip, const TipBlocks* blocks, const DabGeometry& g, bool exactTouched,
                  DabScratch& scratch, uint16_t* cells);

// The same through the tip's cut lines alone (draw/tip_lines.h, the lines cut at the dab's
// angle), eight sample rows at a time where the processor allows and simd is set; false
// (cells left alone) when the dab's steps stray too far from the lines' direction.
bool ShapeRotatedLines(const TipLines& lines, const DabGeometry& g, bool exactTouched, bool simd, DabScratch& scratch,
                       uint16_t* cells);

}  // namespace nibora

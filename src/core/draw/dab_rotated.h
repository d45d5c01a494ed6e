#pragma once
// The coverage cells of a dab whose tip is turned (a step across rows, sn != 0).
#include <cstdint>

#include "draw/dab_cache.h"
#include "draw/dab_geometry.h"

namespace nibora {

void ShapeRotated(const uint8_t* tip, const DabGeometry& g, DabScratch& scratch, uint16_t* cells);

}  // namespace nibora

#pragma once
// Cell filters: mosaic, mesh mosaic and crystal (Voronoi cells around random seeds).
#include <vector>

#include "filter/filter_run.h"

namespace nibora {

// Mesh mosaic's pairing of the cell means (rows x cols, row-major), in place.
void PairMeshCells(std::vector<int>& means, int rows, int cols);

bool MosaicFilter(const FilterValues& values, FilterRun& run);
bool MeshMosaicFilter(const FilterValues& values, FilterRun& run);
bool CrystalFilter(const FilterValues& values, FilterRun& run);

}  // namespace nibora

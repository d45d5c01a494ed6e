#pragma once
// The 1-pixel line correction: removes the corner pixels of 1-pixel lines and turns
// two-step staircases into clean diagonals, in place on the current layer.
#include "filter/filter_run.h"

namespace nibora {

bool LineCorrectionFilter(const FilterValues& values, FilterRun& run);

}  // namespace nibora

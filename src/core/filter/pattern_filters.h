#pragma once
// Mechanical patterns laid over the layer: parallel lines of random widths and gaps, and a
// check pattern anchored at the canvas origin.
#include "filter/filter_run.h"

namespace nibora {

bool DottedLinesFilter(const FilterValues& values, FilterRun& run);
bool CheckPatternFilter(const FilterValues& values, FilterRun& run);

}  // namespace nibora

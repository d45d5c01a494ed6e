#pragma once
// Noise: random dots over square blocks, laid on with Overlay.
#include "filter/filter_run.h"

namespace nibora {

bool NoiseFilter(const FilterValues& values, FilterRun& run);

}  // namespace nibora

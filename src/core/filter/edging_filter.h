#pragma once
// Edging: an outline grown around a reference layer's content, one pixel in the four
// directions per round, optionally with the reference content cut out.
#include "filter/filter_run.h"

namespace nibora {

bool EdgingFilter(const FilterValues& values, FilterRun& run);

}  // namespace nibora

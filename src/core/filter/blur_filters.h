#pragma once
// Box blur, Gaussian blur and motion blur: each output value a weighted mean of source
// samples along one or two axes.
#include <vector>

#include "filter/filter_run.h"

namespace nibora {

// The Gaussian blur's weights for strength s: 6s + 1 taps at h = -3s..3s, each
// exp(-trunc(h^2 / (2 s^2))).
std::vector<double> GaussianWeights(int s);

bool BoxBlurFilter(const FilterValues& values, FilterRun& run);
bool GaussianBlurFilter(const FilterValues& values, FilterRun& run);
bool MotionBlurFilter(const FilterValues& values, FilterRun& run);

}  // namespace nibora

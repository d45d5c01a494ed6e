#pragma once
// Filters that change each pixel from its own value (and, for one, from another layer's
// value at the same place), and the 1-pixel line correction.
#include <array>
#include <cstdint>

#include "filter/filter_run.h"

namespace nibora {

using ToneTable = std::array<uint8_t, 256>;

// The tables of levels (sliders: in-min, in-mid, in-max, out-min, out-max) and gamma
// (gamma x 100).
ToneTable LevelsTable(int inMin, int inMid, int inMax, int outMin, int outMax);
ToneTable GammaTable(int gamma100);

// The dither matrices by list index 0..3 (n x n, row-major); index 4 is random.
struct DitherMatrix {
    int size = 0;
    const uint8_t* cells = nullptr;
};
DitherMatrix DitherMatrixFor(int type);

bool InvertFilter(const FilterValues& values, FilterRun& run);
bool TextureApplyFilter(const FilterValues& values, FilterRun& run);
bool LevelsFilter(const FilterValues& values, FilterRun& run);
bool GammaFilter(const FilterValues& values, FilterRun& run);
bool ThresholdFilter(const FilterValues& values, FilterRun& run);
bool DitherFilter(const FilterValues& values, FilterRun& run);
bool OperateLayerFilter(const FilterValues& values, FilterRun& run);
// The result of operation op (0..6) for current value a and other layer's value b.
int OperateLayerValue(int op, int a, int b);

}  // namespace nibora

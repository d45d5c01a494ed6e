#pragma once
// Halftone (dots whose size follows the layer's values) and the two screen-tone
// generators (a uniform dot screen given by lines per inch at a DPI, or by a period in
// pixels).
#include <vector>

#include "filter/filter_run.h"

namespace nibora {

// The halftone threshold cell of a x a entries (row-major).
std::vector<int> HalftoneCell(int a);

// A screen tone: period f in pixels, density 1..100 percent, angle in degrees.
struct ScreenTone {
    double period = 10;
    int density = 10;
    int angle = 45;
    bool antialias = true;
};
// The tone of the lines-per-inch dialog (value fields: DPI, lines x 10, density, angle).
ScreenTone ToneFromLinesPerInch(int dpi, int lines10, int density, int angle, bool antialias);
// Values of row y from x1 to x2 (inclusive) into out.
void ScreenToneRow(const ScreenTone& tone, int x1, int x2, int y, int16_t* out);

bool HalftoneFilter(const FilterValues& values, FilterRun& run);
bool ToneLinesFilter(const FilterValues& values, FilterRun& run);
bool ToneSizeFilter(const FilterValues& values, FilterRun& run);

}  // namespace nibora

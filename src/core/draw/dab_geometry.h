#pragma once
// Where a dab's samples fall: the pixel box, the sampling scale and the tip position of
// the first sample with its steps, all integers once computed.
#include <cstdint>

namespace nibora {

struct DabGeometry {
    int s = 0;                  // log2 of the samples per pixel axis
    int colFirst = 0, rowFirst = 0;
    int width = 0, height = 0;  // pixel box
    int h = 0;                  // tip side
    int32_t u = 0, sn = 0;      // texel steps per sample (20.12)
    int32_t col0 = 0, row0 = 0; // tip coordinates of the first sample (20.12)
};

// False when the dab draws nothing (zero size, or a centre too far out to matter).
bool ComputeDabGeometry(double cx, double cy, double d, int angle, int tipSide, DabGeometry& g);

}  // namespace nibora

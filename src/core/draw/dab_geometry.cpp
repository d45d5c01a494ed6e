/*
 * Turns a dab's centre, diameter and angle into a pixel box and fixed-point tip steps, choosing
 * the sampling scale first because all later lengths are counted in samples.
 */
#include "draw/dab_geometry.h"

#include <cmath>

#include "draw/sin360.h"

namespace nibora {

bool ComputeDabGeometry(double cx, double cy, double d, int angle, int tipSide, DabGeometry& g) {
    // Beyond these the positions no longer fit the fixed-point sums; such dabs cannot
    // reach any table either.
    if (!(std::fabs(cx) < 1e7 && std::fabs(cy) < 1e7 && d < 1e5)) return false;
    if (tipSide <= 0 || tipSide > 32768) return false;
    int f = static_cast<int>(d * 16 + 0.5);
    if (f < 2) return false;
    int s;
    if (f >= 960) {
        f >>= 2;
        s = 2;
    } else if (f >= 160) {
        f >>= 1;
        s = 3;
    } else {
        s = 4;
    }
    const int n = 1 << s;
    // The box side is 13/9 of the diameter, just over the square root of 2, to hold the tip at any
    // angle. For d = 10, f is 80 samples and e is 115.
    const int e = 13 * f / 9;
    const int v = e / 2;
    const int w = static_cast<int>(n * cx + 0.5);
    const int b = static_cast<int>(n * cy + 0.5);
    g.s = s;
    g.colFirst = (w - v) >> s;
    g.rowFirst = (b - v) >> s;
    g.width = ((w - v + e - 1) >> s) - g.colFirst + 1;
    g.height = ((b - v + e - 1) >> s) - g.rowFirst + 1;
    g.h = tipSide;
    const double t = static_cast<double>(tipSide) / f * 4096;
    const double cosA = Sin360(90 - angle);
    const double sinN = Sin360(-angle);
    g.u = static_cast<int32_t>(t * cosA);
    g.sn = static_cast<int32_t>(t * sinN);
    const int32_t c0 = tipSide * 4096 / 2;
    // Offset in samples from the dab centre to the box's first sample, which is then rotated and
    // scaled from the tip's centre.
    const int ex = (g.colFirst << s) - w;
    const int fy = (g.rowFirst << s) - b;
    g.col0 = c0 + static_cast<int32_t>(t * (ex * cosA - fy * sinN));
    g.row0 = c0 + static_cast<int32_t>(t * (fy * cosA + ex * sinN));
    return true;
}

}  // namespace nibora

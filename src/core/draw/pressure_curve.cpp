/*
 * Evaluates the brush's pressure power curve and derives its exponent from a drag or a spin step.
 */
#include "draw/pressure_curve.h"

#include <algorithm>
#include <cmath>

namespace nibora {

double PressureCurve(double input, int exponent) {
    return std::pow(std::clamp(input, 0.0, 1.0), exponent / 100.0);
}

int PressureExponentFromDrag(int dx, int dy, int side) {
    const int a = side - 10;
    if (a <= 0) return kExponentLinear;  // a box too small to drag in
    const int d = std::min(static_cast<int>(std::sqrt(double(dx) * dx + double(dy) * dy)), a);
    // With side 110, a is 100: dragging by (30, 40) has length 50 and gives 350, while (-30, -40)
    // gives 51.
    int e = (dx < 0 || dy < 0) ? 100 - d * 99 / a : 100 + d * 500 / a;
    if (e >= 98 && e <= 102) e = kExponentLinear;
    return e;
}

int StepPressureExponent(int exponent, int delta) {
    return std::clamp(exponent + delta, kExponentMin, kExponentMax);
}

}  // namespace nibora

#pragma once
// The pressure exponents of a brush (size and density, in hundredths, 1..600; 100 is
// linear) as the brush window edits them: output = input^(e / 100), dragged in a square
// box or stepped with the spin buttons.

namespace nibora {

inline constexpr int kExponentMin = 1;
inline constexpr int kExponentMax = 600;
inline constexpr int kExponentLinear = 100;

// The curve's output for input 0..1.
double PressureCurve(double input, int exponent);
// The exponent set by dragging to (dx, dy) from the centre of a box of side `side`:
// towards the upper left it falls to 1, elsewhere it rises to 600; 98..102 snap to 100.
int PressureExponentFromDrag(int dx, int dy, int side);
// One spin-button step, kept within 1..600.
int StepPressureExponent(int exponent, int delta);

}  // namespace nibora

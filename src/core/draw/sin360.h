#pragma once
// Sine of whole degrees from a 360-entry single-precision table, as the brush code uses
// for dab rotation and circular scatter.

namespace nibora {

// Negative a is brought into range as 359 - ((359 - a) mod 360).
float Sin360(int a);

}  // namespace nibora

#pragma once
// Conversions between 0xRRGGBB colours and hue, saturation and value as the colour
// chooser shows them: H 0..359, S and V 0..255, with the rounding of the program's own
// double-precision formulas (a colour does not always survive the round trip exactly).
#include <cstdint>

namespace nibora {

struct Hsv {
    int h = 0;  // 0..359
    int s = 0;  // 0..255
    int v = 0;  // 0..255

    bool operator==(const Hsv&) const = default;
};

// Of the low 24 bits of c. A grey has S 0 and H 0.
Hsv RgbToHsv(uint32_t c);
// 0xRRGGBB; inputs outside their ranges are limited to them first.
uint32_t HsvToRgb(int h, int s, int v);
inline uint32_t HsvToRgb(const Hsv& hsv) { return HsvToRgb(hsv.h, hsv.s, hsv.v); }

}  // namespace nibora

/*
 * Converts packed RGB to integer hue, saturation and value and back, splitting the hue circle into
 * six sectors of 60 degrees. The largest channel places a colour on the circle; the way back picks
 * the sector from the hue and mixes the channels from v and s.
 */
#include "image/colour_hsv.h"

#include <algorithm>

namespace nibora {

Hsv RgbToHsv(uint32_t c) {
    const int r = static_cast<int>((c >> 16) & 0xFF);
    const int g = static_cast<int>((c >> 8) & 0xFF);
    const int b = static_cast<int>(c & 0xFF);
    const int hi = std::max({r, g, b});
    const int lo = std::min({r, g, b});
    const int d = hi - lo;
    Hsv out;
    out.v = hi;
    out.s = hi == 0 ? 0 : static_cast<int>(static_cast<double>(d) / hi * 255.0 + 0.5);
    // S is 0 exactly when d is 0, as d / hi is otherwise at least 1/255, so this return also
    // guards the divisions by d below.
    if (out.s == 0) return out;
    double t;
    if (r == hi) {
        t = static_cast<double>(g - b) / d;
    } else if (g == hi) {
        t = static_cast<double>(b - r) / d + 2.0;
    } else {
        t = static_cast<double>(r - g) / d + 4.0;
    }
    // For 0xFF0080, t is -128 / 255, giving -30.12 + 0.5, cut to -29 and wrapped to 331.
    int h = static_cast<int>(t * 60.0 + 0.5);  // toward zero, also when negative
    if (h < 0) h += 360;
    if (h >= 360) h -= 360;
    out.h = h;
    return out;
}

uint32_t HsvToRgb(int h, int s, int v) {
    constexpr double k = 0.00392156862745098;  // 1 / 255
    h = std::clamp(h, 0, 359);
    s = std::clamp(s, 0, 255);
    v = std::clamp(v, 0, 255);
    const double vv = v * k;
    double red = vv, green = vv, blue = vv;
    if (s != 0) {
        const double ss = s * k;
        // For h = 90, 540 % 360 = 180 gives f = 0.5, halfway through sector 1.
        const double f = ((6 * h) % 360) * 0.002777777777777778;  // the fraction of h / 60
        const double p = vv * (1.0 - ss);
        const double q = vv * (1.0 - ss * f);
        const double t = vv * (1.0 - ss * (1.0 - f));
        switch (h / 60) {
            case 0: red = vv, green = t, blue = p; break;
            case 1: red = q, green = vv, blue = p; break;
            case 2: red = p, green = vv, blue = t; break;
            case 3: red = p, green = q, blue = vv; break;
            case 4: red = t, green = p, blue = vv; break;
            default: red = vv, green = p, blue = q; break;
        }
    }
    const auto byte = [](double x) { return static_cast<uint32_t>(static_cast<int>(x * 255.0 + 0.5)); };
    return (byte(red) << 16) | (byte(green) << 8) | byte(blue);
}

}  // namespace nibora

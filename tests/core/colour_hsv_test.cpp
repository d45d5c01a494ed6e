// RGB to HSV and back against the exact rational values of the formulas, over every
// input. The program rounds in double precision, so where the exact value lies on a
// rounding tie (x.5) it may come out one step lower; everywhere else it must be exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "image/colour_hsv.h"

namespace nibora {
namespace {

// Round half up of num / den (den > 0, num >= 0), and whether it was a tie.
struct Rounded {
    long value;
    bool tie;
};
Rounded RoundHalfUp(long num, long den) { return {(2 * num + den) / (2 * den), (2 * num + den) % (2 * den) == 0}; }

TEST(ColourHsv, RgbToHsvOverEveryColour) {
    long mismatches = 0;
    for (uint32_t c = 0; c < 0x1000000; ++c) {
        const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
        const int hi = std::max({r, g, b}), d = hi - std::min({r, g, b});
        const Hsv got = RgbToHsv(c | 0xAB000000u);  // the fourth byte plays no part
        bool ok = got.v == hi;
        const long s = hi == 0 ? 0 : RoundHalfUp(255L * d, hi).value;  // S has no double ties
        ok = ok && got.s == s;
        if (s == 0) {
            ok = ok && got.h == 0;
        } else {
            // H = trunc(60 t + 0.5) with t in sixths: sector offset 0, 2 or 4 by the largest.
            const long num = r == hi   ? 120L * (g - b) + d
                             : g == hi ? 120L * (b - r) + 241L * d
                                       : 120L * (r - g) + 481L * d;
            const long h = ((num / (2 * d)) % 360 + 360) % 360;
            const bool tie = num % (2 * d) == 0;
            int diff = ((got.h - static_cast<int>(h)) % 360 + 360) % 360;
            if (diff > 180) diff -= 360;
            ok = ok && got.h >= 0 && got.h < 360 && (diff == 0 || (tie && std::abs(diff) == 1));
        }
        if (!ok && ++mismatches <= 5) {
            ADD_FAILURE() << std::hex << c << std::dec << " -> " << got.h << " " << got.s << " " << got.v;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(ColourHsv, HsvToRgbOverEveryTriple) {
    constexpr long kDen = 255L * 360;  // channel x 255 = num / kDen
    // Per sector: which of p, q, t (0, 1, 2) each of red, green, blue takes; -1 is v.
    static constexpr int kSectors[6][3] = {{-1, 2, 0}, {1, -1, 0}, {0, -1, 2}, {0, 1, -1}, {2, 0, -1}, {-1, 0, 1}};
    long mismatches = 0;
    for (int h = 0; h < 360; ++h) {
        const long f = (6 * h) % 360;
        for (int s = 0; s < 256; ++s) {
            for (int v = 0; v < 256; ++v) {
                const long terms[3] = {v * (255L - s) * 360, v * (kDen - s * f), v * (kDen - s * (360 - f))};
                const uint32_t got = HsvToRgb(h, s, v);
                bool ok = (got >> 24) == 0;
                for (int k = 0; k < 3; ++k) {
                    const int channel = static_cast<int>((got >> (16 - 8 * k)) & 0xFF);
                    const int which = s == 0 ? -1 : kSectors[h / 60][k];
                    if (which < 0) {
                        ok = ok && channel == v;
                    } else {
                        const Rounded want = RoundHalfUp(terms[which], kDen);
                        ok = ok && (channel == want.value || (want.tie && channel == want.value - 1));
                    }
                }
                if (!ok && ++mismatches <= 5) ADD_FAILURE() << h << " " << s << " " << v << " -> " << std::hex << got;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Value and the channel extremes survive the way back; hue and saturation within the
// steps of their ranges, so every colour comes back within a few levels.
TEST(ColourHsv, RoundTrips) {
    int worst = 0;
    for (uint32_t c = 0; c < 0x1000000; ++c) {
        const uint32_t back = HsvToRgb(RgbToHsv(c));
        for (int shift = 0; shift < 24; shift += 8) {
            worst = std::max(worst, std::abs(static_cast<int>((back >> shift) & 0xFF) - static_cast<int>((c >> shift) & 0xFF)));
        }
        const int hi = std::max({c >> 16, (c >> 8) & 0xFF, c & 0xFF});
        if (RgbToHsv(back).v != hi) ADD_FAILURE() << std::hex << c;
    }
    EXPECT_LE(worst, 6);
    struct Case {
        uint32_t rgb;
        Hsv hsv;
    };
    const Case exact[] = {
        {0xFF0000, {0, 255, 255}},   {0xFFFF00, {60, 255, 255}}, {0x00FF00, {120, 255, 255}},
        {0x00FFFF, {180, 255, 255}}, {0x0000FF, {240, 255, 255}}, {0x808080, {0, 0, 128}},
        {0x000000, {0, 0, 0}},       {0xFFFFFF, {0, 0, 255}},
    };
    for (const Case& e : exact) {
        EXPECT_EQ(RgbToHsv(e.rgb), e.hsv) << std::hex << e.rgb;
        EXPECT_EQ(HsvToRgb(e.hsv), e.rgb) << std::hex << e.rgb;
    }
    // Magenta's -59.5 degrees round toward zero to -59, so it reads as hue 301; hue 300
    // still makes it.
    EXPECT_EQ(RgbToHsv(0xFF00FF), (Hsv{301, 255, 255}));
    EXPECT_EQ(HsvToRgb(300, 255, 255), 0xFF00FFu);
    // Out of range inputs are limited: H 400 is 359, negative S and V are 0.
    EXPECT_EQ(HsvToRgb(400, 255, 255), HsvToRgb(359, 255, 255));
    EXPECT_EQ(HsvToRgb(10, -5, 300), 0xFFFFFFu);
}

}  // namespace
}  // namespace nibora

/*
 * Works out one dab's expected pixels with no shortcuts and builds test tips. ReferenceDab turns
 * centre and diameter into whole sample steps, lays a pixel box around the turned tip, and maps
 * each sample back into the tip in 20.12-style fixed point. The results come back in a RefDab, and
 * no state is kept between calls.
 */
#pragma once
// A plain, multiplication-based reading of the dab's arithmetic, pixel by pixel and sample
// by sample, for the dab tests to compare against.
#include <cmath>
#include <cstdint>
#include <vector>

#include "draw/random.h"
#include "draw/sin360.h"
#include "image/grey_image.h"

namespace nibora::testref {

// Both vectors are row by row, indexed py * w + px, with (x0, y0) the canvas pixel of cell 0. With
// w and h 0 they are empty.
struct RefDab {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<int> level;     // L per pixel
    std::vector<char> touched;  // a sample fell inside the tip
};

// The tip must be square: its width bounds the rows too.
inline RefDab ReferenceDab(const GreyImage& tip, double cx, double cy, double d, int angle) {
    RefDab out;
    // Diameter in sixteenths of a pixel; the shifts below make it sample steps. For d = 20, f =
    // 320 becomes 160 at s = 3, 8 steps a pixel.
    int f = static_cast<int>(d * 16 + 0.5);
    if (f < 2) return out;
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
    // 13/9 is just above the square root of 2, so the box holds the tip at any angle: f = 160
    // gives e = 231.
    const int n = 1 << s, e = 13 * f / 9, v = e / 2;
    const int w = static_cast<int>(n * cx + 0.5), b = static_cast<int>(n * cy + 0.5);
    const int c1 = (w - v) >> s, c2 = (w - v + e - 1) >> s;
    const int r1 = (b - v) >> s, r2 = (b - v + e - 1) >> s;
    const int h = tip.Width();
    const double t = static_cast<double>(h) / f * 4096;
    const double cosA = Sin360(90 - angle), sinN = Sin360(-angle);
    const int64_t u = static_cast<int64_t>(t * cosA), sn = static_cast<int64_t>(t * sinN);
    const int64_t c0 = h * 4096 / 2;
    const int ex = (c1 << s) - w, fy = (r1 << s) - b;
    // Truncated once here, while u and sn were truncated before being multiplied; another order
    // can move a sample to the next texel.
    const int64_t col0 = c0 + static_cast<int64_t>(t * (ex * cosA - fy * sinN));
    const int64_t row0 = c0 + static_cast<int64_t>(t * (fy * cosA + ex * sinN));
    out.x0 = c1;
    out.y0 = r1;
    out.w = c2 - c1 + 1;
    out.h = r2 - r1 + 1;
    out.level.assign(out.w * out.h, 0);
    out.touched.assign(out.w * out.h, 0);
    for (int py = 0; py < out.h; ++py) {
        for (int px = 0; px < out.w; ++px) {
            int sum = 0;
            bool hit = false;
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    const int64_t a = int64_t{px} * n + i, bb = int64_t{py} * n + j;  // sample steps
                    const int64_t col = col0 + a * u - bb * sn;
                    const int64_t row = row0 + a * sn + bb * u;
                    // The shift rounds down, so a position just left of or above the tip gives -1
                    // and is refused; division would give 0.
                    const int64_t tc = col >> 12, tr = row >> 12;
                    if (tc >= 0 && tc < h && tr >= 0 && tr < h) {
                        sum += tip.Row(static_cast<int>(tr))[tc];
                        hit = true;
                    }
                }
            }
            // Divides by all n * n samples, misses counting as 0. A touched pixel can still have
            // level 0, hence the separate flag.
            out.level[py * out.w + px] = sum >> (2 * s);
            out.touched[py * out.w + px] = hit;
        }
    }
    return out;
}

// The disc with a hole: rows through the hole hold two runs with nothing between them.
inline GreyImage RingTip(int side) {
    GreyImage g = GreyImage::Disc(side);
    const int c = side / 2, r = side / 4;
    // The hole is strictly inside r: for side 200 the middle row is 0 from x = 51 to 149.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if ((x - c) * (x - c) + (y - c) * (y - c) < r * r) g.Row(y)[x] = 0;
    return g;
}

// Every texel drawn from a seeded generator.
inline GreyImage NoiseTip(int side, uint32_t seed) {
    GreyImage g;
    g.Create(side, side);
    Random r(seed);
    for (int i = 0; i < side * side; ++i) g.Data()[i] = static_cast<uint8_t>(r.Rand32() & 255);
    return g;
}

}  // namespace nibora::testref

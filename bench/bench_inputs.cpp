/*
 * Draws seeded random strokes, rasterises them one by one through a reusable coverage buffer and
 * composites them into a grey plane or a colour image. The named inputs are function-local
 * statics: the first call generates the bytes and compares their checksum with a constant, and
 * later calls return the same object. The order of the random draws and the integer rounding are
 * part of the result, so changing either alters the bytes and trips the checksum.
 */
#include "bench_inputs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace nibora::bench {

std::vector<Stroke> MakeStrokes(int w, int h, uint64_t seed) {
    SplitMix64 rng(seed);
    // The product is taken in 64 bits so that large sizes do not overflow int; 4000 x 4000 gives
    // 800 strokes and 4096 x 4096 gives 838.
    const int count = static_cast<int>(static_cast<int64_t>(w) * h / 20000);
    std::vector<Stroke> strokes(count);
    for (Stroke& s : strokes) {
        s.x[0] = rng.Uni() * w;
        s.y[0] = rng.Uni() * h;
        double heading = rng.Uni() * 2 * std::numbers::pi;
        s.width = 1 + 4 * rng.Uni();
        const double u = rng.Uni();
        // Three strokes in four are black, and the rest split evenly between the two colours. The
        // draw is made for black strokes too, which keeps the generator in step.
        if (u < 0.75) {
            s.red = s.green = s.blue = 0;
        } else if (u < 0.875) {
            s.red = 200, s.green = 30, s.blue = 30;
        } else {
            s.red = 30, s.green = 60, s.blue = 200;
        }
        for (int k = 1; k <= 12; ++k) {
            // Each segment turns by less than 0.6 radians or so from the last, giving a smooth
            // wander. Points may leave the image, since clipping happens during rasterising.
            heading += (rng.Uni() - 0.5) * 1.2;
            const double len = 10 + 50 * rng.Uni();
            s.x[k] = s.x[k - 1] + len * std::cos(heading);
            s.y[k] = s.y[k - 1] + len * std::sin(heading);
        }
    }
    return strokes;
}

namespace {

// Writes the stroke's c8 coverage into scratch (w * h, zero outside the stroke) and calls
// fn(index, c8) for every covered pixel, clearing scratch behind it. Each segment only
// visits its own bounding box.
template <class Fn>
void ForEachCovered(const Stroke& s, int w, int h, std::vector<uint8_t>& scratch, Fn&& fn) {
    // Coverage fades over the last pixel: a width of 3 gives a reach of 2, full coverage up to 1
    // pixel from the centre line, half at 1.5 and none from 2.
    const double reach = s.width / 2 + 0.5;
    // Starts as an inverted box, so a stroke wholly outside the image leaves the second pass
    // nothing to visit.
    int bx0 = w, by0 = h, bx1 = -1, by1 = -1;
    for (int k = 0; k < 12; ++k) {
        const double ax = s.x[k], ay = s.y[k], vx = s.x[k + 1] - ax, vy = s.y[k + 1] - ay;
        const double len2 = vx * vx + vy * vy;
        // The box is widened by the reach plus a spare pixel, then clipped to the image, which
        // keeps the row indexing within scratch.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(ax, ax + vx) - reach)) - 1);
        const int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max(ax, ax + vx) + reach)) + 1);
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(ay, ay + vy) - reach)) - 1);
        const int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max(ay, ay + vy) + reach)) + 1);
        for (int py = y0; py <= y1; ++py) {
            uint8_t* row = scratch.data() + static_cast<size_t>(py) * w;
            const double wy = py + 0.5 - ay;
            for (int px = x0; px <= x1; ++px) {
                const double wx = px + 0.5 - ax;
                // Position of the nearest point along the segment, clamped to its ends, which
                // makes the caps round. A zero-length segment would divide by zero, so it is
                // treated as its start point.
                double t = len2 > 0 ? (wx * vx + wy * vy) / len2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                const double dx = wx - t * vx, dy = wy - t * vy;
                const double cov = std::clamp(reach - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
                const auto c8 = static_cast<uint8_t>(std::floor(255 * cov + 0.5));
                // Keeping the maximum stops the joints, where neighbouring segments overlap, from
                // being painted twice.
                if (c8 > row[px]) row[px] = c8;
            }
        }
        if (x0 <= x1 && y0 <= y1) {
            bx0 = std::min(bx0, x0), by0 = std::min(by0, y0);
            bx1 = std::max(bx1, x1), by1 = std::max(by1, y1);
        }
    }
    for (int py = by0; py <= by1; ++py) {
        uint8_t* row = scratch.data() + static_cast<size_t>(py) * w;
        for (int px = bx0; px <= bx1; ++px) {
            if (row[px] == 0) continue;
            // Compositing waits until the whole stroke is known, so fn sees a pixel once per
            // stroke. Zeroing it afterwards gives the next stroke an empty buffer without a full
            // clear.
            fn(static_cast<size_t>(py) * w + px, static_cast<int>(row[px]));
            row[px] = 0;
        }
    }
}

// v + ((col - v) * c8 + sign(col - v) * 127) / 255, the division truncating toward zero.
uint8_t Toward(int v, int col, int c8) {
    // The signed 127 rounds to nearest in both directions. From 255 toward 0 at c8 128: (-32640 -
    // 127) / 255 = -128, giving 127. At c8 255 the result is exactly col.
    const int diff = col - v;
    const int sgn = (diff > 0) - (diff < 0);
    return static_cast<uint8_t>(v + (diff * c8 + sgn * 127) / 255);
}

// Line art over white paper: bytes red, green, blue and, with four bytes a pixel, 255.
std::vector<uint8_t> MakeLineArt(int w, int h, uint64_t seed, int bytesPerPixel) {
    // The fill supplies both the white paper and the fourth byte, which the strokes never write.
    std::vector<uint8_t> img(static_cast<size_t>(w) * h * bytesPerPixel, 255);
    std::vector<uint8_t> scratch(static_cast<size_t>(w) * h, 0);
    for (const Stroke& s : MakeStrokes(w, h, seed)) {
        ForEachCovered(s, w, h, scratch, [&](size_t i, int c8) {
            uint8_t* p = img.data() + i * bytesPerPixel;
            p[0] = Toward(p[0], s.red, c8);
            p[1] = Toward(p[1], s.green, c8);
            p[2] = Toward(p[2], s.blue, c8);
        });
    }
    return img;
}

// Passes the buffer through unchanged on a match. The check is an ordinary branch, not an assert,
// so it also runs in release builds.
std::vector<uint8_t> Verified(std::vector<uint8_t> v, const char* name, uint64_t want) {
    const uint64_t got = Fnv1a64(v);
    if (got != want) {
        std::fprintf(stderr, "benchmark input %s: checksum %016llx, expected %016llx\n", name,
                     static_cast<unsigned long long>(got), static_cast<unsigned long long>(want));
        std::abort();
    }
    return v;
}

}  // namespace

std::vector<uint8_t> MakePlane(int w, int h, uint64_t seed) {
    std::vector<uint8_t> plane(static_cast<size_t>(w) * h, 0);
    std::vector<uint8_t> scratch(plane.size(), 0);
    for (const Stroke& s : MakeStrokes(w, h, seed)) {
        ForEachCovered(s, w, h, scratch, [&](size_t i, int c8) {
            // With p = 100 and c8 = 128 this adds (155 * 128 + 127) / 255 = 78, giving 178. The
            // sum cannot pass 255, because the step is at most 255 - p.
            const int p = plane[i];
            plane[i] = static_cast<uint8_t>(p + ((255 - p) * c8 + 127) / 255);
        });
    }
    return plane;
}

std::vector<uint8_t> MakeRgb(int w, int h, uint64_t seed) {
    return MakeLineArt(w, h, seed, 3);
}

std::vector<uint8_t> MakeRgbx(int w, int h, uint64_t seed) {
    return MakeLineArt(w, h, seed, 4);
}

std::vector<uint8_t> MakeDense(int w, int h, uint64_t seed) {
    SplitMix64 rng(seed);
    std::vector<uint8_t> v(static_cast<size_t>(w) * h);
    for (uint8_t& b : v) b = static_cast<uint8_t>(rng.Next() & 0xFF);
    return v;
}

uint64_t Fnv1a64(const uint8_t* data, size_t size) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

const std::vector<uint8_t>& Plane4000() {
    static const std::vector<uint8_t> v = Verified(MakePlane(4000, 4000, 1), "plane4000", 0xc15249d7eb974b80ull);
    return v;
}

const std::vector<uint8_t>& Rgb4000() {
    static const std::vector<uint8_t> v = Verified(MakeRgb(4000, 4000, 1), "rgb4000", 0x277a9d8501f807d2ull);
    return v;
}

const std::vector<uint8_t>& Plane4096() {
    static const std::vector<uint8_t> v = Verified(MakePlane(4096, 4096, 1), "plane4096", 0x1cb4daea335909f9ull);
    return v;
}

const std::vector<uint8_t>& Dense4096() {
    static const std::vector<uint8_t> v = Verified(MakeDense(4096, 4096, 2), "dense4096", 0xc3a693573e051768ull);
    return v;
}

const std::vector<uint8_t>& Rgbx2000() {
    static const std::vector<uint8_t> v = Verified(MakeRgbx(2000, 2000, 1), "rgbx2000", 0x5eb3ba8607f96661ull);
    return v;
}

const RgbImage& Rgb4000Image() {
    static const RgbImage image = [] {
        const auto& rgb = Rgb4000();
        RgbImage img;
        if (!img.Create(4000, 4000)) std::abort();
        for (int y = 0; y < 4000; ++y) {
            uint32_t* row = img.Row(y);
            const uint8_t* src = rgb.data() + static_cast<size_t>(y) * 4000 * 3;
            for (int x = 0; x < 4000; ++x) {
                // Packs red into bits 16 to 23, so bytes 200, 30, 30 become 0xFFC81E1E.
                row[x] = 0xFF000000u | (uint32_t{src[3 * x]} << 16) | (uint32_t{src[3 * x + 1]} << 8) | src[3 * x + 2];
            }
        }
        return img;
    }();
    return image;
}

}  // namespace nibora::bench

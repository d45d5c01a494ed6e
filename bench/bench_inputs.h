#pragma once
// Deterministic benchmark inputs shared by every benchmark of bench/: the splitmix64
// generator, synthetic line art (polyline strokes with anti-aliased coverage) and the named
// inputs of the benchmark table, each checked against its FNV-1a 64 checksum when first
// made (a wrong input would make every figure meaningless, so a mismatch aborts).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/rgb_image.h"

namespace nibora::bench {

class SplitMix64 {
public:
    explicit SplitMix64(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uni() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }  // [0, 1)

private:
    uint64_t state_;
};

struct Stroke {
    double x[13] = {};  // the start point and the ends of the 12 segments
    double y[13] = {};
    double width = 1;   // 1..5 px
    uint8_t red = 0, green = 0, blue = 0;
};

// W * H / 20000 strokes drawn from splitmix64(seed). A pixel's coverage by a stroke is the
// largest over its segments of clamp(width / 2 + 0.5 - distance of the pixel centre, 0, 1),
// quantised to c8 = floor(255 * coverage + 0.5).
std::vector<Stroke> MakeStrokes(int w, int h, uint64_t seed);

// 8-bit plane, 0 = empty: strokes composited in order, p += ((255 - p) * c8 + 127) / 255.
std::vector<uint8_t> MakePlane(int w, int h, uint64_t seed);
// Line art on white paper, bytes red, green, blue per pixel (3 * w * h bytes).
std::vector<uint8_t> MakeRgb(int w, int h, uint64_t seed);
// The same line art with a fourth byte 255 (4 * w * h bytes). This is the "BGRX" input of
// the benchmark table: its checksum is of these bytes, the stroke colour triples standing
// in the blue, green, red byte positions as they are.
std::vector<uint8_t> MakeRgbx(int w, int h, uint64_t seed);
// w * h bytes, byte i = splitmix64(seed) draw i & 0xff.
std::vector<uint8_t> MakeDense(int w, int h, uint64_t seed);

uint64_t Fnv1a64(const uint8_t* data, size_t size);
inline uint64_t Fnv1a64(const std::vector<uint8_t>& v) { return Fnv1a64(v.data(), v.size()); }

// The named inputs of the benchmark table, made once per process and checksum-verified.
const std::vector<uint8_t>& Plane4000();  // 4000 x 4000, seed 1
const std::vector<uint8_t>& Rgb4000();    // 4000 x 4000 x 3, seed 1
const std::vector<uint8_t>& Plane4096();  // 4096 x 4096, seed 1
const std::vector<uint8_t>& Dense4096();  // 4096 x 4096, seed 2
const std::vector<uint8_t>& Rgbx2000();   // 2000 x 2000 x 4, seed 1
// rgb4000 as the program's 32-bit image (fourth byte 255).
const RgbImage& Rgb4000Image();

}  // namespace nibora::bench

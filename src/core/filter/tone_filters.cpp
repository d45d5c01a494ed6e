/*
 * Computes new 8-bit layer values row by row, one pixel at a time. Filters that need nothing but
 * the pixel's own value build a 256-entry table and give it to ApplyTable; texture, dither and
 * layer operations also need the position, a random number or a second layer, so they pass their
 * own row function. Both routes meet in ForEachRow, which reads a source row, calls the function
 * and sends the result to FilterOutputRow. A filter whose texture, random generator or other layer
 * is missing returns true and changes nothing.
 */
#include "filter/tone_filters.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "draw/random.h"
#include "image/grey_image.h"
#include "image/layer_list.h"
#include "image/tile_image.h"

namespace nibora {
namespace {

// Runs fn(x, y, source row, values) for every row of the rectangle and sends the values
// to the output; fn writes one value per pixel (negative: leave the pixel).
template <typename Fn>
bool ForEachRow(FilterRun& run, Fn&& fn) {
    const Box& r = run.rect;
    if (r.Empty() || !run.source) return true;
    const int w = r.Width();
    std::vector<uint8_t> src;
    std::vector<int16_t> out;
    try {
        // Both row buffers are allocated once, before the first output, so running out of memory
        // returns false with no row written.
        src.resize(static_cast<size_t>(w));
        out.resize(static_cast<size_t>(w));
    } catch (const std::exception&) {
        return false;
    }
    run.SetRange(r.Height());
    for (int y = r.y1; y <= r.y2; ++y) {
        // Index 0 of both buffers is column r.x1; a function that needs the image position has to
        // add r.x1 itself.
        ReadRow(*run.source, r.x1, y, w, src.data());
        fn(y, src.data(), out.data());
        FilterOutputRow(run, r.x1, y, out.data(), w);
        run.Step();
    }
    return true;
}

bool ApplyTable(FilterRun& run, const ToneTable& table) {
    return ForEachRow(run, [&](int, const uint8_t* src, int16_t* out) {
        for (int i = 0; i < run.rect.Width(); ++i) out[i] = table[src[i]];
    });
}

// Thresholds in row-major order. DitherFilter wraps coordinates with & (size - 1), so a matrix
// side has to be a power of two.
constexpr uint8_t kBayer2[] = {0, 128, 192, 64};
constexpr uint8_t kBayer4[] = {0, 128, 32, 160, 192, 64, 224, 96, 48, 176, 16, 144, 240, 112, 208, 80};
constexpr uint8_t kSpiral[] = {208, 112, 96, 192, 128, 16, 0, 80, 144, 32, 48, 64, 224, 160, 176, 240};
constexpr uint8_t kDot[] = {160, 64, 96, 128, 192, 0, 32, 224, 112, 144, 176, 80, 48, 240, 208, 16};

}  // namespace

ToneTable LevelsTable(int inMin, int inMid, int inMax, int outMin, int outMax) {
    // An input range narrower than 2, reversed ends included, falls back to 0..255, which also
    // keeps the divisors below from being zero.
    if (inMax - inMin < 2) {
        inMin = 0;
        inMax = 255;
    }
    if (outMax - outMin < 2) {
        outMin = 0;
        outMax = 255;
    }
    // A middle value on or outside the ends gives one straight line; strictly inside, it splits
    // the curve in two and both divisors stay positive.
    const bool midpoint = inMid > inMin && inMid < inMax;
    ToneTable t{};
    for (int i = 0; i < 256; ++i) {
        const int c = i < inMin ? inMin : std::min(i, inMax);
        const int d = c - inMin;
        double e;
        if (!midpoint) {
            e = static_cast<double>(outMax - outMin) * d / (inMax - inMin);
        } else {
            // The middle input maps to half the output range. With 0, 100, 255 and output 0..255,
            // h is 128: input 50 gives 50 * 128 / 100 = 64, and input 255 gives 128 + 155 * 127 /
            // 155 = 255.
            const double h = std::trunc((outMax - outMin + 1) * 0.5);
            e = c < inMid ? d * h / (inMid - inMin) : h + (c - inMid) * (outMax - outMin - h) / (inMax - inMid);
        }
        t[i] = static_cast<uint8_t>(outMin + static_cast<int>(std::trunc(e + 0.5)));
    }
    return t;
}

ToneTable GammaTable(int gamma100) {
    ToneTable t{};
    // gamma100 must not be 0. At 200 the exponent is 0.5, so input 64 becomes 127.75, which is
    // cut, not rounded, to 127.
    const double exponent = 1.0 / (gamma100 * 0.01);
    for (int i = 0; i < 256; ++i) {
        const double v = std::trunc(std::pow(i / 255.0, exponent) * 255.0);
        t[i] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    }
    return t;
}

DitherMatrix DitherMatrixFor(int type) {
    switch (type) {
        case 0: return {2, kBayer2};
        case 1: return {4, kBayer4};
        case 2: return {4, kSpiral};
        case 3: return {4, kDot};
        // Null cells tell DitherFilter to use random thresholds.
        default: return {};
    }
}

bool InvertFilter(const FilterValues&, FilterRun& run) {
    ToneTable t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(255 - i);
    return ApplyTable(run, t);
}

bool TextureApplyFilter(const FilterValues&, FilterRun& run) {
    if (!run.texture || run.texture->Empty()) return true;
    return ForEachRow(run, [&](int y, const uint8_t* src, int16_t* out) {
        for (int i = 0; i < run.rect.Width(); ++i) {
            const int v = src[i];
            // Zero pixels are left alone; others are scaled by the texture with rounding: sample
            // 128 on value 200 gives (25600 + 127) / 255 = 100. Sampling at image coordinates
            // keeps the pattern in place whatever rectangle is filtered.
            out[i] = v == 0 ? int16_t{-1}
                            : static_cast<int16_t>((run.texture->SampleWrapped(run.rect.x1 + i, y) * v + 127) / 255);
        }
    });
}

bool LevelsFilter(const FilterValues& v, FilterRun& run) {
    return ApplyTable(run, LevelsTable(v.slider[0], v.slider[1], v.slider[2], v.slider[3], v.slider[4]));
}

bool GammaFilter(const FilterValues& v, FilterRun& run) {
    // The lower limit of 1 keeps GammaTable from dividing by zero.
    return ApplyTable(run, GammaTable(std::max(v.slider[0], 1)));
}

bool ThresholdFilter(const FilterValues& v, FilterRun& run) {
    ToneTable t{};
    // A value equal to the slider becomes 255: at 128, 127 gives 0 and 128 gives 255.
    for (int i = 0; i < 256; ++i) t[i] = i < v.slider[0] ? 0 : 255;
    return ApplyTable(run, t);
}

bool DitherFilter(const FilterValues& v, FilterRun& run) {
    const DitherMatrix m = DitherMatrixFor(v.list[0]);
    if (!m.cells && !run.random) return true;
    return ForEachRow(run, [&](int y, const uint8_t* src, int16_t* out) {
        const int w = run.rect.Width();
        if (!m.cells) {
            // The draw stops at 254, so a source of 255 is set every time and a source of 0 never
            // is.
            for (int i = 0; i < w; ++i) out[i] = run.random->RandInt(0, 254) < src[i] ? 255 : 0;
            return;
        }
        const uint8_t* row = m.cells + (y & (m.size - 1)) * m.size;
        for (int i = 0; i < w; ++i) out[i] = row[(run.rect.x1 + i) & (m.size - 1)] < src[i] ? 255 : 0;
    });
}

int OperateLayerValue(int op, int a, int b) {
    // The product a * b / 255 with 5 fraction bits; adding 16 before the shift by 5 rounds it. For
    // a = b = 128, p is 2056: operation 6 gives 2072 >> 5 = 64 and operation 2 gives (8192 - 2056
    // + 16) >> 5 = 192.
    const int p = a * b * 32 / 255;
    switch (op) {
        case 0: return b == 0 ? 0 : a;
        case 1: return b != 0 ? 0 : a;
        case 2: return (((a + b) * 32 - p + 16) >> 5) & 255;
        case 3: return b;
        case 4: return std::min(a + b, 255);
        case 5: return std::max(a - b, 0);
        case 6: return (p + 16) >> 5;
        default: return a;
    }
}

bool OperateLayerFilter(const FilterValues& v, FilterRun& run) {
    const Layer* other = run.layers ? run.layers->LayerAt(v.list[0]) : nullptr;
    if (!other) return true;
    const int op = v.list[1];
    // The other layer may be the current one: read it a row ahead of the writes.
    std::vector<uint8_t> b;
    try {
        // The rectangle is not yet checked for emptiness here, and a negative width would convert
        // to a huge size.
        b.resize(static_cast<size_t>(std::max(run.rect.Width(), 0)));
    } catch (const std::exception&) {
        return false;
    }
    return ForEachRow(run, [&](int y, const uint8_t* a, int16_t* out) {
        ReadRow(other->image, run.rect.x1, y, run.rect.Width(), b.data());
        for (int i = 0; i < run.rect.Width(); ++i) {
            const int n = OperateLayerValue(op, a[i], b[i]);
            // An unchanged result is sent as -1, so the pixel is skipped instead of being
            // rewritten with its own value.
            out[i] = n == a[i] ? int16_t{-1} : static_cast<int16_t>(n);
        }
    });
}

}  // namespace nibora

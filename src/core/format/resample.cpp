#include "format/resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "image/grey_image.h"
#include "image/image_size.h"
#include "image/rgb_image.h"
#include "util/progress.h"
#include "util/try_alloc.h"

// The AVX2 kernels are compiled for AVX2 and FMA alone and chosen when the processor has
// both. They sum in single precision; every output whose single-precision sum lies too
// near a rounding step to be sure of its byte is summed again exactly as the portable path
// does, so every kernel set gives the same bytes.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define NIBORA_RESAMPLE_AVX2 1
#define NIBORA_AVX2_FMA __attribute__((target("avx2,fma")))
#endif

namespace nibora {

namespace {

using resample_detail::ResampleKernels;

// Source indices are 16-bit.
constexpr int kMaxSourceLength = 65536;

uint8_t ToByte(double sum) {
    const double v = sum + 0.5;
    if (!(v >= 1.0)) return 0;  // floor of anything below 1 clamps to 0
    if (v >= 255.0) return 255;
    return static_cast<uint8_t>(static_cast<int>(v));
}

// One axis of the resampler as the kernels use it: the taps, the weights rounded to single
// precision, and how near a rounding step (x.5) a single-precision sum may fall before it
// has to be summed again in double precision.
struct Axis {
    ResampleTaps taps;
    std::vector<float> weight32;
    // |single-precision sum - double-precision sum| stays below this; 0 when the
    // single-precision sums are too coarse to be of use.
    float margin = 0;

    bool Build(int srcLength, int outLength, LanczosKernel kernel, bool single) {
        weight32.clear();
        margin = 0;
        if (!taps.Build(srcLength, outLength, kernel)) return false;
        if (!single) return true;
        // Every sum adds at most taps + 2 rounded terms (the weight's rounding, the
        // product's and the additions'), each of relative size 2^-24 in single precision and
        // 2^-53 in double; the partial sums stay below 255 x the largest sum of absolute
        // weights. Then sum + 0.5 is rounded once more; the 2^-12 is room to spare.
        double absSum = 0;
        const size_t t = static_cast<size_t>(taps.taps);
        for (size_t j = 0; j < taps.weight.size(); j += t) {
            double s = 0;
            for (size_t k = 0; k < t; ++k) s += std::fabs(taps.weight[j + k]);
            absSum = std::max(absSum, s);
        }
        const double n = static_cast<double>(taps.taps) + 2;
        const double single32 = n * 0x1p-24, double64 = n * 0x1p-53;
        if (single32 >= 0.01) return true;
        const double largest = 255 * absSum;
        const double bound = (single32 / (1 - single32) + double64 / (1 - double64)) * largest * 1.0001 +
                             0x1p-23 * (largest + 1) + 0x1p-12;
        if (!(bound < 0.125)) return true;
        if (!TryAssign(weight32, taps.weight.size(), 0.0f)) return false;
        for (size_t i = 0; i < taps.weight.size(); ++i) weight32[i] = static_cast<float>(taps.weight[i]);
        margin = static_cast<float>(bound * 1.001);
        return true;
    }
    bool Single() const { return margin > 0; }
};

// Source rows handed to a row kernel: `count` rows of `srcW` pixels, to be filtered into
// the intermediate rows `out` (outW pixels each).
struct RowJob {
    const Axis* axis;
    const uint8_t* const* src;
    uint8_t* const* out;
    int count, srcW, outW;
    PixelLayout layout;
    // Scratch the kernel set asked for (Kernels::scratchPerColumn floats per source column).
    float* scratch;
};

// One output row: the intermediate rows of its taps (in tap order) filtered into `out`.
struct ColumnJob {
    const Axis* axis;
    int j;
    const uint8_t* const* rows;
    size_t rowBytes;
    uint8_t* out;
    PixelLayout layout;
};

struct Kernels {
    int rowsPerBlock[2];   // by layout: source rows filtered at once
    size_t scratchPerColumn;  // floats of scratch per source column
    bool single;           // sums in single precision (with exact repair)
    void (*rows)(const RowJob&);
    void (*column)(const ColumnJob&);
};

// --- portable: every sum in double precision, in tap order ---------------------------------

// Doubles per source column filtered at once: 8 rows of a plane, or 2 rows of blue, green,
// red and a spare lane. Each lane keeps its own sum in tap order.
constexpr int kLanes = 8;

void RowsPortable(const RowJob& job) {
    const ResampleTaps& taps = job.axis->taps;
    const bool plane = job.layout == PixelLayout::Plane8;
    const int perBlock = plane ? kLanes : kLanes / 4;
    double* columns = reinterpret_cast<double*>(job.scratch);
    for (int r0 = 0; r0 < job.count; r0 += perBlock) {
        const int count = std::min(perBlock, job.count - r0);
        std::fill(columns, columns + static_cast<size_t>(job.srcW) * kLanes, 0.0);
        for (int r = 0; r < count; ++r) {
            const uint8_t* src = job.src[r0 + r];
            if (plane) {
                for (int x = 0; x < job.srcW; ++x) columns[static_cast<size_t>(x) * kLanes + r] = src[x];
            } else {
                for (int x = 0; x < job.srcW; ++x) {
                    double* c = &columns[static_cast<size_t>(x) * kLanes + r * 4];
                    c[0] = src[4 * x];
                    c[1] = src[4 * x + 1];
                    c[2] = src[4 * x + 2];
                }
            }
        }
        for (int j = 0; j < job.outW; ++j) {
            const size_t t = static_cast<size_t>(j) * taps.taps;
            const uint16_t* index = &taps.index[t];
            const double* weight = &taps.weight[t];
            double a[kLanes] = {};
            for (int k = 0; k < taps.taps; ++k) {
                const double w = weight[k];
                const double* p = columns + static_cast<size_t>(index[k]) * kLanes;
                for (int l = 0; l < kLanes; ++l) a[l] += w * p[l];
            }
            for (int r = 0; r < count; ++r) {
                if (plane) {
                    job.out[r0 + r][j] = ToByte(a[r]);
                } else {
                    uint8_t* out = job.out[r0 + r] + static_cast<size_t>(j) * 4;
                    out[0] = ToByte(a[r * 4]);
                    out[1] = ToByte(a[r * 4 + 1]);
                    out[2] = ToByte(a[r * 4 + 2]);
                }
            }
        }
    }
}

// Byte i of an output row, summed in double precision in tap order.
uint8_t ColumnExact(const ColumnJob& job, size_t i) {
    const ResampleTaps& taps = job.axis->taps;
    const double* weight = &taps.weight[static_cast<size_t>(job.j) * taps.taps];
    double sum = 0;
    for (int k = 0; k < taps.taps; ++k) sum += weight[k] * job.rows[k][i];
    return ToByte(sum);
}

// The sums of a whole row at a time, kept in the scratch doubles behind the row pointers.
void ColumnPortable(const ColumnJob& job) {
    const ResampleTaps& taps = job.axis->taps;
    const double* weight = &taps.weight[static_cast<size_t>(job.j) * taps.taps];
    constexpr size_t kChunk = 256;
    double acc[kChunk];
    for (size_t x0 = 0; x0 < job.rowBytes; x0 += kChunk) {
        const size_t n = std::min(kChunk, job.rowBytes - x0);
        std::fill(acc, acc + n, 0.0);
        for (int k = 0; k < taps.taps; ++k) {
            const double w = weight[k];
            const uint8_t* row = job.rows[k] + x0;
            for (size_t i = 0; i < n; ++i) acc[i] += w * row[i];
        }
        uint8_t* out = job.out + x0;
        if (job.layout == PixelLayout::Plane8) {
            for (size_t i = 0; i < n; ++i) out[i] = ToByte(acc[i]);
        } else {
            for (size_t i = 0; i < n; i += 4) {
                out[i] = ToByte(acc[i]);
                out[i + 1] = ToByte(acc[i + 1]);
                out[i + 2] = ToByte(acc[i + 2]);
            }
        }
    }
}

constexpr Kernels kPortable{{kLanes, kLanes / 4}, 2 * kLanes, false, RowsPortable, ColumnPortable};

// --- AVX2 + FMA: single-precision sums, exact repair near rounding steps ------------------

#ifdef NIBORA_RESAMPLE_AVX2

// Single-precision lanes per source column in the row pass: 16 rows of a plane, or 4 rows
// of blue, green, red and a zero lane.
constexpr int kWide = 16;

// Transposes 16 rows of 16 bytes in place: a[m] byte r becomes a[r] byte m.
NIBORA_AVX2_FMA inline void Transpose16(__m128i a[16]) {
    __m128i b[16], c[16], d[16];
    for (int i = 0; i < 8; ++i) {
        b[i] = _mm_unpacklo_epi8(a[2 * i], a[2 * i + 1]);
        b[i + 8] = _mm_unpackhi_epi8(a[2 * i], a[2 * i + 1]);
    }
    // b[i], b[i + 8]: rows 2i, 2i + 1 paired, columns 0-7 and 8-15.
    for (int i = 0; i < 4; ++i) {
        c[i] = _mm_unpacklo_epi16(b[2 * i], b[2 * i + 1]);
        c[i + 4] = _mm_unpackhi_epi16(b[2 * i], b[2 * i + 1]);
        c[i + 8] = _mm_unpacklo_epi16(b[2 * i + 8], b[2 * i + 9]);
        c[i + 12] = _mm_unpackhi_epi16(b[2 * i + 8], b[2 * i + 9]);
    }
    // c[4g + i]: rows 4i .. 4i + 3 of columns 4g .. 4g + 3.
    for (int g = 0; g < 4; ++g) {
        for (int i = 0; i < 2; ++i) {
            d[4 * g + i] = _mm_unpacklo_epi32(c[4 * g + 2 * i], c[4 * g + 2 * i + 1]);
            d[4 * g + 2 + i] = _mm_unpackhi_epi32(c[4 * g + 2 * i], c[4 * g + 2 * i + 1]);
        }
    }
    // d[4g + i]: rows 8i .. 8i + 7 of columns 4g, 4g + 1; d[4g + 2 + i]: of 4g + 2, 4g + 3.
    for (int g = 0; g < 4; ++g) {
        a[4 * g] = _mm_unpacklo_epi64(d[4 * g], d[4 * g + 1]);
        a[4 * g + 1] = _mm_unpackhi_epi64(d[4 * g], d[4 * g + 1]);
        a[4 * g + 2] = _mm_unpacklo_epi64(d[4 * g + 2], d[4 * g + 3]);
        a[4 * g + 3] = _mm_unpackhi_epi64(d[4 * g + 2], d[4 * g + 3]);
    }
}

// Transposes 4 rows of 4 32-bit values in place.
NIBORA_AVX2_FMA inline void Transpose4(__m128i a[4]) {
    const __m128i t0 = _mm_unpacklo_epi32(a[0], a[1]), t1 = _mm_unpacklo_epi32(a[2], a[3]);
    const __m128i t2 = _mm_unpackhi_epi32(a[0], a[1]), t3 = _mm_unpackhi_epi32(a[2], a[3]);
    a[0] = _mm_unpacklo_epi64(t0, t1);
    a[1] = _mm_unpackhi_epi64(t0, t1);
    a[2] = _mm_unpacklo_epi64(t2, t3);
    a[3] = _mm_unpackhi_epi64(t2, t3);
}

NIBORA_AVX2_FMA inline void StoreFloats16(float* dst, __m128i bytes) {
    _mm256_storeu_ps(dst, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)));
    _mm256_storeu_ps(dst + 8, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8))));
}

// Rounds two vectors of sums to 16 bytes (floor of sum + 0.5, clamped to 0 .. 255) and
// sets a bit per lane whose sum lies within the margin of a rounding step.
NIBORA_AVX2_FMA inline __m128i RoundSums(__m256 s0, __m256 s1, __m256 limit, unsigned& near) {
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 sign = _mm256_set1_ps(-0.0f);
    const __m256 t0 = _mm256_add_ps(s0, half), t1 = _mm256_add_ps(s1, half);
    const __m256 f0 = _mm256_floor_ps(t0), f1 = _mm256_floor_ps(t1);
    // |frac - 0.5| > 0.5 - margin: the sum is within the margin of a step.
    const __m256 e0 = _mm256_andnot_ps(sign, _mm256_sub_ps(_mm256_sub_ps(t0, f0), half));
    const __m256 e1 = _mm256_andnot_ps(sign, _mm256_sub_ps(_mm256_sub_ps(t1, f1), half));
    near = static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(e0, limit, _CMP_GT_OQ))) |
           static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(e1, limit, _CMP_GT_OQ))) << 8;
    const __m256i i0 = _mm256_cvttps_epi32(f0), i1 = _mm256_cvttps_epi32(f1);
    const __m128i w0 = _mm_packs_epi32(_mm256_castsi256_si128(i0), _mm256_extracti128_si256(i0, 1));
    const __m128i w1 = _mm_packs_epi32(_mm256_castsi256_si128(i1), _mm256_extracti128_si256(i1, 1));
    return _mm_packus_epi16(w0, w1);
}

// Lane l of output j in the row pass, summed in double precision in tap order.
uint8_t RowExact(const ResampleTaps& taps, const float* columns, int j, int l) {
    const size_t t = static_cast<size_t>(j) * taps.taps;
    double sum = 0;
    for (int k = 0; k < taps.taps; ++k)
        sum += taps.weight[t + k] * static_cast<double>(columns[static_cast<size_t>(taps.index[t + k]) * kWide + l]);
    return ToByte(sum);
}

// Sums of `outputs` neighbouring outputs from j on (1 .. 4), 16 lanes each, rounded into
// res[16 * (j + q)].
template <int kOutputs>
NIBORA_AVX2_FMA inline void RowSums(const Axis& axis, const float* columns, int j, __m256 limit, uint8_t* res) {
    const ResampleTaps& taps = axis.taps;
    const int n = taps.taps;
    const uint16_t* index = &taps.index[static_cast<size_t>(j) * n];
    const float* weight = &axis.weight32[static_cast<size_t>(j) * n];
    __m256 acc[2 * kOutputs];
    for (int i = 0; i < 2 * kOutputs; ++i) acc[i] = _mm256_setzero_ps();
    for (int k = 0; k < n; ++k) {
        for (int q = 0; q < kOutputs; ++q) {
            const __m256 w = _mm256_broadcast_ss(&weight[q * n + k]);
            const float* p = columns + static_cast<size_t>(index[q * n + k]) * kWide;
            acc[2 * q] = _mm256_fmadd_ps(w, _mm256_loadu_ps(p), acc[2 * q]);
            acc[2 * q + 1] = _mm256_fmadd_ps(w, _mm256_loadu_ps(p + 8), acc[2 * q + 1]);
        }
    }
    for (int q = 0; q < kOutputs; ++q) {
        unsigned near = 0;
        const __m128i bytes = RoundSums(acc[2 * q], acc[2 * q + 1], limit, near);
        uint8_t* r = res + static_cast<size_t>(j + q) * kWide;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r), bytes);
        for (; near != 0; near &= near - 1) {
            const int l = __builtin_ctz(near);
            r[l] = RowExact(taps, columns, j + q, l);
        }
    }
}

NIBORA_AVX2_FMA void RowsAvx2(const RowJob& job) {
    const Axis& axis = *job.axis;
    const bool plane = job.layout == PixelLayout::Plane8;
    const int srcW = job.srcW, outW = job.outW;
    float* columns = job.scratch;
    // The rounded results, 16 lanes per output, behind the columns.
    uint8_t* res = reinterpret_cast<uint8_t*>(columns + static_cast<size_t>(srcW) * kWide);
    const uint8_t* src[kWide];
    static const uint8_t kZeros[64] = {};
    const int perBlock = plane ? kWide : kWide / 4;
    for (int r = 0; r < perBlock; ++r) src[r] = r < job.count ? job.src[r] : nullptr;

    // Columns: lane r of column x is row r's byte x (plane), or lanes 4r .. 4r + 3 are row
    // r's blue, green, red and 0 (32-bit).
    if (plane) {
        int x = 0;
        for (; x + 16 <= srcW; x += 16) {
            __m128i a[16];
            for (int r = 0; r < 16; ++r)
                a[r] = src[r] ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(src[r] + x)) : _mm_setzero_si128();
            Transpose16(a);
            for (int m = 0; m < 16; ++m) StoreFloats16(columns + static_cast<size_t>(x + m) * kWide, a[m]);
        }
        for (; x < srcW; ++x)
            for (int r = 0; r < 16; ++r) columns[static_cast<size_t>(x) * kWide + r] = src[r] ? src[r][x] : 0;
    } else {
        const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
        int x = 0;
        for (; x + 4 <= srcW; x += 4) {
            __m128i a[4];
            for (int r = 0; r < 4; ++r)
                a[r] = src[r] ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(src[r] + 4 * x)) : _mm_setzero_si128();
            Transpose4(a);
            for (int m = 0; m < 4; ++m)
                StoreFloats16(columns + static_cast<size_t>(x + m) * kWide, _mm_and_si128(a[m], colour));
        }
        for (; x < srcW; ++x) {
            for (int r = 0; r < 4; ++r) {
                const uint8_t* p = src[r] ? src[r] + 4 * x : kZeros;
                float* c = columns + static_cast<size_t>(x) * kWide + 4 * r;
                c[0] = p[0];
                c[1] = p[1];
                c[2] = p[2];
                c[3] = 0;
            }
        }
    }

    const __m256 limit = _mm256_set1_ps(0.5f - axis.margin);
    int j = 0;
    for (; j + 4 <= outW; j += 4) RowSums<4>(axis, columns, j, limit, res);
    for (; j < outW; ++j) RowSums<1>(axis, columns, j, limit, res);

    // Back to rows.
    if (plane) {
        j = 0;
        for (; j + 16 <= outW; j += 16) {
            __m128i a[16];
            for (int m = 0; m < 16; ++m) a[m] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(res + static_cast<size_t>(j + m) * kWide));
            Transpose16(a);
            for (int r = 0; r < job.count; ++r) _mm_storeu_si128(reinterpret_cast<__m128i*>(job.out[r] + j), a[r]);
        }
        for (; j < outW; ++j)
            for (int r = 0; r < job.count; ++r) job.out[r][j] = res[static_cast<size_t>(j) * kWide + r];
    } else {
        j = 0;
        for (; j + 4 <= outW; j += 4) {
            __m128i a[4];
            for (int m = 0; m < 4; ++m) a[m] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(res + static_cast<size_t>(j + m) * kWide));
            Transpose4(a);
            for (int r = 0; r < job.count; ++r)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(job.out[r] + static_cast<size_t>(j) * 4), a[r]);
        }
        for (; j < outW; ++j)
            for (int r = 0; r < job.count; ++r)
                std::memcpy(job.out[r] + static_cast<size_t>(j) * 4, res + static_cast<size_t>(j) * kWide + 4 * r, 4);
    }
}

NIBORA_AVX2_FMA inline __m256 Floats8(const uint8_t* p) {
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

NIBORA_AVX2_FMA void ColumnAvx2(const ColumnJob& job) {
    const Axis& axis = *job.axis;
    const int n = axis.taps.taps;
    const float* weight = &axis.weight32[static_cast<size_t>(job.j) * n];
    const bool plane = job.layout == PixelLayout::Plane8;
    const __m256 limit = _mm256_set1_ps(0.5f - axis.margin);
    // The fourth byte of every pixel is the destination's own.
    const __m256i keep = _mm256_set1_epi32(plane ? 0 : static_cast<int>(0xFF000000u));
    const unsigned used = plane ? 0xFFFFFFFFu : 0x77777777u;
    size_t x = 0;
    for (; x + 32 <= job.rowBytes; x += 32) {
        __m256 a0 = _mm256_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
        for (int k = 0; k < n; ++k) {
            const __m256 w = _mm256_broadcast_ss(&weight[k]);
            const uint8_t* p = job.rows[k] + x;
            a0 = _mm256_fmadd_ps(w, Floats8(p), a0);
            a1 = _mm256_fmadd_ps(w, Floats8(p + 8), a1);
            a2 = _mm256_fmadd_ps(w, Floats8(p + 16), a2);
            a3 = _mm256_fmadd_ps(w, Floats8(p + 24), a3);
        }
        unsigned nearLo = 0, nearHi = 0;
        const __m128i lo = RoundSums(a0, a1, limit, nearLo);
        const __m128i hi = RoundSums(a2, a3, limit, nearHi);
        uint8_t* out = job.out + x;
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
        const __m256i bytes = _mm256_blendv_epi8(_mm256_set_m128i(hi, lo), old, keep);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
        for (unsigned near = (nearLo | nearHi << 16) & used; near != 0; near &= near - 1) {
            const size_t i = x + static_cast<size_t>(__builtin_ctz(near));
            job.out[i] = ColumnExact(job, i);
        }
    }
    for (; x < job.rowBytes; ++x) {
        if (plane || x % 4 != 3) job.out[x] = ColumnExact(job, x);
    }
}

constexpr Kernels kAvx2{{kWide, kWide / 4}, kWide + kWide / 4, true, RowsAvx2, ColumnAvx2};

#endif  // NIBORA_RESAMPLE_AVX2

const Kernels* KernelsFor(ResampleKernels set) {
    switch (set) {
        case ResampleKernels::Portable: return &kPortable;
#ifdef NIBORA_RESAMPLE_AVX2
        case ResampleKernels::Avx2:
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") ? &kAvx2 : nullptr;
#endif
        default: return nullptr;
    }
}

const Kernels& BestKernels() {
    static const Kernels* const best = [] {
        const Kernels* k = KernelsFor(ResampleKernels::Avx2);
        return k ? k : &kPortable;
    }();
    return best[0];
}

class BufferRows final : public ResampleRows {
public:
    BufferRows(uint8_t* dst, const uint8_t* src, size_t srcRow, size_t dstRow)
        : dst_(dst), src_(src), srcRow_(srcRow), dstRow_(dstRow) {}
    const uint8_t* SourceRow(int y) override { return src_ + static_cast<size_t>(y) * srcRow_; }
    uint8_t* DestRow(int y) override { return dst_ + static_cast<size_t>(y) * dstRow_; }

private:
    uint8_t* dst_;
    const uint8_t* src_;
    size_t srcRow_;
    size_t dstRow_;
};

// Source rows stay where SourceRow put them (a whole buffer) or are copied aside first.
bool Run(const Kernels& kernels, ResampleRows& rows, bool stableRows, int srcW, int srcH, int outW, int outH,
         LanczosKernel kernel, PixelLayout layout, Progress* progress) {
    const int bpp = LayoutBytes(layout);
    if (srcW <= 0 || srcH <= 0 || outW <= 0 || outH <= 0) return false;
    if (srcW > kMaxSourceLength || srcH > kMaxSourceLength) return false;
    if (ImageBytes(outW, srcH, static_cast<uint64_t>(outW) * bpp) == 0) return false;
    const size_t rowBytes = static_cast<size_t>(outW) * bpp;
    const size_t srcBytes = static_cast<size_t>(srcW) * bpp;

    // A pass whose single-precision sums would be too coarse runs the portable kernels.
    Axis across, down;
    if (!across.Build(srcW, outW, kernel, kernels.single) || !down.Build(srcH, outH, kernel, kernels.single))
        return false;
    const Kernels& rowKernels = across.Single() || !kernels.single ? kernels : kPortable;
    const Kernels& columnKernels = down.Single() || !kernels.single ? kernels : kPortable;
    const int perBlock = rowKernels.rowsPerBlock[layout == PixelLayout::Plane8 ? 0 : 1];

    // The intermediate image (output width x source height) is kept as a ring of the rows
    // the current output row needs and the block being filtered: the tap indices of an output
    // row are consecutive after clamping and never move back from one output to the next.
    const int ring = static_cast<int>(std::min<int64_t>(srcH, int64_t{down.taps.taps} + perBlock));
    std::vector<uint8_t> inter;
    std::vector<float> scratch;
    std::vector<uint8_t> staging;
    std::vector<const uint8_t*> tapRows;
    if (!TryAssign(inter, static_cast<size_t>(ring) * rowBytes, uint8_t{0})) return false;
    // The row kernels put a result per output and lane (16 bytes at most) behind the columns.
    if (!TryAssign(scratch, static_cast<size_t>(srcW) * rowKernels.scratchPerColumn + static_cast<size_t>(outW) * 4, 0.0f))
        return false;
    if (!stableRows && !TryAssign(staging, srcBytes * perBlock, uint8_t{0})) return false;
    if (!TryAssign(tapRows, static_cast<size_t>(down.taps.taps), nullptr)) return false;
    auto interRow = [&](int y) { return inter.data() + static_cast<size_t>(y % ring) * rowBytes; };
    if (progress) {
        progress->SetRange(srcH + outH);
        progress->SetStep(1);
    }

    const uint8_t* src[16];
    uint8_t* out[16];
    int filtered = 0;
    for (int j = 0; j < outH; ++j) {
        const size_t t = static_cast<size_t>(j) * down.taps.taps;
        const int last = down.taps.index[t + down.taps.taps - 1];
        while (filtered <= last) {
            const int count = std::min(perBlock, srcH - filtered);
            for (int r = 0; r < count; ++r) {
                const uint8_t* row = rows.SourceRow(filtered + r);
                if (!stableRows) {
                    std::memcpy(&staging[srcBytes * r], row, srcBytes);
                    row = &staging[srcBytes * r];
                }
                src[r] = row;
                out[r] = interRow(filtered + r);
            }
            rowKernels.rows(RowJob{&across, src, out, count, srcW, outW, layout, scratch.data()});
            filtered += count;
            if (progress) {
                for (int r = 0; r < count; ++r) progress->Step();
            }
        }
        for (int k = 0; k < down.taps.taps; ++k) tapRows[k] = interRow(down.taps.index[t + k]);
        columnKernels.column(ColumnJob{&down, j, tapRows.data(), rowBytes, rows.DestRow(j), layout});
        rows.DestRowDone(j);
        if (progress) progress->Step();
    }
    // Source rows no output reaches.
    if (progress) {
        for (; filtered < srcH; ++filtered) progress->Step();
    }
    return true;
}

}  // namespace

double LanczosWeight(double x, int radius) {
    const double a = std::fabs(x);
    if (a < 0x1.0p-52) return 1.0;
    if (a >= radius) return 0.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) * std::sin(px / radius) / (px * px / radius);
}

bool ResampleTaps::Build(int srcLength, int outLength, LanczosKernel kernel) {
    taps = 0;
    index.clear();
    weight.clear();
    if (srcLength <= 0 || outLength <= 0 || srcLength > kMaxSourceLength) return false;
    const int radius = LanczosRadius(kernel);
    const int64_t s = srcLength;
    const int64_t n = outLength;
    const bool reduce = n < s;
    const int t = reduce ? static_cast<int>((n + 2 * radius * s - 1) / n) : 6;
    const size_t total = static_cast<size_t>(n) * static_cast<size_t>(t);
    if (!TryAssign(index, total, uint16_t{0}) || !TryAssign(weight, total, 0.0)) {
        index.clear();
        weight.clear();
        return false;
    }
    taps = t;
    const double sd = static_cast<double>(s);
    const double nd = static_cast<double>(n);
    for (int64_t j = 0; j < n; ++j) {
        uint16_t* idx = &index[static_cast<size_t>(j) * t];
        double* w = &weight[static_cast<size_t>(j) * t];
        const double centre = static_cast<double>(j) + 0.5;
        int64_t s0;
        double c = 0;
        if (reduce) {
            s0 = static_cast<int64_t>(std::floor(sd * (centre - radius) / nd + 0.5));
        } else {
            c = sd * centre / nd;
            s0 = static_cast<int64_t>(std::floor(c - 2.5));
        }
        double sum = 0;
        for (int k = 0; k < t; ++k) {
            const int64_t f = s0 + k;
            idx[k] = static_cast<uint16_t>(std::clamp<int64_t>(f, 0, s - 1));
            w[k] = reduce ? LanczosWeight(nd * (static_cast<double>(f) + 0.5) / sd - centre, radius)
                          : LanczosWeight(static_cast<double>(s0) + 0.5 - c + k, radius);
            sum += w[k];
        }
        // The kernel's sum over a window of whole pixels never vanishes; the guard keeps a
        // pathological table finite instead of filling it with NaN.
        if (sum != 0) {
            for (int k = 0; k < t; ++k) w[k] /= sum;
        }
    }
    return true;
}

bool Resample(ResampleRows& rows, int srcW, int srcH, int outW, int outH, LanczosKernel kernel,
              PixelLayout layout, Progress* progress) {
    return Run(BestKernels(), rows, false, srcW, srcH, outW, outH, kernel, layout, progress);
}

bool Resample(uint8_t* dst, const uint8_t* src, int srcW, int srcH, int outW, int outH,
              LanczosKernel kernel, PixelLayout layout, Progress* progress) {
    if (!dst || !src || srcW <= 0 || outW <= 0) return false;
    const int bpp = LayoutBytes(layout);
    BufferRows rows(dst, src, static_cast<size_t>(srcW) * bpp, static_cast<size_t>(outW) * bpp);
    return Run(BestKernels(), rows, true, srcW, srcH, outW, outH, kernel, layout, progress);
}

bool resample_detail::HasKernels(ResampleKernels set) { return KernelsFor(set) != nullptr; }

bool resample_detail::ResampleWith(ResampleKernels set, uint8_t* dst, const uint8_t* src, int srcW, int srcH,
                                   int outW, int outH, LanczosKernel kernel, PixelLayout layout) {
    const Kernels* kernels = KernelsFor(set);
    if (!kernels || !dst || !src || srcW <= 0 || outW <= 0) return false;
    const int bpp = LayoutBytes(layout);
    BufferRows rows(dst, src, static_cast<size_t>(srcW) * bpp, static_cast<size_t>(outW) * bpp);
    return Run(*kernels, rows, true, srcW, srcH, outW, outH, kernel, layout, nullptr);
}

bool Resample(GreyImage& dst, const GreyImage& src, LanczosKernel kernel, Progress* progress) {
    if (dst.Empty() || src.Empty()) return false;
    return Resample(dst.Data(), src.Data(), src.Width(), src.Height(), dst.Width(), dst.Height(),
                    kernel, PixelLayout::Plane8, progress);
}

bool Resample(RgbImage& dst, const RgbImage& src, LanczosKernel kernel, Progress* progress) {
    if (dst.Empty() || src.Empty()) return false;
    return Resample(reinterpret_cast<uint8_t*>(dst.Bits()),
                    reinterpret_cast<const uint8_t*>(src.Bits()), src.Width(), src.Height(),
                    dst.Width(), dst.Height(), kernel, PixelLayout::Bgrx32, progress);
}

}  // namespace nibora

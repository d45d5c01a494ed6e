#include "image/blend.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define NIBORA_BLEND_SSE2 1
#endif

namespace nibora {

namespace {

int ClampOpacity(int opacity) {
    return std::clamp(opacity, 0, 128);
}

#if NIBORA_BLEND_SSE2
// Four pixels of the display blend; t holds t0..t3 in its low four 16-bit lanes. The bytes
// are taken in two halves, the even bytes (blue, red) in the low and the odd bytes (green,
// fourth) in the high byte of the 16-bit lanes. In a 16-bit lane the low half of
// (c - d) * t shifted right by 8 is floor((c - d) * t / 256) modulo 256, so adding it to d
// bytewise (wrapping) gives the exact result.
struct DisplayBlend4 {
    __m128i cEven, cOdd;
    explicit DisplayBlend4(uint32_t colour) {
        const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
        cEven = _mm_and_si128(c, _mm_set1_epi16(0x00FF));
        cOdd = _mm_srli_epi16(c, 8);
    }
    __m128i operator()(__m128i d, __m128i t4) const {
        const __m128i t = _mm_unpacklo_epi16(t4, t4);  // each t in both halves of its pixel
        const __m128i even = _mm_and_si128(d, _mm_set1_epi16(0x00FF));
        const __m128i odd = _mm_srli_epi16(d, 8);
        const __m128i deltaEven = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(cEven, even), t), 8);
        const __m128i deltaOdd = _mm_and_si128(_mm_mullo_epi16(_mm_sub_epi16(cOdd, odd), t),
                                               _mm_set1_epi16(static_cast<short>(0xFF00)));
        return _mm_add_epi8(d, _mm_or_si128(deltaEven, deltaOdd));
    }
};

// Four pixels of the export blend. |c - d| * t fits 16 unsigned bits, and for such x,
// (x * 0x8081) >> 23 is exactly x / 255; the sign is put back afterwards, which is the
// truncation toward zero. The fourth byte gets t = 0 and so stays.
struct ExportBlend4 {
    __m128i c16;
    explicit ExportBlend4(uint32_t colour)
        : c16(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), _mm_setzero_si128())) {}
    __m128i Two(__m128i d16, __m128i t) const {
        const __m128i negative = _mm_cmpgt_epi16(d16, c16);
        const __m128i diff = _mm_max_epi16(_mm_sub_epi16(c16, d16), _mm_sub_epi16(d16, c16));
        const __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(diff, t), _mm_set1_epi16(static_cast<short>(0x8081))), 7);
        return _mm_add_epi16(d16, _mm_sub_epi16(_mm_xor_si128(q, negative), negative));
    }
    __m128i operator()(__m128i d, __m128i t4) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128i colourLanes = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
        const __m128i tt = _mm_unpacklo_epi16(t4, t4);
        const __m128i t01 = _mm_and_si128(_mm_unpacklo_epi32(tt, tt), colourLanes);
        const __m128i t23 = _mm_and_si128(_mm_unpackhi_epi32(tt, tt), colourLanes);
        return _mm_packus_epi16(Two(_mm_unpacklo_epi8(d, zero), t01), Two(_mm_unpackhi_epi8(d, zero), t23));
    }
};

// Coverage of eight pixels (16-bit lanes) to t; at full opacity t is the coverage.
template <bool FullOpacity>
inline __m128i CoverageToT(__m128i a, __m128i op16) {
    if constexpr (FullOpacity) return a;
    return _mm_srli_epi16(_mm_mullo_epi16(a, op16), 7);
}

// Runs blend4 over the row four pixels at a time and returns how many pixels it did (the
// rest, fewer than four, is left to the scalar form). 16 pixels, one cache line of the
// target, per step; all-zero coverage (most of line art) touches no target memory at all.
template <bool FullOpacity, class Blend4>
int RunSse2(uint32_t* dst, const uint8_t* src, int n, int op, const Blend4& blend4) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i op16 = _mm_set1_epi16(static_cast<short>(op));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero)) == 0xFFFF) continue;
        const __m128i tlo = CoverageToT<FullOpacity>(_mm_unpacklo_epi8(a, zero), op16);
        const __m128i thi = CoverageToT<FullOpacity>(_mm_unpackhi_epi8(a, zero), op16);
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(p + 0, blend4(_mm_loadu_si128(p + 0), tlo));
        _mm_storeu_si128(p + 1, blend4(_mm_loadu_si128(p + 1), _mm_unpackhi_epi64(tlo, tlo)));
        _mm_storeu_si128(p + 2, blend4(_mm_loadu_si128(p + 2), thi));
        _mm_storeu_si128(p + 3, blend4(_mm_loadu_si128(p + 3), _mm_unpackhi_epi64(thi, thi)));
    }
    for (; i + 4 <= n; i += 4) {
        uint32_t a4;
        std::memcpy(&a4, src + i, 4);
        if (a4 == 0) continue;
        const __m128i t = CoverageToT<FullOpacity>(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a4)), zero), op16);
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(p, blend4(_mm_loadu_si128(p), t));
    }
    return i;
}

template <class Blend4>
int RunSse2(uint32_t* dst, const uint8_t* src, int n, int op, const Blend4& blend4) {
    return op == 128 ? RunSse2<true>(dst, src, n, op, blend4) : RunSse2<false>(dst, src, n, op, blend4);
}
#endif

}  // namespace

uint32_t BlendDisplayPixel(uint32_t d, uint32_t colour, int t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int dv = static_cast<int>((d >> shift) & 0xFF);
        const int cv = static_cast<int>((colour >> shift) & 0xFF);
        const uint32_t low16 = static_cast<uint32_t>((cv - dv) * t) & 0xFFFF;
        out |= ((static_cast<uint32_t>(dv) + (low16 >> 8)) & 0xFF) << shift;
    }
    return out;
}

uint32_t BlendExportPixel(uint32_t d, uint32_t colour, int t) {
    uint32_t out = d & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int dv = static_cast<int>((d >> shift) & 0xFF);
        const int cv = static_cast<int>((colour >> shift) & 0xFF);
        out |= static_cast<uint32_t>(dv + (cv - dv) * t / 255) << shift;
    }
    return out;
}

uint32_t BlendAlphaPixel(uint32_t d, uint32_t colour, int t) {
    // Double precision with F the single-precision 1/255; only r is rounded to single
    // precision, and only for its reciprocal.
    constexpr double f = 1.0f / 255.0f;
    const double m = t * f;
    const double o = static_cast<double>(d >> 24) * f;
    const double r = m + o - m * o;
    const int alpha = std::min(static_cast<int>(r * 255.0 + 0.5), 255);
    if (alpha == 0) return d & 0xFFFFFFu;  // the fourth byte becomes 0, the colour stays
    const double inv = 1.0 / static_cast<double>(static_cast<float>(r));
    const double keep = o * (1.0 - m);
    uint32_t out = static_cast<uint32_t>(alpha) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const double dv = static_cast<double>((d >> shift) & 0xFF);
        const double cv = static_cast<double>((colour >> shift) & 0xFF);
        const int v = std::min(static_cast<int>(inv * (keep * dv + m * cv) + 0.5), 255);
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

namespace detail {
void BlendDisplayRowPortable(uint32_t* dst, const uint8_t* src, int n, uint32_t colour, int opacity) {
    const int op = ClampOpacity(opacity);
    if (op == 0) return;
    for (int i = 0; i < n; ++i) {
        const int t = (src[i] * op) >> 7;
        if (t != 0) dst[i] = BlendDisplayPixel(dst[i], colour, t);
    }
}
}  // namespace detail

void BlendDisplayRow(uint32_t* dst, const uint8_t* src, int n, uint32_t colour, int opacity) {
#if NIBORA_BLEND_SSE2
    const int op = ClampOpacity(opacity);
    if (op == 0 || n <= 0) return;
    const int done = RunSse2(dst, src, n, op, DisplayBlend4(colour));
    detail::BlendDisplayRowPortable(dst + done, src + done, n - done, colour, op);
#else
    detail::BlendDisplayRowPortable(dst, src, n, colour, opacity);
#endif
}

namespace detail {
void BlendExportRowPortable(uint32_t* dst, const uint8_t* src, int n, uint32_t colour, int opacity) {
    const int op = ClampOpacity(opacity);
    if (op == 0) return;
    for (int i = 0; i < n; ++i) {
        const int t = (src[i] * op) >> 7;
        if (t != 0) dst[i] = BlendExportPixel(dst[i], colour, t);
    }
}
}  // namespace detail

void BlendExportRow(uint32_t* dst, const uint8_t* src, int n, uint32_t colour, int opacity) {
#if NIBORA_BLEND_SSE2
    const int op = ClampOpacity(opacity);
    if (op == 0 || n <= 0) return;
    const int done = RunSse2(dst, src, n, op, ExportBlend4(colour));
    detail::BlendExportRowPortable(dst + done, src + done, n - done, colour, op);
#else
    detail::BlendExportRowPortable(dst, src, n, colour, opacity);
#endif
}

void BlendAlphaRow(uint32_t* dst, const uint8_t* src, int n, uint32_t colour, int opacity) {
    // t = 0 gives back the pixel exactly (m = 0, r = o), so it is skipped.
    const int op = ClampOpacity(opacity);
    if (op == 0) return;
    for (int i = 0; i < n; ++i) {
        const int t = (src[i] * op) >> 7;
        if (t != 0) dst[i] = BlendAlphaPixel(dst[i], colour, t);
    }
}

namespace {

constexpr int kPrefetchRowsAhead = 8;

// A prefetch the compiler keeps: GCC counts __builtin_prefetch as free of side effects and
// drops whole helper calls made only of prefetches.
inline void Prefetch(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p);
#endif
}

// Asks for the target cache lines of the pixels whose coverage is not zero. Line art
// touches the target sparsely and irregularly, which the hardware prefetcher cannot guess,
// so without this every touched line is a full memory round trip.
void PrefetchCovered(const uint32_t* dst, const uint8_t* src, int n) {
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        uint64_t half[2];
        std::memcpy(half, src + i, 16);
        if ((half[0] | half[1]) == 0) continue;
        Prefetch(dst + i);
        Prefetch(dst + i + 15);
    }
    for (; i < n; ++i)
        if (src[i] != 0) Prefetch(dst + i);
}

}  // namespace

void BlendRows(BlendRowKernel kernel, uint32_t* dst, ptrdiff_t dstStride, const uint8_t* src,
               ptrdiff_t srcStride, int w, int h, uint32_t colour, int opacity) {
    if (w <= 0 || h <= 0 || ClampOpacity(opacity) == 0) return;
    for (int y = 0; y < std::min(h, kPrefetchRowsAhead); ++y)
        PrefetchCovered(dst + y * dstStride, src + y * srcStride, w);
    for (int y = 0; y < h; ++y) {
        const int ahead = y + kPrefetchRowsAhead;
        if (ahead < h) PrefetchCovered(dst + ahead * dstStride, src + ahead * srcStride, w);
        kernel(dst + y * dstStride, src + y * srcStride, w, colour, opacity);
    }
}

}  // namespace nibora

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
// Four pixels of the display blend. t holds t0..t3 in its low four 16-bit lanes, c16 the
// colour's bytes widened for two pixels. In 16-bit lanes the low half of (c - d) * t,
// shifted right logically by 8, is floor((c - d) * t / 256) modulo 256, so adding it to d
// as bytes gives the exact result.
inline __m128i BlendDisplay4(__m128i d, __m128i t, __m128i c16) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i tt = _mm_unpacklo_epi16(t, t);     // t0 t0 t1 t1 t2 t2 t3 t3
    const __m128i t01 = _mm_unpacklo_epi32(tt, tt);  // t0 x4, t1 x4
    const __m128i t23 = _mm_unpackhi_epi32(tt, tt);  // t2 x4, t3 x4
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(c16, _mm_unpacklo_epi8(d, zero)), t01), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(c16, _mm_unpackhi_epi8(d, zero)), t23), 8);
    return _mm_add_epi8(d, _mm_packus_epi16(lo, hi));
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
    // Every step is rounded to single precision: F is 1/255 as a float.
    const float f = 1.0f / 255.0f;
    const float m = static_cast<float>(t) * f;
    const float o = static_cast<float>(d >> 24) * f;
    const float r = m + o - m * o;
    const int alpha = std::min(static_cast<int>(r * 255.0f + 0.5f), 255);
    uint32_t out = (d & 0xFFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
    if (alpha == 0) return out;
    const float inv = 1.0f / r;
    const float keep = o * (1.0f - m);
    out &= 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const float dv = static_cast<float>((d >> shift) & 0xFF);
        const float cv = static_cast<float>((colour >> shift) & 0xFF);
        const int v = std::min(static_cast<int>(inv * (keep * dv + m * cv) + 0.5f), 255);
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
    if (op == 0) return;
    const __m128i zero = _mm_setzero_si128();
    const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
    const __m128i op16 = _mm_set1_epi16(static_cast<short>(op));
    int i = 0;
    // 16 pixels, one cache line of the target, per step; all-zero coverage (most of line
    // art) touches no target memory at all.
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero)) == 0xFFFF) continue;
        const __m128i tlo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), op16), 7);
        const __m128i thi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), op16), 7);
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(p + 0, BlendDisplay4(_mm_loadu_si128(p + 0), tlo, c16));
        _mm_storeu_si128(p + 1, BlendDisplay4(_mm_loadu_si128(p + 1), _mm_unpackhi_epi64(tlo, tlo), c16));
        _mm_storeu_si128(p + 2, BlendDisplay4(_mm_loadu_si128(p + 2), thi, c16));
        _mm_storeu_si128(p + 3, BlendDisplay4(_mm_loadu_si128(p + 3), _mm_unpackhi_epi64(thi, thi), c16));
    }
    for (; i + 4 <= n; i += 4) {
        uint32_t a4;
        std::memcpy(&a4, src + i, 4);
        if (a4 == 0) continue;
        const __m128i a = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(a4)), zero);
        const __m128i t = _mm_srli_epi16(_mm_mullo_epi16(a, op16), 7);
        auto* p = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(p, BlendDisplay4(_mm_loadu_si128(p), t, c16));
    }
    detail::BlendDisplayRowPortable(dst + i, src + i, n - i, colour, op);
#else
    detail::BlendDisplayRowPortable(dst, src, n, colour, opacity);
#endif
}

void BlendExportRow(uint32_t* dst, const uint8_t* src, int n, uint32_t colour, int opacity) {
    const int op = ClampOpacity(opacity);
    if (op == 0) return;
    for (int i = 0; i < n; ++i) {
        const int t = (src[i] * op) >> 7;
        if (t != 0) dst[i] = BlendExportPixel(dst[i], colour, t);
    }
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

}  // namespace nibora

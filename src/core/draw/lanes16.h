#pragma once
// Small helpers on eight 16-bit lanes shared by the dab paths that keep one pixel row per
// lane.
#if defined(__SSE2__)
#include <emmintrin.h>

namespace nibora {

// Eight rows of eight 16-bit values in a[], out as eight columns: out[x] lane y = a[y] lane x.
inline void Transpose8(const __m128i* a, __m128i* out) {
    const __m128i b0 = _mm_unpacklo_epi16(a[0], a[1]), b1 = _mm_unpackhi_epi16(a[0], a[1]);
    const __m128i b2 = _mm_unpacklo_epi16(a[2], a[3]), b3 = _mm_unpackhi_epi16(a[2], a[3]);
    const __m128i b4 = _mm_unpacklo_epi16(a[4], a[5]), b5 = _mm_unpackhi_epi16(a[4], a[5]);
    const __m128i b6 = _mm_unpacklo_epi16(a[6], a[7]), b7 = _mm_unpackhi_epi16(a[6], a[7]);
    const __m128i c0 = _mm_unpacklo_epi32(b0, b2), c1 = _mm_unpackhi_epi32(b0, b2);
    const __m128i c2 = _mm_unpacklo_epi32(b1, b3), c3 = _mm_unpackhi_epi32(b1, b3);
    const __m128i c4 = _mm_unpacklo_epi32(b4, b6), c5 = _mm_unpackhi_epi32(b4, b6);
    const __m128i c6 = _mm_unpacklo_epi32(b5, b7), c7 = _mm_unpackhi_epi32(b5, b7);
    out[0] = _mm_unpacklo_epi64(c0, c4);
    out[1] = _mm_unpackhi_epi64(c0, c4);
    out[2] = _mm_unpacklo_epi64(c1, c5);
    out[3] = _mm_unpackhi_epi64(c1, c5);
    out[4] = _mm_unpacklo_epi64(c2, c6);
    out[5] = _mm_unpackhi_epi64(c2, c6);
    out[6] = _mm_unpacklo_epi64(c3, c7);
    out[7] = _mm_unpackhi_epi64(c3, c7);
}

}  // namespace nibora
#endif

#include "util/checksum.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nibora {

namespace {

constexpr uint32_t kAdlerBase = 65521;
// Largest byte count whose sums cannot overflow 32 bits before the modulo.
constexpr size_t kAdlerMax = 5552;

void AdlerScalar(uint32_t& s1, uint32_t& s2, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        s1 += p[i];
        s2 += s1;
    }
}

#if defined(__SSE2__)
// n is a multiple of 16 and at most kAdlerMax. For each 16-byte block the running s1 of
// the chunk is added to vPrev, so s2 gains 16 * sum(vPrev) + the weighted block sums.
void AdlerBlocks(uint32_t& s1, uint32_t& s2, const uint8_t* p, size_t n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wLo = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i wHi = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    __m128i vS1 = zero;    // 2 x 64-bit lanes of byte sums (low 32 bits used)
    __m128i vPrev = zero;  // sum of vS1 before each block
    __m128i vS2 = zero;    // 4 x 32-bit weighted sums
    for (size_t i = 0; i < n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        vPrev = _mm_add_epi32(vPrev, vS1);
        vS1 = _mm_add_epi32(vS1, _mm_sad_epu8(v, zero));
        const __m128i lo = _mm_unpacklo_epi8(v, zero);
        const __m128i hi = _mm_unpackhi_epi8(v, zero);
        vS2 = _mm_add_epi32(vS2, _mm_add_epi32(_mm_madd_epi16(lo, wLo), _mm_madd_epi16(hi, wHi)));
    }
    alignas(16) uint32_t a[4], b[4], c[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(a), vS1);
    _mm_store_si128(reinterpret_cast<__m128i*>(b), vPrev);
    _mm_store_si128(reinterpret_cast<__m128i*>(c), vS2);
    const uint64_t sum1 = uint64_t{a[0]} + a[2];
    const uint64_t prev = uint64_t{b[0]} + b[2];
    const uint64_t weighted = uint64_t{c[0]} + c[1] + c[2] + c[3];
    const uint64_t newS2 = s2 + uint64_t{s1} * n + 16 * prev + weighted;
    s1 = static_cast<uint32_t>((s1 + sum1) % kAdlerBase);
    s2 = static_cast<uint32_t>(newS2 % kAdlerBase);
}
#endif

}  // namespace

uint32_t Adler32(uint32_t adler, const uint8_t* data, size_t size) {
    uint32_t s1 = adler & 0xFFFF;
    uint32_t s2 = adler >> 16;
    while (size > 0) {
        size_t n = size < kAdlerMax ? size : kAdlerMax;
#if defined(__SSE2__)
        const size_t vec = n & ~size_t{15};
        if (vec > 0) {
            AdlerBlocks(s1, s2, data, vec);
            data += vec;
            size -= vec;
            n -= vec;
        }
#endif
        AdlerScalar(s1, s2, data, n);
        s1 %= kAdlerBase;
        s2 %= kAdlerBase;
        data += n;
        size -= n;
    }
    return (s2 << 16) | s1;
}

uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size) {
    while (size > 0) {
        const uInt n = size > (1u << 30) ? (1u << 30) : static_cast<uInt>(size);
        crc = static_cast<uint32_t>(::crc32(crc, data, n));
        data += n;
        size -= n;
    }
    return crc;
}

}  // namespace nibora

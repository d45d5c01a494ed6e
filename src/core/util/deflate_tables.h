#pragma once
// The fixed tables of the deflate format (length and distance codes with their extra
// bits, the order in which code-length code lengths are stored) and the small pieces both
// the encoder and the decoder use: codeword bit reversal and unaligned word access.
#include <cstdint>
#include <cstring>

namespace nibora::deflate {

inline constexpr int kNumPrecodeSymbols = 19;

inline constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr uint16_t kOffsetBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                             33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr uint8_t kOffsetExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                             6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
inline constexpr uint8_t kPrecodeOrder[kNumPrecodeSymbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                              11, 4,  12, 3, 13, 2, 14, 1, 15};

// Each byte with its bits in reverse order.
struct ByteReversal {
    uint8_t v[256];
    constexpr ByteReversal() : v() {
        for (int i = 0; i < 256; ++i) {
            int r = 0;
            for (int b = 0; b < 8; ++b) r |= ((i >> b) & 1) << (7 - b);
            v[i] = static_cast<uint8_t>(r);
        }
    }
};
inline constexpr ByteReversal kByteReversal;

// The low len bits of code (1 <= len <= 16) in reverse order: deflate stores codewords
// highest bit first in a stream read from the lowest bit.
inline uint32_t ReverseBits(uint32_t code, int len) {
    const uint32_t r = (uint32_t{kByteReversal.v[code & 0xFF]} << 8) | kByteReversal.v[(code >> 8) & 0xFF];
    return r >> (16 - len);
}

// Unaligned loads and stores in the machine's byte order.
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

}  // namespace nibora::deflate

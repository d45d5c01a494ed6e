/*
 * Encodes an image as a baseline JPEG with chroma halved in both directions. Encode walks the
 * picture in strips of 16 rows: a strip is converted to float luma and chroma planes, then cut
 * into units of four luma and two chroma blocks, each transformed, quantised and Huffman-coded in
 * turn. Colour conversion and transform come as interchangeable kernel sets, picked once for the
 * processor, while the rest is shared. The coded bits collect in a separate buffer and join the
 * headers at the end, so a failure leaves the caller's vector as it was.
 */
#include "format/jpeg_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <span>

#include "util/atomic_file.h"
#include "util/byte_io.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define NIBORA_JPEG_SSE2 1
#endif
// AVX2 kernels, compiled for that instruction set alone and chosen when the processor has
// it (no FMA: every product is rounded before its sum, as in the other paths).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define NIBORA_JPEG_AVX2 1
#define NIBORA_AVX2 __attribute__((target("avx2")))
#endif

namespace nibora {

namespace {

// ---------------------------------------------------------------------------------------
// Tables

// Example tables of the standard (Annex K), natural order.
constexpr uint8_t kBaseLuma[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr uint8_t kBaseChroma[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Entry i is the number of codes of length i + 1. The entries of a bits array must add up to the
// length of its value array, because BuildHuffTable takes one value for each code: here 1 + 5 + 6
// = 12.
constexpr uint8_t kDcLumaBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t kDcChromaBits[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
constexpr uint8_t kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint8_t kAcLumaBits[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
constexpr uint8_t kAcLumaValues[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
    0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0,
    0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28,
    0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
    0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
    0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5,
    0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
    0xf9, 0xfa};
constexpr uint8_t kAcChromaBits[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
constexpr uint8_t kAcChromaValues[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71,
    0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0,
    0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26,
    0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
    0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
    0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
    0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5,
    0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
    0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
    0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8,
    0xf9, 0xfa};

// Natural (row-major) index of each zigzag position: the anti-diagonals walked in turn,
// upwards on even ones and downwards on odd ones.
constexpr std::array<uint8_t, 64> MakeZigzag() {
    std::array<uint8_t, 64> order{};
    int k = 0;
    // For d = 1 the walk gives 1, 8 and for d = 2 it gives 16, 9, 2, so the order starts 0, 1, 8,
    // 16, 9, 2. Past d = 7, lo and hi keep row and column within 0 to 7.
    for (int d = 0; d < 15; ++d) {
        const int lo = std::max(0, d - 7);
        const int hi = std::min(d, 7);
        for (int i = lo; i <= hi; ++i) {
            const int row = (d % 2 == 0) ? d - i : i;
            order[k++] = static_cast<uint8_t>(row * 8 + (d - row));
        }
    }
    return order;
}
constexpr std::array<uint8_t, 64> kZigzag = MakeZigzag();

// The factors that Aan8 leaves in its outputs, by frequency. MakeDivisors applies them once for
// the row and once for the column, so the transform itself saves those multiplications.
constexpr float kAanScale[8] = {1.0f, 1.387039845f, 1.306562965f, 1.175875602f,
                                1.0f, 0.785694958f, 0.541196100f, 0.275899379f};

struct HuffTable {
    uint16_t code[256] = {};
    uint8_t length[256] = {};  // 0 for symbols the table does not hold
};

// Canonical codes from the 16 bit counts (codes of each length in increasing order).
HuffTable BuildHuffTable(const uint8_t* bits, const uint8_t* values) {
    HuffTable t;
    uint32_t code = 0;
    int k = 0;
    for (int len = 1; len <= 16; ++len) {
        for (int i = 0; i < bits[len - 1]; ++i, ++k) {
            t.code[values[k]] = static_cast<uint16_t>(code++);
            t.length[values[k]] = static_cast<uint8_t>(len);
        }
        code <<= 1;
    }
    return t;
}

struct ComponentTables {
    // The pointers are borrowed: Encode points them at its own local tables, which outlive the
    // coding loop.
    const HuffTable* dc;
    const HuffTable* ac;
    const float* divisors;  // natural order
};

// ---------------------------------------------------------------------------------------
// Bit output

class BitWriter {
public:
    // The writer knows no end of its buffer and does not check for one. The caller must make sure
    // of enough room before coding, as Encode does ahead of each unit.
    explicit BitWriter(uint8_t* out) : out_(out) {}

    // len <= 32; the bits above len in value must be 0.
    void Put(uint32_t value, int len) {
        // Fewer than 32 bits are pending on entry, so up to 32 more still fit in 64. With 30
        // pending and len 5, the oldest 32 of the 35 go out and 3 stay. Bits already written
        // remain above the pending ones, but the casts to 32 and 8 bits cut them off.
        acc_ = (acc_ << len) | value;
        bits_ += len;
        if (bits_ >= 32) {
            bits_ -= 32;
            EmitWord(static_cast<uint32_t>(acc_ >> bits_));
        }
    }
    // Completes the open byte with 1 bits (a whole 0xFF byte when none is open) and
    // writes every pending byte.
    void Finish() {
        // With 13 bits pending, pad is 3 and two bytes follow. With 16 pending, pad is 8. If the
        // padding brings the count to 32, Put writes the word itself and the loop has nothing
        // left.
        const int pad = 8 - (bits_ & 7);
        Put((1u << pad) - 1, pad);
        while (bits_ >= 8) {
            bits_ -= 8;
            EmitByte(static_cast<uint8_t>(acc_ >> bits_));
        }
    }
    // Up to 31 pending bits are not yet covered by this position, so it marks the end of the data
    // only after Finish.
    uint8_t* Position() const { return out_; }
    // The caller copies the bytes written so far first; pending bits live in acc_ and need no
    // move.
    void Rebase(uint8_t* out) { out_ = out; }

private:
    void EmitByte(uint8_t b) {
        *out_++ = b;
        // In coded data a bare 0xFF would begin a marker, so a zero byte follows it and decoders
        // drop that zero.
        if (b == 0xFF) *out_++ = 0;
    }
    void EmitWord(uint32_t w) {
        // Any 0xFF byte needs a 0x00 after it; words without one (nearly all) go at once.
        const uint32_t inv = ~w;
        // A byte of inv is 0 exactly where w has 0xFF, and the subtraction sets the top bit there.
        // For w = 0x12FF3456, inv is 0xED00CBA9, the difference 0xEBFFCAA8, and the masked result
        // 0x00800000, which is not 0, so the bytes go out singly.
        if (((inv - 0x01010101u) & w & 0x80808080u) == 0) {
            StoreU32BE(out_, w);
            out_ += 4;
            return;
        }
        for (int s = 24; s >= 0; s -= 8) EmitByte(static_cast<uint8_t>(w >> s));
    }

    uint64_t acc_ = 0;
    int bits_ = 0;  // pending bits, the lowest of acc_
    uint8_t* out_;
};

// __builtin_clz is undefined for 0, hence the separate case. A magnitude of 5 gives 32 - 29 = 3.
inline int BitCount(uint32_t magnitude) { return magnitude == 0 ? 0 : 32 - __builtin_clz(magnitude); }

// Category and magnitude bits of a value: the value itself when positive, value +
// 2^category - 1 when negative.
inline void Category(int v, int& nbits, uint32_t& bits) {
    const uint32_t a = static_cast<uint32_t>(v < 0 ? -v : v);
    nbits = BitCount(a);
    // For v = 5, nbits is 3 and bits is 101. For v = -5, -6 masked to three bits is 010, which
    // equals -5 + 7. For v = 0 both are 0 and no magnitude bits follow the code.
    bits = static_cast<uint32_t>(v - (v < 0 ? 1 : 0)) & ((1u << nbits) - 1);
}

// Entropy-codes one block of quantised values in natural order; nonZero has bit k set
// when the value at zigzag position k is not 0.
void EncodeBlock(BitWriter& w, const int16_t* natural, uint64_t nonZero, int& lastDc, const ComponentTables& t) {
    // The first value is coded as its difference from the previous block of the same component.
    // lastDc therefore has to be the caller's variable for that component, and blocks must arrive
    // in file order.
    const int diff = natural[0] - lastDc;
    lastDc = natural[0];
    int nbits;
    uint32_t bits;
    Category(diff, nbits, bits);
    // Code and magnitude bits are joined so that one Put writes both, the code in the higher bits.
    w.Put((uint32_t{t.dc->code[nbits]} << nbits) | bits, t.dc->length[nbits] + nbits);

    const HuffTable& ac = *t.ac;
    // Bit 0 belongs to the DC value, which is already written.
    uint64_t rest = nonZero & ~uint64_t{1};
    int last = 0;
    while (rest != 0) {
        // Takes the lowest set bit and then clears it, so the loop visits just the non-zero
        // positions in zigzag order.
        const int k = __builtin_ctzll(rest);
        rest &= rest - 1;
        int run = k - last - 1;
        // A symbol has room for a run of at most 15, so longer runs first emit 0xF0, which stands
        // for sixteen zeros. With last = 0 and k = 20 the run is 19: one 0xF0, then a run of 3.
        while (run >= 16) {
            w.Put(ac.code[0xF0], ac.length[0xF0]);
            run -= 16;
        }
        Category(natural[kZigzag[k]], nbits, bits);
        // The run fills the upper four bits and the category the lower four: run 3 with a 2-bit
        // value is symbol 0x32.
        const int symbol = run * 16 + nbits;
        w.Put((uint32_t{ac.code[symbol]} << nbits) | bits, ac.length[symbol] + nbits);
        last = k;
    }
    // Symbol 0 tells the decoder that the rest of the block is zero. It must be left out when
    // position 63 was coded, since the block is then already complete. A block without AC values
    // consists of its DC code and this symbol.
    if (last != 63) w.Put(ac.code[0], ac.length[0]);
}

// ---------------------------------------------------------------------------------------
// Forward DCT: the floating-point AAN algorithm on rows, then on columns. Written once
// over a value type so that the four- and eight-lane versions perform exactly the scalar
// operations.

// The multipliers of the butterflies, in every lane of V (kAan in that order).
constexpr float kAan[4] = {0.707106781f, 0.382683433f, 0.541196100f, 1.306562965f};
template <class V>
struct AanFactors {
    // Holds the constants already spread over the lanes, so that Aan8 needs no conversion from
    // float and reads the same for scalars and vectors.
    V c707, c383, c541, c1307;
};

template <class V>
[[gnu::always_inline]] inline void Aan8(const AanFactors<V>& k, V& d0, V& d1, V& d2, V& d3, V& d4, V& d5, V& d6,
                                        V& d7) {
    // Works in place and leaves frequency n in dn, still scaled by kAanScale. Eight inputs of 1
    // give d0 = 8 and zeros elsewhere. Sums and products must keep their order, because regrouping
    // floats changes the rounding and so possibly the output. Inlining matters too: this template
    // has no AVX2 target of its own and takes on the one of ForwardDctAvx2.
    const V tmp0 = d0 + d7, tmp7 = d0 - d7;
    const V tmp1 = d1 + d6, tmp6 = d1 - d6;
    const V tmp2 = d2 + d5, tmp5 = d2 - d5;
    const V tmp3 = d3 + d4, tmp4 = d3 - d4;

    V tmp10 = tmp0 + tmp3;
    const V tmp13 = tmp0 - tmp3;
    V tmp11 = tmp1 + tmp2;
    V tmp12 = tmp1 - tmp2;
    d0 = tmp10 + tmp11;
    d4 = tmp10 - tmp11;
    const V z1 = (tmp12 + tmp13) * k.c707;
    d2 = tmp13 + z1;
    d6 = tmp13 - z1;

    tmp10 = tmp4 + tmp5;
    tmp11 = tmp5 + tmp6;
    tmp12 = tmp6 + tmp7;
    const V z5 = (tmp10 - tmp12) * k.c383;
    const V z2 = k.c541 * tmp10 + z5;
    const V z4 = k.c1307 * tmp12 + z5;
    const V z3 = tmp11 * k.c707;
    const V z11 = tmp7 + z3;
    const V z13 = tmp7 - z3;
    d5 = z13 + z2;
    d3 = z13 - z2;
    d1 = z11 + z4;
    d7 = z11 - z4;
}

// Transform of the block at src (rows stride floats apart), quantised into natural order.
void ForwardDctPortable(const float* src, size_t stride, const float* divisors, int16_t* out) {
    // The source belongs to a strip shared with neighbouring blocks and is const, so the passes
    // run on a packed copy. stride counts floats, not bytes.
    const AanFactors<float> k{kAan[0], kAan[1], kAan[2], kAan[3]};
    float ws[64];
    for (int r = 0; r < 8; ++r) std::memcpy(ws + r * 8, src + r * stride, 8 * sizeof(float));
    for (int r = 0; r < 8; ++r) {
        float* p = ws + r * 8;
        Aan8(k, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    }
    for (int c = 0; c < 8; ++c) {
        float* p = ws + c;
        Aan8(k, p[0], p[8], p[16], p[24], p[32], p[40], p[48], p[56]);
    }
    for (int i = 0; i < 64; ++i) {
        // The bias makes the number positive, so that truncation rounds to the nearest integer
        // with halves going up, without a call to floor. 2.5 becomes 16387 and then 3, while -2.5
        // becomes 16382 and then -2. This holds for quotients above -16384.
        out[i] = static_cast<int16_t>(static_cast<int>(ws[i] * divisors[i] + 16384.5f) - 16384);
    }
}

#ifdef NIBORA_JPEG_SSE2
// Gives four floats the operators that Aan8 uses. Construction from __m128 is implicit so that
// intrinsic results convert back, while spreading a single float must be asked for.
struct F4 {
    __m128 v;
    F4() = default;
    explicit F4(float f) : v(_mm_set1_ps(f)) {}
    F4(__m128 x) : v(x) {}
};
inline F4 operator+(F4 a, F4 b) { return _mm_add_ps(a.v, b.v); }
inline F4 operator-(F4 a, F4 b) { return _mm_sub_ps(a.v, b.v); }
inline F4 operator*(F4 a, F4 b) { return _mm_mul_ps(a.v, b.v); }

inline void Transpose4(F4& a, F4& b, F4& c, F4& d) { _MM_TRANSPOSE4_PS(a.v, b.v, c.v, d.v); }

// l[r] holds columns 0-3 of row r, h[r] columns 4-7. Afterwards l[c] holds rows 0-3 of
// column c (c < 4) and h[c] rows 4-7; columns 4-7 go to l[4..7] / h[4..7].
inline void Transpose8(F4* l, F4* h) {
    // Each 4 x 4 quarter is transposed where it lies, then the off-diagonal quarters trade places.
    // The value at row 1, column 6 starts in h[1] lane 2, moves to h[2] lane 1, and the swap
    // brings it to l[6] lane 1.
    Transpose4(l[0], l[1], l[2], l[3]);
    Transpose4(h[0], h[1], h[2], h[3]);
    Transpose4(l[4], l[5], l[6], l[7]);
    Transpose4(h[4], h[5], h[6], h[7]);
    // Top-right (h[0..3]) and bottom-left (l[4..7]) quarters swap places.
    for (int i = 0; i < 4; ++i) std::swap(h[i], l[4 + i]);
}

void ForwardDctSse2(const float* src, size_t stride, const float* divisors, int16_t* out) {
    // Aan8 combines whole registers and treats each lane as a separate transform. The block is
    // therefore transposed first, to run the row pass, and transposed back for the column pass.
    // Rows come first as in the portable version, because the other order could round differently.
    const AanFactors<F4> k{F4(kAan[0]), F4(kAan[1]), F4(kAan[2]), F4(kAan[3])};
    F4 l[8], h[8];
    for (int r = 0; r < 8; ++r) {
        l[r] = _mm_loadu_ps(src + r * stride);
        h[r] = _mm_loadu_ps(src + r * stride + 4);
    }
    Transpose8(l, h);  // now l[c]: column c, rows 0-3; h[c]: rows 4-7
    Aan8(k, l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7]);
    Aan8(k, h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7]);
    Transpose8(l, h);  // back to rows
    Aan8(k, l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7]);
    Aan8(k, h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7]);
    const __m128 bias = _mm_set1_ps(16384.5f);
    const __m128i offset = _mm_set1_epi32(16384);
    for (int r = 0; r < 8; ++r) {
        // Same bias and truncation as in the portable version. The pack below then narrows the
        // eight results to 16 bits with the lower four columns first.
        const __m128 a = _mm_add_ps(_mm_mul_ps(l[r].v, _mm_loadu_ps(divisors + r * 8)), bias);
        const __m128 b = _mm_add_ps(_mm_mul_ps(h[r].v, _mm_loadu_ps(divisors + r * 8 + 4)), bias);
        const __m128i ia = _mm_sub_epi32(_mm_cvttps_epi32(a), offset);
        const __m128i ib = _mm_sub_epi32(_mm_cvttps_epi32(b), offset);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + r * 8), _mm_packs_epi32(ia, ib));
    }
}
#endif

#ifdef NIBORA_JPEG_AVX2
using F8 = float __attribute__((vector_size(32)));  // eight lanes; operators are the lane-wise ones

NIBORA_AVX2 inline F8 Splat8(float f) { return F8(_mm256_set1_ps(f)); }

// Rows r[0..7] become columns: afterwards r[c] holds column c, rows 0 to 7.
NIBORA_AVX2 inline void Transpose8x8(F8* r) {
    // Three steps: unpacking interleaves neighbouring rows, the shuffles gather four rows of a
    // column, and the last step joins rows 0-3 with rows 4-7. The first two work inside each
    // 128-bit half, which is why columns c and c + 4 travel together until the end.
    const __m256 t0 = _mm256_unpacklo_ps(__m256(r[0]), __m256(r[1]));
    const __m256 t1 = _mm256_unpackhi_ps(__m256(r[0]), __m256(r[1]));
    const __m256 t2 = _mm256_unpacklo_ps(__m256(r[2]), __m256(r[3]));
    const __m256 t3 = _mm256_unpackhi_ps(__m256(r[2]), __m256(r[3]));
    const __m256 t4 = _mm256_unpacklo_ps(__m256(r[4]), __m256(r[5]));
    const __m256 t5 = _mm256_unpackhi_ps(__m256(r[4]), __m256(r[5]));
    const __m256 t6 = _mm256_unpacklo_ps(__m256(r[6]), __m256(r[7]));
    const __m256 t7 = _mm256_unpackhi_ps(__m256(r[6]), __m256(r[7]));
    // s0: columns 0 (low half) and 4 (high half) of rows 0-3; s4 the same of rows 4-7.
    const __m256 s0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 s6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 s7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    // 0x20 joins the low halves of its two inputs, giving columns 0 to 3; 0x31 joins the high
    // halves, giving columns 4 to 7.
    r[0] = F8(_mm256_permute2f128_ps(s0, s4, 0x20));
    r[1] = F8(_mm256_permute2f128_ps(s1, s5, 0x20));
    r[2] = F8(_mm256_permute2f128_ps(s2, s6, 0x20));
    r[3] = F8(_mm256_permute2f128_ps(s3, s7, 0x20));
    r[4] = F8(_mm256_permute2f128_ps(s0, s4, 0x31));
    r[5] = F8(_mm256_permute2f128_ps(s1, s5, 0x31));
    r[6] = F8(_mm256_permute2f128_ps(s2, s6, 0x31));
    r[7] = F8(_mm256_permute2f128_ps(s3, s7, 0x31));
}

NIBORA_AVX2 void ForwardDctAvx2(const float* src, size_t stride, const float* divisors, int16_t* out) {
    // A register holds a full row of eight, so each pass takes one Aan8 call where the SSE2
    // version needs two. This must run only on a processor with AVX2, which KernelsFor checks
    // before it hands out the set.
    const AanFactors<F8> k{Splat8(kAan[0]), Splat8(kAan[1]), Splat8(kAan[2]), Splat8(kAan[3])};
    F8 r[8];
    for (int i = 0; i < 8; ++i) r[i] = F8(_mm256_loadu_ps(src + i * stride));
    Transpose8x8(r);  // r[c]: column c
    Aan8(k, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);  // each lane a row
    Transpose8x8(r);  // back to rows
    Aan8(k, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]);  // each lane a column
    const __m256 bias = _mm256_set1_ps(16384.5f);
    const __m256i offset = _mm256_set1_epi32(16384);
    // Two rows are handled per step because sixteen 16-bit results fill one register.
    for (int i = 0; i < 8; i += 2) {
        const __m256 a = _mm256_add_ps(_mm256_mul_ps(__m256(r[i]), _mm256_loadu_ps(divisors + i * 8)), bias);
        const __m256 b = _mm256_add_ps(_mm256_mul_ps(__m256(r[i + 1]), _mm256_loadu_ps(divisors + i * 8 + 8)), bias);
        const __m256i ia = _mm256_sub_epi32(_mm256_cvttps_epi32(a), offset);
        const __m256i ib = _mm256_sub_epi32(_mm256_cvttps_epi32(b), offset);
        // The pack interleaves the 128-bit halves; the permute puts row i before row i + 1.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(ia, ib), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 8), packed);
    }
}
#endif

// For each natural row r and each byte m of that row's non-zero flags (bit c for column
// c), the same flags moved to their zigzag positions: ORing the eight rows' entries maps a
// block's natural-order flags to zigzag order without touching its zero values.
struct ZigzagMaskTable {
    // rows[1][0x01], for example, stands for natural index 8, which is zigzag position 2, so the
    // entry is 4.
    uint64_t rows[8][256];
};

constexpr ZigzagMaskTable MakeZigzagMasks() {
    uint8_t position[64] = {};
    // Inverts kZigzag: from natural index to zigzag position.
    for (int k = 0; k < 64; ++k) position[kZigzag[k]] = static_cast<uint8_t>(k);
    ZigzagMaskTable t{};
    for (int r = 0; r < 8; ++r) {
        for (int m = 0; m < 256; ++m) {
            uint64_t mask = 0;
            for (int c = 0; c < 8; ++c) {
                if (m & (1 << c)) mask |= uint64_t{1} << position[r * 8 + c];
            }
            t.rows[r][m] = mask;
        }
    }
    return t;
}
constexpr ZigzagMaskTable kZigzagMasks = MakeZigzagMasks();

// The zigzag positions of the block's non-zero values (natural order in).
uint64_t NonZeroZigzag(const int16_t* natural) {
    uint64_t nonZero = 0;
#ifdef NIBORA_JPEG_SSE2
    const __m128i zero = _mm_setzero_si128();
    for (int r = 0; r < 8; r += 2) {
        // These aligned loads need natural on a 16-byte boundary, which Encode's buffer provides.
        // A row is exactly 16 bytes, so the later rows are aligned as well.
        const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(natural + r * 8));
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(natural + r * 8 + 8));
        // The comparison marks zeros, not values: a zero becomes 0xFFFF, packs to 0xFF and sets
        // its bit in the byte mask. The mask is therefore inverted, and & 0xFFFF removes the upper
        // bits that inversion sets. Row r ends up in the low byte and row r + 1 in the high one.
        const __m128i z = _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero));
        const unsigned flags = ~static_cast<unsigned>(_mm_movemask_epi8(z)) & 0xFFFF;
        nonZero |= kZigzagMasks.rows[r][flags & 0xFF] | kZigzagMasks.rows[r + 1][flags >> 8];
    }
#else
    for (int r = 0; r < 8; ++r) {
        unsigned flags = 0;
        for (int c = 0; c < 8; ++c) flags |= unsigned{natural[r * 8 + c] != 0} << c;
        nonZero |= kZigzagMasks.rows[r][flags];
    }
#endif
    return nonZero;
}

// ---------------------------------------------------------------------------------------
// Colour conversion of one strip of 16 rows (one row of minimum coded units)

// Y = floor((77 R + 150 G + 29 B) / 256) - 128, Cb = floor((-43 R - 85 G + 128 B) / 256),
// Cr = floor((128 R - 107 G - 21 B) / 256); a chroma sample is the 2 x 2 sum divided by 4
// truncating toward zero. n pixels (a multiple of 8) of rows a and b, which lie on top
// of each other.
void ConvertRowPairPortable(const uint32_t* a, const uint32_t* b, int n, float* ya, float* yb, float* cb,
                            float* cr) {
    // One step covers a 2 x 2 square: i = 0 and 1 are its pixels in row a, 2 and 3 those in row b.
    // Each pixel keeps its own luma, while the square shares one Cb and one Cr.
    for (int x = 0; x < n; x += 2) {
        int cbSum = 0, crSum = 0;
        for (int i = 0; i < 4; ++i) {
            const uint32_t p = (i < 2 ? a : b)[x + (i & 1)];
            const int R = (p >> 16) & 0xFF, G = (p >> 8) & 0xFF, B = p & 0xFF;
            // The weights add up to 256, so white gives 255 - 128 = 127. Pure red gives 19635 >> 8
            // = 76, hence -52.
            const int y = ((77 * R + 150 * G + 29 * B) >> 8) - 128;
            (i < 2 ? ya : yb)[x + (i & 1)] = static_cast<float>(y);
            // The shift rounds down, also for negative sums, while the division by 4 below
            // truncates toward zero. The vector versions reproduce both. Pure red gives -10965 >>
            // 8 = -43 here.
            cbSum += (-43 * R - 85 * G + 128 * B) >> 8;
            crSum += (128 * R - 107 * G - 21 * B) >> 8;
        }
        cb[x / 2] = static_cast<float>(cbSum / 4);
        cr[x / 2] = static_cast<float>(crSum / 4);
    }
}

#ifdef NIBORA_JPEG_SSE2
struct Ycc8 {
    __m128i y, cb, cr;  // eight 16-bit values
};

inline Ycc8 ConvertEight(const uint32_t* p) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
    const __m128i mask = _mm_set1_epi32(0xFF);
    // The masked values are at most 255, so the saturating pack changes none of them, and the
    // pixels stay in order.
    const __m128i B = _mm_packs_epi32(_mm_and_si128(lo, mask), _mm_and_si128(hi, mask));
    const __m128i G = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, 8), mask),
                                      _mm_and_si128(_mm_srli_epi32(hi, 8), mask));
    const __m128i R = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, 16), mask),
                                      _mm_and_si128(_mm_srli_epi32(hi, 16), mask));
    auto mul = [](__m128i v, short k) { return _mm_mullo_epi16(v, _mm_set1_epi16(k)); };
    Ycc8 out;
    // The luma sum (at most 65280) is exact modulo 2^16 and non-negative; the chroma sums
    // lie within +-32640, so 16-bit wrap-around gives them exactly.
    const __m128i ySum = _mm_add_epi16(_mm_add_epi16(mul(R, 77), mul(G, 150)), mul(B, 29));
    // Luma needs the logical shift: its sum can exceed 32767 and would look negative to an
    // arithmetic one. White has the sum 65280, which gives 255 and then 127. The chroma sums are
    // signed and take the arithmetic shift, which rounds down.
    out.y = _mm_sub_epi16(_mm_srli_epi16(ySum, 8), _mm_set1_epi16(128));
    out.cb = _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(mul(R, -43), mul(G, -85)), mul(B, 128)), 8);
    out.cr = _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(mul(R, 128), mul(G, -107)), mul(B, -21)), 8);
    return out;
}

inline void StoreFloats16(float* dst, __m128i v) {
    // Unpacking v with itself places each 16-bit value in the upper half of a 32-bit lane, and the
    // arithmetic shift brings it down with its sign. The 16 in the name is the bit width: eight
    // floats are written.
    const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
    const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
    _mm_storeu_ps(dst, _mm_cvtepi32_ps(lo));
    _mm_storeu_ps(dst + 4, _mm_cvtepi32_ps(hi));
}

// Sums of horizontal pairs of both rows, divided by 4 toward zero, as four floats.
inline __m128 ChromaAverage(__m128i a, __m128i b) {
    const __m128i ones = _mm_set1_epi16(1);
    // Multiplying by ones and adding neighbours widens the pair sums to 32 bits in one
    // instruction.
    const __m128i sum = _mm_add_epi32(_mm_madd_epi16(a, ones), _mm_madd_epi16(b, ones));
    // A plain shift would round down, so negative sums get 3 added first. A sum of -6 becomes -3,
    // and shifting by 2 gives -1, the same as -6 / 4 in the portable version; without the 3 it
    // would be -2.
    const __m128i toward = _mm_add_epi32(sum, _mm_and_si128(_mm_srai_epi32(sum, 31), _mm_set1_epi32(3)));
    return _mm_cvtepi32_ps(_mm_srai_epi32(toward, 2));
}

void ConvertRowPairSse2(const uint32_t* a, const uint32_t* b, int n, float* ya, float* yb, float* cb, float* cr) {
    // Eight pixels of two rows produce eight luma values per row but four of each chroma, hence
    // the offset x / 2.
    for (int x = 0; x < n; x += 8) {
        const Ycc8 pa = ConvertEight(a + x);
        const Ycc8 pb = ConvertEight(b + x);
        StoreFloats16(ya + x, pa.y);
        StoreFloats16(yb + x, pb.y);
        _mm_storeu_ps(cb + x / 2, ChromaAverage(pa.cb, pb.cb));
        _mm_storeu_ps(cr + x / 2, ChromaAverage(pa.cr, pb.cr));
    }
}
#endif

#ifdef NIBORA_JPEG_AVX2
struct Ycc16 {
    __m256i y, cb, cr;  // sixteen 16-bit values in pixel order
};

// One channel of sixteen pixels as 16-bit values in pixel order. The pack interleaves
// the 128-bit halves (pixels 0-3, 8-11, 4-7, 12-15); the permute restores the order.
NIBORA_AVX2 inline __m256i Channel16(__m256i lo, __m256i hi, int shift) {
    const __m256i mask = _mm256_set1_epi32(0xFF);
    // The count arrives as a parameter, so the shift takes it from a register instead of an
    // immediate operand.
    const __m256i a = _mm256_and_si256(_mm256_srl_epi32(lo, _mm_cvtsi32_si128(shift)), mask);
    const __m256i b = _mm256_and_si256(_mm256_srl_epi32(hi, _mm_cvtsi32_si128(shift)), mask);
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
}

NIBORA_AVX2 inline __m256i Weighted(__m256i r, __m256i g, __m256i b, short kr, short kg, short kb) {
    // Products and sums wrap modulo 2^16. The caller decides how to read the result: unsigned for
    // the luma weights, signed for the chroma weights.
    return _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(r, _mm256_set1_epi16(kr)),
                                             _mm256_mullo_epi16(g, _mm256_set1_epi16(kg))),
                            _mm256_mullo_epi16(b, _mm256_set1_epi16(kb)));
}

// The arithmetic of ConvertEight on sixteen pixels.
NIBORA_AVX2 inline Ycc16 ConvertSixteen(const uint32_t* p) {
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 8));
    const __m256i B = Channel16(lo, hi, 0), G = Channel16(lo, hi, 8), R = Channel16(lo, hi, 16);
    Ycc16 out;
    out.y = _mm256_sub_epi16(_mm256_srli_epi16(Weighted(R, G, B, 77, 150, 29), 8), _mm256_set1_epi16(128));
    out.cb = _mm256_srai_epi16(Weighted(R, G, B, -43, -85, 128), 8);
    out.cr = _mm256_srai_epi16(Weighted(R, G, B, 128, -107, -21), 8);
    return out;
}

NIBORA_AVX2 inline void StoreFloats16Avx2(float* dst, __m256i v) {
    // The widening conversion keeps pixel order across the 128-bit halves, so no permute is
    // needed. Sixteen floats are written.
    _mm256_storeu_ps(dst, _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(v))));
    _mm256_storeu_ps(dst + 8, _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(v, 1))));
}

NIBORA_AVX2 inline __m256 ChromaAverageAvx2(__m256i a, __m256i b) {
    // Same rounding as ChromaAverage. Neighbouring pixels are added inside their own 128-bit half,
    // so the eight results are already in order.
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(a, ones), _mm256_madd_epi16(b, ones));
    const __m256i toward = _mm256_add_epi32(sum, _mm256_and_si256(_mm256_srai_epi32(sum, 31), _mm256_set1_epi32(3)));
    return _mm256_cvtepi32_ps(_mm256_srai_epi32(toward, 2));
}

NIBORA_AVX2 void ConvertRowPairAvx2(const uint32_t* a, const uint32_t* b, int n, float* ya, float* yb, float* cb,
                                    float* cr) {
    // Steps by 16, so n must be a multiple of 16 here, a stricter rule than for the other
    // versions. Encode meets it by passing the padded width.
    for (int x = 0; x < n; x += 16) {
        const Ycc16 pa = ConvertSixteen(a + x);
        const Ycc16 pb = ConvertSixteen(b + x);
        StoreFloats16Avx2(ya + x, pa.y);
        StoreFloats16Avx2(yb + x, pb.y);
        _mm256_storeu_ps(cb + x / 2, ChromaAverageAvx2(pa.cb, pb.cb));
        _mm256_storeu_ps(cr + x / 2, ChromaAverageAvx2(pa.cr, pb.cr));
    }
}
#endif

// ---------------------------------------------------------------------------------------
// The encoder

using ConvertFn = void (*)(const uint32_t*, const uint32_t*, int, float*, float*, float*, float*);
using DctFn = void (*)(const float*, size_t, const float*, int16_t*);

// The two steps that differ between instruction sets. A new set has to reproduce the portable
// arithmetic, roundings included, if the output is not to depend on the processor.
struct Kernels {
    ConvertFn convert;
    DctFn dct;
};

void AppendMarker(std::vector<uint8_t>& out, uint8_t marker, uint16_t length) {
    // The length is big-endian and counts its own two bytes but not the marker: the 14 bytes of
    // JFIF data go with a length of 16.
    const uint8_t bytes[4] = {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    out.insert(out.end(), bytes, bytes + 4);
}

void AppendHuffTable(std::vector<uint8_t>& out, uint8_t classId, const uint8_t* bits, const uint8_t* values,
                     size_t count) {
    out.push_back(classId);
    out.insert(out.end(), bits, bits + 16);
    out.insert(out.end(), values, values + count);
}

void AppendHeaders(std::vector<uint8_t>& out, int width, int height, int dpi, const JpegQuantTables& q) {
    const uint8_t soi[2] = {0xFF, 0xD8};
    out.insert(out.end(), soi, soi + 2);
    AppendMarker(out, 0xE0, 16);
    // Density is written with unit 1, dots per inch, for both directions. These bytes land where
    // JpegDpi looks for them, units at offset 13 and density at 14, so a written dpi reads back
    // unchanged.
    const uint8_t density[2] = {static_cast<uint8_t>(dpi >> 8), static_cast<uint8_t>(dpi)};
    const uint8_t jfif[] = {'J', 'F', 'I', 'F', 0, 1, 1, 1, density[0], density[1], density[0], density[1], 0, 0};
    out.insert(out.end(), jfif, jfif + sizeof jfif);

    // Both tables share one segment: 2 + 2 * (1 + 64) = 132. The values go out as they stand,
    // since JpegQuantTables is already in zigzag order.
    AppendMarker(out, 0xDB, 132);
    out.push_back(0);
    out.insert(out.end(), q.luma, q.luma + 64);
    out.push_back(1);
    out.insert(out.end(), q.chroma, q.chroma + 64);

    AppendMarker(out, 0xC0, 17);
    // 0x22 declares two luma blocks in each direction per unit and 0x11 a single block for each
    // chroma component. This has to agree with the six codeBlock calls in Encode. The byte after
    // each sampling value selects quantisation table 0 or 1.
    const uint8_t sof[] = {8, static_cast<uint8_t>(height >> 8), static_cast<uint8_t>(height),
                           static_cast<uint8_t>(width >> 8), static_cast<uint8_t>(width), 3,
                           1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
    out.insert(out.end(), sof, sof + sizeof sof);

    // Four tables in one segment: 2 + 2 * (17 + 12) + 2 * (17 + 162) = 418. The length must change
    // along with any table.
    AppendMarker(out, 0xC4, 418);
    AppendHuffTable(out, 0x00, kDcLumaBits, kDcValues, 12);
    AppendHuffTable(out, 0x10, kAcLumaBits, kAcLumaValues, 162);
    AppendHuffTable(out, 0x01, kDcChromaBits, kDcValues, 12);
    AppendHuffTable(out, 0x11, kAcChromaBits, kAcChromaValues, 162);

    AppendMarker(out, 0xDA, 12);
    // Assigns the Huffman tables: luma uses DC and AC table 0, both chroma components table 1,
    // matching luma and chroma in Encode.
    const uint8_t sos[] = {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
    out.insert(out.end(), sos, sos + sizeof sos);
}

void MakeDivisors(const uint8_t* zigzagQ, float* divisors) {
    for (int k = 0; k < 64; ++k) {
        const int n = kZigzag[k];
        // Stores reciprocals in natural order, so that the transforms quantise with one
        // multiplication. For a step of 16 the DC entry is 1 / (16 * 8) = 1/128: a flat block of
        // 127 transforms to 64 * 127 = 8128, giving 63.5 and, rounded, 64.
        divisors[n] = 1.0f / (static_cast<float>(zigzagQ[k]) * kAanScale[n / 8] * kAanScale[n % 8] * 8.0f);
    }
}

// Worst case of one minimum coded unit in the file: six blocks of 64 codes of at most 27
// bits, every byte possibly stuffed, plus the final padding.
constexpr size_t kMaxMcuBytes = 6 * 64 * 27 / 8 * 2 + 16;

bool Encode(const RgbImage& image, int quality, int dpi, std::vector<uint8_t>& out, const Kernels& kernels) {
    const int width = image.Width();
    const int height = image.Height();
    // The frame header stores each side in two bytes, which sets the limit of 65535.
    if (image.Empty() || width > 65535 || height > 65535) return false;
    quality = std::clamp(quality, 1, 100);
    dpi = std::clamp(dpi, 0, 65535);

    const JpegQuantTables q = MakeJpegQuantTables(quality);
    alignas(16) float lumaDiv[64];
    alignas(16) float chromaDiv[64];
    MakeDivisors(q.luma, lumaDiv);
    MakeDivisors(q.chroma, chromaDiv);
    const HuffTable dcLuma = BuildHuffTable(kDcLumaBits, kDcValues);
    const HuffTable acLuma = BuildHuffTable(kAcLumaBits, kAcLumaValues);
    const HuffTable dcChroma = BuildHuffTable(kDcChromaBits, kDcValues);
    const HuffTable acChroma = BuildHuffTable(kAcChromaBits, kAcChromaValues);
    const ComponentTables luma{&dcLuma, &acLuma, lumaDiv};
    const ComponentTables chroma{&dcChroma, &acChroma, chromaDiv};

    // Units are 16 pixels wide, so the width is rounded up: 17 pixels take 2 units and a padded
    // width of 32. The headers still carry the real size, and decoders cut off the excess.
    const int mcuCols = (width + 15) / 16;
    const int paddedWidth = mcuCols * 16;
    std::vector<float> ys, cbs, crs;
    std::vector<uint32_t> padded;
    // The entropy-coded data goes to an uninitialised buffer (about two bits per pixel
    // at usual qualities, grown as needed) and is appended with the headers at the end.
    size_t capacity = static_cast<size_t>(width) * height / 4 + kMaxMcuBytes * 2;
    // The nothrow form returns null instead of throwing; this is tested after the vectors have
    // been sized.
    std::unique_ptr<uint8_t[]> scan(new (std::nothrow) uint8_t[capacity]);
    try {
        ys.resize(static_cast<size_t>(paddedWidth) * 16);
        cbs.resize(static_cast<size_t>(paddedWidth / 2) * 8);
        crs.resize(static_cast<size_t>(paddedWidth / 2) * 8);
        // padded stays empty when the width is already a multiple of 16, and the row loop uses
        // that emptiness as its sign to read the image directly.
        if (paddedWidth != width) padded.resize(static_cast<size_t>(paddedWidth) * 16);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!scan) return false;

    BitWriter w(scan.get());
    // One predictor for each of Y, Cb and Cr. They run through the whole scan and are not reset
    // between strips, as no restart markers are written.
    int lastDc[3] = {0, 0, 0};
    // The alignment is required by the aligned loads in NonZeroZigzag.
    alignas(16) int16_t natural[64];
    const size_t yStride = static_cast<size_t>(paddedWidth);
    const size_t cStride = static_cast<size_t>(paddedWidth / 2);

    // Every call overwrites natural and appends to w, so the order of the calls is the order of
    // the blocks in the file.
    auto codeBlock = [&](const float* src, size_t stride, int comp, const ComponentTables& t) {
        kernels.dct(src, stride, t.divisors, natural);
        EncodeBlock(w, natural, NonZeroZigzag(natural), lastDc[comp], t);
    };

    for (int mcuRow = 0; mcuRow * 16 < height; ++mcuRow) {
        const uint32_t* rows[16];
        for (int r = 0; r < 16; ++r) {
            // Rows below the picture repeat its last row. At height 20 the second strip takes rows
            // 16 to 19 and then row 19 twelve more times.
            const int y = std::min(mcuRow * 16 + r, height - 1);
            if (padded.empty()) {
                rows[r] = image.Row(y);
            } else {
                uint32_t* dst = padded.data() + static_cast<size_t>(r) * paddedWidth;
                std::memcpy(dst, image.Row(y), static_cast<size_t>(width) * 4);
                // Repeating the last pixel avoids an artificial edge inside the block, which would
                // cost bits and disturb the visible pixels beside it.
                std::fill(dst + width, dst + paddedWidth, image.Row(y)[width - 1]);
                rows[r] = dst;
            }
        }
        for (int r = 0; r < 16; r += 2) {
            // Each pair of rows fills two luma rows and one chroma row, so a strip yields 16 luma
            // and 8 chroma rows.
            kernels.convert(rows[r], rows[r + 1], paddedWidth, ys.data() + r * yStride, ys.data() + (r + 1) * yStride,
                            cbs.data() + (r / 2) * cStride, crs.data() + (r / 2) * cStride);
        }
        for (int m = 0; m < mcuCols; ++m) {
            const size_t at = static_cast<size_t>(w.Position() - scan.get());
            // BitWriter does not check its bounds, so room for a worst-case unit is secured before
            // coding one. The buffer grows by at least half, which keeps the number of copies
            // small.
            if (capacity - at < kMaxMcuBytes) {
                const size_t grown = capacity + std::max(capacity / 2, kMaxMcuBytes * 2);
                std::unique_ptr<uint8_t[]> bigger(new (std::nothrow) uint8_t[grown]);
                if (!bigger) return false;
                // The order matters: copy while the old buffer still exists, let the move release
                // it, then point the writer at the same offset in the new one. Without Rebase it
                // would go on writing to freed memory.
                std::memcpy(bigger.get(), scan.get(), at);
                scan = std::move(bigger);
                capacity = grown;
                w.Rebase(scan.get() + at);
            }
            // Luma blocks go top left, top right, bottom left, bottom right, followed by Cb and
            // Cr. The 2 x 2 sampling in the frame header prescribes this sequence. A unit advances
            // 16 samples in the luma plane but 8 in the chroma planes.
            const float* y0 = ys.data() + m * 16;
            codeBlock(y0, yStride, 0, luma);
            codeBlock(y0 + 8, yStride, 0, luma);
            codeBlock(y0 + 8 * yStride, yStride, 0, luma);
            codeBlock(y0 + 8 * yStride + 8, yStride, 0, luma);
            codeBlock(cbs.data() + m * 8, cStride, 1, chroma);
            codeBlock(crs.data() + m * 8, cStride, 2, chroma);
        }
    }
    // Has to come before Position is used as the end of the data, or the last bits would be
    // missing.
    w.Finish();
    // out may already hold data. The file is appended after it, and a failed allocation cuts back
    // to this length.
    const size_t start = out.size();
    try {
        AppendHeaders(out, width, height, dpi, q);
        out.insert(out.end(), scan.get(), w.Position());
        out.push_back(0xFF);
        out.push_back(0xD9);
    } catch (const std::bad_alloc&) {
        out.resize(start);
        return false;
    }
    return true;
}

// The kernel sets, indexed by jpeg_detail::JpegKernels; null where this build has none.
constexpr Kernels kPortable{ConvertRowPairPortable, ForwardDctPortable};
#ifdef NIBORA_JPEG_SSE2
constexpr Kernels kSse2{ConvertRowPairSse2, ForwardDctSse2};
#endif
#ifdef NIBORA_JPEG_AVX2
constexpr Kernels kAvx2{ConvertRowPairAvx2, ForwardDctAvx2};
#endif

const Kernels* KernelsFor(jpeg_detail::JpegKernels set) {
    switch (set) {
        case jpeg_detail::JpegKernels::Portable: return &kPortable;
#ifdef NIBORA_JPEG_SSE2
        case jpeg_detail::JpegKernels::Sse2: return &kSse2;
#endif
#ifdef NIBORA_JPEG_AVX2
        // Being compiled in is not enough for AVX2, since the processor running the program may
        // lack it. SSE2 needs no such test because it is built only when the whole build targets
        // it.
        case jpeg_detail::JpegKernels::Avx2: return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr;
#endif
        default: return nullptr;
    }
}

// The fastest set this processor runs.
const Kernels& BestKernels() {
    // The choice is made on the first call and kept; initialisation of a local static is
    // thread-safe. The portable set exists in every build, so the pointer is never null.
    static const Kernels* const best = [] {
        for (auto set : {jpeg_detail::JpegKernels::Avx2, jpeg_detail::JpegKernels::Sse2}) {
            if (const Kernels* k = KernelsFor(set)) return k;
        }
        return &kPortable;
    }();
    return *best;
}

}  // namespace

JpegQuantTables MakeJpegQuantTables(int quality) {
    quality = std::clamp(quality, 1, 100);
    // Scales the base tables: quality 50 gives a factor of 1, 75 gives 0.5 (16 becomes 8) and 25
    // gives 2 (16 becomes 32). At 100 the factor is 0, and the lower clamp turns every step into
    // 1, so no divisor is ever 0. The upper clamp keeps steps within a byte: at quality 10, 99 * 5
    // = 495 becomes 255.
    const double s = quality >= 50 ? (100 - quality) * 0.02 : 50.0 / quality;
    JpegQuantTables t;
    for (int k = 0; k < 64; ++k) {
        // k is the zigzag position and n the natural index, so the result is in file order
        // although the base tables are not.
        const int n = kZigzag[k];
        t.luma[k] = static_cast<uint8_t>(std::clamp(static_cast<int>(std::floor(kBaseLuma[n] * s + 0.5)), 1, 255));
        t.chroma[k] = static_cast<uint8_t>(std::clamp(static_cast<int>(std::floor(kBaseChroma[n] * s + 0.5)), 1, 255));
    }
    return t;
}

bool EncodeJpeg(const RgbImage& image, int quality, int dpi, std::vector<uint8_t>& out) {
    return Encode(image, quality, dpi, out, BestKernels());
}

bool jpeg_detail::EncodeJpegWith(JpegKernels set, const RgbImage& image, int quality, int dpi,
                                 std::vector<uint8_t>& out) {
    const Kernels* k = KernelsFor(set);
    // A set that is not available gives false and leaves out untouched, with no fallback to
    // another set.
    return k != nullptr && Encode(image, quality, dpi, out, *k);
}

bool WriteJpeg(const RgbImage& image, int quality, int dpi, std::FILE* file) {
    std::vector<uint8_t> bytes;
    // The picture is encoded completely in memory first, so a failed encode writes nothing to the
    // stream.
    if (file == nullptr || !EncodeJpeg(image, quality, dpi, bytes)) return false;
    // A short write counts as failure. The stream is neither flushed nor closed here, so data may
    // still sit in its buffer on return.
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool WriteJpeg(const RgbImage& image, int quality, int dpi, AtomicFile& file) {
    std::vector<uint8_t> bytes;
    return EncodeJpeg(image, quality, dpi, bytes) && file.Write(bytes.data(), bytes.size());
}

bool saveJpeg(const RgbImage& image, const std::filesystem::path& path, int quality, int dpi) {
    std::vector<uint8_t> bytes;
    // The path is not touched unless encoding succeeded, so an existing file survives a failed
    // encode.
    return EncodeJpeg(image, quality, dpi, bytes) && WriteFileAtomic(path, bytes);
}

}  // namespace nibora

#include "util/inflate_decoder.h"

#include <emmintrin.h>

#include <cstring>

#include "util/checksum.h"
#include "util/deflate_tables.h"

namespace nibora {

namespace {

// Decode table entries (32 bits):
//   bits 0-4   bits to consume: codeword length plus extra bits (subtable pointer: the
//              subtable's index bits)
//   bits 5-7   always clear: the decoder shifts its bit buffer by the entry itself
//   bits 8-11  codeword length (the extra bits start above it)
//   bit 12     end of block; bit 13 subtable pointer; bit 14 not a literal or length;
//   bit 15     literal
//   bits 16-31 literal, length base, offset base or subtable start
constexpr uint32_t kEndOfBlock = 0x1000;
constexpr uint32_t kSubtable = 0x2000;
constexpr uint32_t kExceptional = 0x4000;
constexpr uint32_t kLiteral = 0x8000;
constexpr uint32_t kInvalid = kExceptional;

constexpr int kMaxCodeLen = 15;
constexpr int kLitlenBits = 10;
constexpr int kOffsetBits = 8;
constexpr int kPrecodeBits = 7;
constexpr int kNumLitlen = 288;
constexpr int kNumOffset = 32;
constexpr int kNumPrecode = 19;
// Main table plus the largest possible subtables: a subtable of 2^k entries holds at
// least k + 1 codewords, so each long codeword needs at most 2^k / (k + 1) entries.
constexpr int kLitlenEntries = (1 << kLitlenBits) + kNumLitlen * 32 / 6 + 32;
constexpr int kOffsetEntries = (1 << kOffsetBits) + kNumOffset * 128 / 8;
constexpr int kPrecodeEntries = 1 << kPrecodeBits;

using deflate::kLengthBase;
using deflate::kLengthExtra;
using deflate::kOffsetBase;
using deflate::kOffsetExtra;
using deflate::kPrecodeOrder;
using deflate::Load64;
using deflate::ReverseBits;
using deflate::Store64;

struct ResultTables {
    uint32_t litlen[kNumLitlen];
    uint32_t offset[kNumOffset];
    uint32_t precode[kNumPrecode];
    constexpr ResultTables() : litlen(), offset(), precode() {
        for (int s = 0; s < 256; ++s) litlen[s] = (static_cast<uint32_t>(s) << 16) | kLiteral;
        litlen[256] = kExceptional | kEndOfBlock;
        for (int s = 257; s < 286; ++s) {
            litlen[s] = (static_cast<uint32_t>(kLengthBase[s - 257]) << 16) | kLengthExtra[s - 257];
        }
        litlen[286] = litlen[287] = kInvalid;
        for (int s = 0; s < 30; ++s) {
            offset[s] = (static_cast<uint32_t>(kOffsetBase[s]) << 16) | kOffsetExtra[s];
        }
        offset[30] = offset[31] = kInvalid;
        for (int s = 0; s < kNumPrecode; ++s) precode[s] = static_cast<uint32_t>(s) << 16;
    }
};
constexpr ResultTables kResults;

// The decode tables of the fixed codes, made at compile time: blocks with the fixed codes
// are common in small tiles, and building their tables would cost more than decoding them.
constexpr unsigned kFixedLitlenBits = 9;
constexpr unsigned kFixedOffsetBits = 5;
struct FixedTables {
    uint32_t litlen[1 << kFixedLitlenBits];
    uint32_t offset[1 << kFixedOffsetBits];
    static constexpr void Put(uint32_t* table, unsigned tableBits, uint32_t code, unsigned len, uint32_t result) {
        uint32_t rev = 0;
        for (unsigned b = 0; b < len; ++b) rev |= ((code >> b) & 1u) << (len - 1 - b);
        for (uint32_t i = rev; i < (1u << tableBits); i += 1u << len) table[i] = result + (len << 8) + len;
    }
    constexpr FixedTables() : litlen(), offset() {
        // Canonical codes: 7 bits for 256-279 from 0, 8 bits for 0-143 from 0x30 and for
        // 280-287 from 0xC0, 9 bits for 144-255 from 0x190; offsets 5 bits each.
        for (uint32_t s = 256; s < 280; ++s) Put(litlen, kFixedLitlenBits, s - 256, 7, kResults.litlen[s]);
        for (uint32_t s = 0; s < 144; ++s) Put(litlen, kFixedLitlenBits, 0x30 + s, 8, kResults.litlen[s]);
        for (uint32_t s = 280; s < 288; ++s) Put(litlen, kFixedLitlenBits, 0xC0 + s - 280, 8, kResults.litlen[s]);
        for (uint32_t s = 144; s < 256; ++s) Put(litlen, kFixedLitlenBits, 0x190 + s - 144, 9, kResults.litlen[s]);
        for (uint32_t s = 0; s < 32; ++s) Put(offset, kFixedOffsetBits, s, 5, kResults.offset[s]);
    }
};
constexpr FixedTables kFixed;

// Repeats the first n entries of a table after them. Inline: the copies are small and
// many, a library call per doubling costs more than the copy.
inline void DoubleTable(uint32_t* table, uint32_t n) {
    if (n < 4) {
        for (uint32_t i = 0; i < n; ++i) table[n + i] = table[i];
        return;
    }
    for (uint32_t i = 0; i < n; i += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(table + n + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(table + i)));
    }
}

// Builds a decode table from the symbols grouped by codeword length: count[len] symbols
// of each length 1-15, in value order at syms + len * stride. Over-subscribed codes fail;
// incomplete codes fail unless they have no codeword at all or a single codeword of
// length 1 (the cases zlib accepts; mustBeComplete refuses those too, as for a precode).
//
// The main table is only as wide as the longest codeword (at most maxBits): small tiles
// have short codes, and a narrower table is quicker to fill. Codewords in canonical order
// are each written once into the part of the main table their length covers, the table
// doubled by copying when the length grows; longer codewords go into subtables sized to
// just hold them.
bool BuildTable(const int* count, const uint16_t* syms, int stride, const uint32_t* results, int maxBits,
                uint32_t* table, int maxEntries, bool mustBeComplete, int* bitsOut) {
    int left = 1;
    int maxLen = 1;
    int used = 0;
    for (int len = 1; len <= kMaxCodeLen; ++len) {
        left = (left << 1) - count[len];
        if (left < 0) return false;
        if (count[len]) maxLen = len;
        used += count[len];
    }
    const int tableBits = maxLen < maxBits ? maxLen : maxBits;
    *bitsOut = tableBits;
    if (left > 0) {
        if (mustBeComplete || (used != 0 && !(used == 1 && count[1] == 1))) return false;
        // No codeword, or one of a single bit: the table has two entries.
        table[0] = used ? results[syms[stride]] + (1u << 8) + 1u : kInvalid;
        table[1] = kInvalid;
        return true;
    }
    // Each codeword computed from the first of its length, so that the stores do not wait
    // on each other.
    int len = 1;
    while (count[len] == 0) ++len;
    uint32_t tableEnd = 1u << len;
    uint32_t code = 0;
    for (;;) {
        const int n = count[len];
        const uint16_t* sym = syms + len * stride;
        const uint32_t add = (static_cast<uint32_t>(len) << 8) + static_cast<uint32_t>(len);
        for (int k = 0; k < n; ++k) {
            table[ReverseBits(code + static_cast<uint32_t>(k), len)] = results[sym[k]] + add;
        }
        code += static_cast<uint32_t>(n);
        if (len == tableBits) break;
        DoubleTable(table, tableEnd);
        tableEnd <<= 1;
        code <<= 1;
        ++len;
    }
    if (code == (1u << tableBits)) return true;
    // Longer codewords. Here the codeword is kept bit-reversed and incremented in place:
    // that sets the highest clear bit below the length and clears the bits above it.
    do {
        code <<= 1;
        ++len;
    } while (count[len] == 0);
    uint32_t codeword = ReverseBits(code, len);
    int remaining = count[len];
    const uint16_t* sym = syms + len * stride;
    const uint32_t mask = (1u << tableBits) - 1;
    uint32_t prefix = ~0u, start = 0;
    for (;;) {
        if ((codeword & mask) != prefix) {
            prefix = codeword & mask;
            start = tableEnd;
            int subBits = len - tableBits;
            int subUsed = remaining;
            while (subUsed < (1 << subBits)) {
                ++subBits;
                subUsed = (subUsed << 1) + count[tableBits + subBits];
            }
            tableEnd = start + (1u << subBits);
            if (tableEnd > static_cast<uint32_t>(maxEntries)) return false;
            table[prefix] = (start << 16) | kExceptional | kSubtable | static_cast<uint32_t>(subBits);
        }
        const uint32_t subLen = static_cast<uint32_t>(len - tableBits);
        const uint32_t entry = results[*sym++] + (subLen << 8) + subLen;
        for (uint32_t i = start + (codeword >> tableBits); i < tableEnd; i += 1u << subLen) table[i] = entry;
        if (codeword == (1u << len) - 1) return true;
        const uint32_t bit = 1u << (31 - __builtin_clz(codeword ^ ((1u << len) - 1)));
        codeword = (codeword & (bit - 1)) | bit;
        --remaining;
        while (remaining == 0) {
            remaining = count[++len];
            sym = syms + len * stride;
        }
    }
}

// Sixteen bytes from src to dst, which must not overlap within them.
inline void Copy16(uint8_t* dst, const uint8_t* src) {
    uint8_t v[16];
    std::memcpy(v, src, 16);
    std::memcpy(dst, v, 16);
}

inline uint64_t LowBits(uint64_t v, unsigned n) { return v & ((uint64_t{1} << n) - 1); }

class Decoder {
public:
    Decoder(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize)
        : inStart_(in), in_(in), inEnd_(in + inSize), outStart_(out), out_(out), outEnd_(out + outSize) {}

    InflateStatus Run();
    // Byte position in the input just after the bits consumed so far, once aligned.
    size_t AlignedPosition() {
        DropBits(left_ & 7);
        return static_cast<size_t>(in_ - inStart_) + overrun_ - left_ / 8;
    }
    size_t Produced() const { return static_cast<size_t>(out_ - outStart_); }

private:
    void RefillSlow() {
        while (left_ <= 56) {
            if (in_ < inEnd_) {
                buf_ |= static_cast<uint64_t>(*in_++) << left_;
            } else {
                ++overrun_;
            }
            left_ += 8;
        }
    }
    void RefillFast() {
        buf_ |= Load64(in_) << left_;
        in_ += (63 - left_) >> 3;
        left_ |= 56;
    }
    void Refill() {
        if (inEnd_ - in_ >= 8) {
            RefillFast();
        } else {
            RefillSlow();
        }
    }
    uint32_t Bits(unsigned n) { return static_cast<uint32_t>(LowBits(buf_, n)); }
    void DropBits(unsigned n) {
        buf_ >>= n;
        left_ -= n;
    }
    bool Overran() const { return overrun_ * 8 > left_; }

    InflateStatus Stored();
    InflateStatus ReadDynamicTables();
    InflateStatus Codes(const uint32_t* lit, unsigned litBits, const uint32_t* off, unsigned offBits);
    static void CopyMatch(uint8_t* out, size_t length, size_t offset);
    static void CopyMatchExact(uint8_t* out, size_t length, size_t offset);

    const uint8_t* inStart_;
    const uint8_t* in_;
    const uint8_t* inEnd_;
    uint8_t* outStart_;
    uint8_t* out_;
    uint8_t* outEnd_;
    uint64_t buf_ = 0;
    unsigned left_ = 0;
    size_t overrun_ = 0;  // zero bytes fed past the end of the input
    uint32_t litlen_[kLitlenEntries];
    uint32_t offset_[kOffsetEntries];
    int litBits_ = 0;
    int offBits_ = 0;
};

InflateStatus Decoder::Stored() {
    const size_t pos = AlignedPosition();
    buf_ = 0;
    left_ = 0;
    overrun_ = 0;
    const size_t inSize = static_cast<size_t>(inEnd_ - inStart_);
    if (pos > inSize || inSize - pos < 4) return InflateStatus::ShortInput;
    const uint8_t* p = inStart_ + pos;
    const uint32_t len = p[0] | (p[1] << 8);
    const uint32_t nlen = p[2] | (p[3] << 8);
    if ((len ^ 0xFFFF) != nlen) return InflateStatus::BadData;
    if (inSize - pos - 4 < len) return InflateStatus::ShortInput;
    if (static_cast<size_t>(outEnd_ - out_) < len) return InflateStatus::OutputFull;
    std::memcpy(out_, p + 4, len);
    out_ += len;
    in_ = p + 4 + len;
    return InflateStatus::Ok;
}

InflateStatus Decoder::ReadDynamicTables() {
    RefillSlow();
    const int hlit = static_cast<int>(Bits(5)) + 257;
    DropBits(5);
    const int hdist = static_cast<int>(Bits(5)) + 1;
    DropBits(5);
    const int hclen = static_cast<int>(Bits(4)) + 4;
    DropBits(4);
    if (hlit > 286 || hdist > 30) return InflateStatus::BadData;
    uint8_t preLens[kNumPrecode] = {};
    RefillSlow();
    for (int i = 0; i < hclen; ++i) {
        if (i == 14) RefillSlow();  // 14 x 3 bits fit after one refill
        preLens[kPrecodeOrder[i]] = static_cast<uint8_t>(Bits(3));
        DropBits(3);
    }
    if (Overran()) return InflateStatus::ShortInput;
    int preCount[kMaxCodeLen + 1] = {};
    uint16_t preSyms[8][kNumPrecode];
    for (int s = 0; s < kNumPrecode; ++s) preSyms[preLens[s]][preCount[preLens[s]]++] = static_cast<uint16_t>(s);
    uint32_t precode[kPrecodeEntries];
    int preBits = 0;
    if (!BuildTable(preCount, &preSyms[0][0], kNumPrecode, kResults.precode, kPrecodeBits, precode,
                    kPrecodeEntries, true, &preBits)) {
        return InflateStatus::BadData;
    }
    const uint64_t preMask = (uint64_t{1} << preBits) - 1;
    // Room past the last length for a run written in whole 16-byte pieces. Only the first
    // total lengths are read afterwards, and each of them is written before.
    uint8_t lens[kNumLitlen + kNumOffset + 160];
    const int total = hlit + hdist;
    // The symbols of both codes grouped by length as the lengths are read (the loop waits
    // on the bit buffer, and the grouping fits in between): the tables need no sorting.
    int count[2][kMaxCodeLen + 1] = {};
    uint16_t litGroups[kMaxCodeLen + 1][kNumLitlen];
    uint16_t offGroups[kMaxCodeLen + 1][kNumOffset];
    int* groupCount = count[0];
    uint16_t* group = &litGroups[0][0];
    uint32_t groupStride = kNumLitlen;
    int groupBase = 0;
    int nextGroupAt = hlit;  // the lengths go on with the offset code there
    auto add = [&](int at, uint32_t len) {
        if (at >= nextGroupAt) {
            groupCount = count[1];
            group = &offGroups[0][0];
            groupStride = kNumOffset;
            groupBase = hlit;
            nextGroupAt = kNumLitlen + kNumOffset;
        }
        group[len * groupStride + static_cast<uint32_t>(groupCount[len]++)] = static_cast<uint16_t>(at - groupBase);
    };
    uint64_t buf = buf_;
    unsigned left = left_;
    const uint8_t* in = in_;
    const uint8_t* const inEnd = inEnd_;
    size_t overrun = overrun_;
    int i = 0;
    while (i < total) {
        if (inEnd - in >= 8) {
            buf |= Load64(in) << left;
            in += (63 - left) >> 3;
            left |= 56;
        } else {
            while (left <= 56) {
                if (in < inEnd) {
                    buf |= static_cast<uint64_t>(*in++) << left;
                } else {
                    ++overrun;
                }
                left += 8;
            }
        }
        // A codeword with its extra bits takes at most 14 bits: four fit after a refill.
        for (int k = 0; k < 4 && i < total; ++k) {
            const uint32_t entry = precode[buf & preMask];
            const unsigned len = entry & 31;
            buf >>= entry & 63;  // bits 5-7 of an entry are clear
            left -= len;
            const uint32_t sym = entry >> 16;
            if (sym < 16) {
                add(i, sym);
                lens[i++] = static_cast<uint8_t>(sym);
                continue;
            }
            uint8_t value = 0;
            int repeat;
            if (sym == 16) {
                if (i == 0) return InflateStatus::BadData;
                value = lens[i - 1];
                repeat = 3 + static_cast<int>(buf & 3);
                buf >>= 2;
                left -= 2;
            } else if (sym == 17) {
                repeat = 3 + static_cast<int>(buf & 7);
                buf >>= 3;
                left -= 3;
            } else {
                repeat = 11 + static_cast<int>(buf & 127);
                buf >>= 7;
                left -= 7;
            }
            if (repeat > total - i) return InflateStatus::BadData;
            if (value) {
                for (int r = 0; r < repeat; ++r) add(i + r, value);
            }
            for (int r = 0; r < repeat; r += 16) std::memset(lens + i + r, value, 16);
            i += repeat;
        }
    }
    buf_ = buf;
    left_ = left;
    in_ = in;
    overrun_ = overrun;
    if (Overran()) return InflateStatus::ShortInput;
    if (lens[256] == 0) return InflateStatus::BadData;
    // Symbols past hlit and hdist have no codeword, as if their lengths were zero.
    if (!BuildTable(count[0], &litGroups[0][0], kNumLitlen, kResults.litlen, kLitlenBits, litlen_,
                    kLitlenEntries, false, &litBits_) ||
        !BuildTable(count[1], &offGroups[0][0], kNumOffset, kResults.offset, kOffsetBits, offset_,
                    kOffsetEntries, false, &offBits_)) {
        return InflateStatus::BadData;
    }
    return InflateStatus::Ok;
}

// Copies a match whose source overlaps its destination when offset < length. The caller
// guarantees room for length + 32 bytes: the wide copies may run past the match.
inline void Decoder::CopyMatch(uint8_t* out, size_t length, size_t offset) {
    uint8_t* const end = out + length;
    const uint8_t* src = out - offset;
    if (offset >= 16) {
        // Most matches are short: two pieces without a loop test first.
        Copy16(out, src);
        Copy16(out + 16, src + 16);
        out += 32;
        src += 32;
        while (out < end) {
            Copy16(out, src);
            out += 16;
            src += 16;
        }
    } else if (offset == 1) {
        uint8_t v[16];
        std::memset(v, *src, 16);
        Copy16(out, v);
        Copy16(out + 16, v);
        out += 32;
        while (out < end) {
            Copy16(out, v);
            out += 16;
        }
    } else if (offset >= 8) {
        Store64(out, Load64(src));
        Store64(out + 8, Load64(src + 8));
        Store64(out + 16, Load64(src + 16));
        out += 24;
        src += 24;
        while (out < end) {
            Store64(out, Load64(src));
            out += 8;
            src += 8;
        }
    } else {
        // Write one period-aligned stretch bytewise, then copy words from a distance that is
        // a multiple of the period and at least 8.
        const size_t step = offset * ((8 + offset - 1) / offset);
        const size_t head = length < step ? length : step;
        for (size_t i = 0; i < head; ++i) out[i] = src[i];
        out += head;
        src = out - step;
        while (out < end) {
            Store64(out, Load64(src));
            out += 8;
            src += 8;
        }
    }
}

// Copies a match near the end of the output: nothing is written past it.
inline void Decoder::CopyMatchExact(uint8_t* out, size_t length, size_t offset) {
    const uint8_t* src = out - offset;
    size_t i = 0;
    if (offset >= 16) {
        for (; i + 16 <= length; i += 16) Copy16(out + i, src + i);
    } else if (offset == 1) {
        std::memset(out, *src, length);
        return;
    }
    for (; i < length; ++i) out[i] = src[i];
}

InflateStatus Decoder::Codes(const uint32_t* lit, unsigned litBits, const uint32_t* off, unsigned offBits) {
    const uint64_t kLitMask = (uint64_t{1} << litBits) - 1;
    const uint64_t kOffMask = (uint64_t{1} << offBits) - 1;
    // The bit buffer and both positions live in locals: the byte stores of the output
    // could alias the members, which would force a reload after every byte.
    uint64_t buf = buf_;
    unsigned left = left_;
    const uint8_t* in = in_;
    uint8_t* out = out_;
    const uint8_t* const inEnd = inEnd_;
    uint8_t* const outStart = outStart_;
    uint8_t* const outEnd = outEnd_;
    size_t overrun = overrun_;
    InflateStatus status = InflateStatus::Ok;
// An entry's bits 5-7 are clear, so the shift may take the entry as it is: the processor
// uses only the low six bits of the count, and the decoding waits on this shift.
#define NB_DROP_ENTRY(e)       \
    do {                       \
        buf >>= ((e) & 63);    \
        left -= (e) & 31;      \
    } while (0)
#define NB_DROP(n)   \
    do {             \
        buf >>= (n); \
        left -= (n); \
    } while (0)
#define NB_REFILL_FAST()                     \
    do {                                     \
        buf |= Load64(in) << left;           \
        in += (63 - left) >> 3;              \
        left |= 56;                          \
    } while (0)
    // Fast loop: one refill gives at least 56 bits, enough for a length with its extra
    // bits and an offset with its extra bits (48). Room for a few literals is checked once
    // per round; a match is copied with wide stores only when the output has room for
    // their overrun, exactly otherwise (the last matches of a tile).
    while (inEnd - in >= 16 && outEnd - out >= 32) {
        NB_REFILL_FAST();
        uint32_t entry = lit[buf & kLitMask];
        if (entry & kLiteral) {
            // Literals found in the main table take at most kLitlenBits bits: up to five per
            // refill. The table entry of whatever follows is looked up from the bits already
            // there (at least 16 are left after four), and a refill before it is used adds
            // bits only above them.
            static_assert(5 * kLitlenBits <= 56 && 56 - 4 * kLitlenBits >= kLitlenBits);
            NB_DROP_ENTRY(entry);
            *out++ = static_cast<uint8_t>(entry >> 16);
            entry = lit[buf & kLitMask];
            if (entry & kLiteral) {
                NB_DROP_ENTRY(entry);
                *out++ = static_cast<uint8_t>(entry >> 16);
                entry = lit[buf & kLitMask];
                if (entry & kLiteral) {
                    NB_DROP_ENTRY(entry);
                    *out++ = static_cast<uint8_t>(entry >> 16);
                    entry = lit[buf & kLitMask];
                    if (entry & kLiteral) {
                        NB_DROP_ENTRY(entry);
                        *out++ = static_cast<uint8_t>(entry >> 16);
                        entry = lit[buf & kLitMask];
                        if (entry & kLiteral) {
                            NB_DROP_ENTRY(entry);
                            *out++ = static_cast<uint8_t>(entry >> 16);
                            continue;
                        }
                    }
                }
            }
            NB_REFILL_FAST();
        }
        if (entry & kSubtable) {
            NB_DROP(litBits);
            entry = lit[(entry >> 16) + LowBits(buf, entry & 31)];
            if (entry & kLiteral) {
                NB_DROP_ENTRY(entry);
                *out++ = static_cast<uint8_t>(entry >> 16);
                continue;
            }
        }
        uint64_t saved = buf;
        NB_DROP_ENTRY(entry);
        if (entry & kExceptional) {
            status = (entry & kEndOfBlock) ? InflateStatus::Ok : InflateStatus::BadData;
            goto done;
        }
        {
            const size_t length = (entry >> 16) + (LowBits(saved, entry & 31) >> ((entry >> 8) & 15));
            entry = off[buf & kOffMask];
            if (entry & kSubtable) {
                NB_DROP(offBits);
                entry = off[(entry >> 16) + LowBits(buf, entry & 31)];
            }
            saved = buf;
            NB_DROP_ENTRY(entry);
            if (entry & kExceptional) {
                status = InflateStatus::BadData;
                goto done;
            }
            const size_t offset = (entry >> 16) + (LowBits(saved, entry & 31) >> ((entry >> 8) & 15));
            if (offset > static_cast<size_t>(out - outStart)) {
                status = InflateStatus::BadData;
                goto done;
            }
            const size_t room = static_cast<size_t>(outEnd - out);
            if (room >= length + 32) {
                CopyMatch(out, length, offset);
            } else if (length <= room) {
                CopyMatchExact(out, length, offset);
            } else {
                status = InflateStatus::OutputFull;
                goto done;
            }
            out += length;
        }
    }
    // Careful loop near the ends of the buffers: input past the end reads as zeros and is
    // counted, so consuming it is detected.
    for (;;) {
        if (inEnd - in >= 8) {
            NB_REFILL_FAST();
        } else {
            while (left <= 56) {
                if (in < inEnd) {
                    buf |= static_cast<uint64_t>(*in++) << left;
                } else {
                    ++overrun;
                }
                left += 8;
            }
        }
        uint32_t entry = lit[buf & kLitMask];
        if (entry & kSubtable) {
            NB_DROP(litBits);
            entry = lit[(entry >> 16) + LowBits(buf, entry & 31)];
        }
        uint64_t saved = buf;
        NB_DROP_ENTRY(entry);
        if (overrun * 8 > left) {
            status = InflateStatus::ShortInput;
            break;
        }
        if (entry & kLiteral) {
            if (out == outEnd) {
                status = InflateStatus::OutputFull;
                break;
            }
            *out++ = static_cast<uint8_t>(entry >> 16);
            continue;
        }
        if (entry & kExceptional) {
            status = (entry & kEndOfBlock) ? InflateStatus::Ok : InflateStatus::BadData;
            break;
        }
        const size_t length = (entry >> 16) + (LowBits(saved, entry & 31) >> ((entry >> 8) & 15));
        entry = off[buf & kOffMask];
        if (entry & kSubtable) {
            NB_DROP(offBits);
            entry = off[(entry >> 16) + LowBits(buf, entry & 31)];
        }
        saved = buf;
        NB_DROP_ENTRY(entry);
        if (overrun * 8 > left) {
            status = InflateStatus::ShortInput;
            break;
        }
        if (entry & kExceptional) {
            status = InflateStatus::BadData;
            break;
        }
        const size_t offset = (entry >> 16) + (LowBits(saved, entry & 31) >> ((entry >> 8) & 15));
        if (offset > static_cast<size_t>(out - outStart)) {
            status = InflateStatus::BadData;
            break;
        }
        if (length > static_cast<size_t>(outEnd - out)) {
            status = InflateStatus::OutputFull;
            break;
        }
        if (static_cast<size_t>(outEnd - out) >= length + 32) {
            CopyMatch(out, length, offset);
        } else {
            CopyMatchExact(out, length, offset);
        }
        out += length;
    }
#undef NB_DROP
#undef NB_DROP_ENTRY
#undef NB_REFILL_FAST
done:
    buf_ = buf;
    left_ = left;
    in_ = in;
    out_ = out;
    overrun_ = overrun;
    return status;
}

InflateStatus Decoder::Run() {
    for (;;) {
        RefillSlow();
        const bool final = Bits(1) != 0;
        const uint32_t type = (Bits(3) >> 1);
        DropBits(3);
        if (Overran()) return InflateStatus::ShortInput;
        InflateStatus st;
        if (type == 0) {
            st = Stored();
        } else if (type == 1) {
            st = Codes(kFixed.litlen, kFixedLitlenBits, kFixed.offset, kFixedOffsetBits);
        } else if (type == 2) {
            st = ReadDynamicTables();
            if (st == InflateStatus::Ok) {
                st = Codes(litlen_, static_cast<unsigned>(litBits_), offset_, static_cast<unsigned>(offBits_));
            }
        } else {
            return InflateStatus::BadData;
        }
        if (st != InflateStatus::Ok) return st;
        if (Overran()) return InflateStatus::ShortInput;
        if (final) return InflateStatus::Ok;
    }
}

}  // namespace

InflateResult RawInflate(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
    InflateResult r;
    Decoder d(in, inSize, out, outSize);
    r.status = d.Run();
    r.produced = d.Produced();
    if (r.status == InflateStatus::Ok) r.inputUsed = d.AlignedPosition();
    return r;
}

InflateResult ZlibInflate(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize,
                          int maxWindowBits) {
    InflateResult r;
    if (inSize < 2) {
        r.status = InflateStatus::ShortInput;
        return r;
    }
    const uint32_t cmf = in[0];
    const uint32_t flg = in[1];
    if ((cmf & 15) != 8 || (cmf >> 4) + 8 > static_cast<uint32_t>(maxWindowBits) ||
        ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20) != 0) {
        r.status = InflateStatus::BadData;
        return r;
    }
    r = RawInflate(in + 2, inSize - 2, out, outSize);
    if (r.status != InflateStatus::Ok) return r;
    const size_t end = 2 + r.inputUsed;
    if (inSize - end < 4) {
        r.status = InflateStatus::ShortInput;
        return r;
    }
    const uint8_t* p = in + end;
    const uint32_t stored = (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    if (kVerifyChecksums && Adler32(1, out, r.produced) != stored) {
        r.status = InflateStatus::BadData;
        return r;
    }
    r.inputUsed = end + 4;
    return r;
}

}  // namespace nibora

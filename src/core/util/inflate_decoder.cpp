#include "util/inflate_decoder.h"

#include <cstring>

#include "util/checksum.h"

namespace nibora {

namespace {

// Decode table entries (32 bits):
//   bits 0-4   bits to consume: codeword length plus extra bits (subtable pointer: the
//              subtable's index bits)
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

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kOffsetBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                      33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                      1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kOffsetExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kPrecodeOrder[kNumPrecode] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                11, 4,  12, 3, 13, 2, 14, 1, 15};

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

inline uint32_t ReverseBits(uint32_t code, int len) {
    uint32_t r = 0;
    for (int i = 0; i < len; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return r;
}

// Builds a decode table for canonical codeword lengths. Over-subscribed codes fail;
// incomplete codes fail unless they have no codeword at all (allowComplete: a precode
// must be complete) or a single codeword of length 1, the cases zlib accepts.
bool BuildTable(const uint8_t* lens, int numSyms, const uint32_t* results, int tableBits,
                uint32_t* table, int maxEntries, bool mustBeComplete) {
    int count[kMaxCodeLen + 1] = {};
    for (int s = 0; s < numSyms; ++s) count[lens[s]]++;
    int left = 1;
    for (int len = 1; len <= kMaxCodeLen; ++len) {
        left = (left << 1) - count[len];
        if (left < 0) return false;
    }
    const int used = numSyms - count[0];
    const int mainSize = 1 << tableBits;
    if (left > 0) {
        if (mustBeComplete) return false;
        if (used != 0 && !(used == 1 && count[1] == 1)) return false;
        for (int i = 0; i < mainSize; ++i) table[i] = kInvalid;
        if (used == 0) return true;
    }
    uint32_t next[kMaxCodeLen + 2];
    uint32_t code = 0;
    count[0] = 0;
    for (int len = 1; len <= kMaxCodeLen; ++len) {
        code = (code + static_cast<uint32_t>(count[len - 1])) << 1;
        next[len] = code;
    }
    const uint32_t mask = static_cast<uint32_t>(mainSize - 1);
    uint8_t subLen[1 << 10] = {};
    uint32_t codes[kNumLitlen];
    bool anyLong = false;
    for (int s = 0; s < numSyms; ++s) {
        const int len = lens[s];
        if (len == 0) continue;
        const uint32_t rev = ReverseBits(next[len]++, len);
        codes[s] = rev;
        if (len <= tableBits) {
            const uint32_t entry = results[s] + (static_cast<uint32_t>(len) << 8) + static_cast<uint32_t>(len);
            for (uint32_t i = rev; i < static_cast<uint32_t>(mainSize); i += 1u << len) table[i] = entry;
        } else {
            anyLong = true;
            uint8_t& m = subLen[rev & mask];
            if (len > m) m = static_cast<uint8_t>(len);
        }
    }
    if (!anyLong) return true;
    int cursor = mainSize;
    for (int p = 0; p < mainSize; ++p) {
        if (subLen[p] == 0) continue;
        const int sb = subLen[p] - tableBits;
        if (cursor + (1 << sb) > maxEntries) return false;
        table[p] = (static_cast<uint32_t>(cursor) << 16) | kExceptional | kSubtable | static_cast<uint32_t>(sb);
        cursor += 1 << sb;
    }
    for (int s = 0; s < numSyms; ++s) {
        const int len = lens[s];
        if (len <= tableBits) continue;
        const uint32_t rev = codes[s];
        const uint32_t ptr = table[rev & mask];
        const uint32_t start = ptr >> 16;
        const int sb = static_cast<int>(ptr & 31);
        const int sublen = len - tableBits;
        const uint32_t entry = results[s] + (static_cast<uint32_t>(sublen) << 8) + static_cast<uint32_t>(sublen);
        for (uint32_t i = rev >> tableBits; i < (1u << sb); i += 1u << sublen) table[start + i] = entry;
    }
    return true;
}

inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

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
    void BuildFixedTables();
    InflateStatus Codes();
    static void CopyMatch(uint8_t* out, size_t length, size_t offset);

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

void Decoder::BuildFixedTables() {
    uint8_t lens[kNumLitlen + kNumOffset];
    int s = 0;
    for (; s < 144; ++s) lens[s] = 8;
    for (; s < 256; ++s) lens[s] = 9;
    for (; s < 280; ++s) lens[s] = 7;
    for (; s < 288; ++s) lens[s] = 8;
    for (; s < kNumLitlen + kNumOffset; ++s) lens[s] = 5;
    BuildTable(lens, kNumLitlen, kResults.litlen, kLitlenBits, litlen_, kLitlenEntries, false);
    BuildTable(lens + kNumLitlen, kNumOffset, kResults.offset, kOffsetBits, offset_, kOffsetEntries, false);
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
    uint32_t precode[kPrecodeEntries];
    if (!BuildTable(preLens, kNumPrecode, kResults.precode, kPrecodeBits, precode, kPrecodeEntries, true)) {
        return InflateStatus::BadData;
    }
    uint8_t lens[kNumLitlen + kNumOffset] = {};
    const int total = hlit + hdist;
    int i = 0;
    while (i < total) {
        RefillSlow();
        const uint32_t entry = precode[Bits(kPrecodeBits)];
        DropBits(entry & 31);
        const uint32_t sym = entry >> 16;
        if (sym < 16) {
            lens[i++] = static_cast<uint8_t>(sym);
            continue;
        }
        uint8_t value = 0;
        int repeat;
        if (sym == 16) {
            if (i == 0) return InflateStatus::BadData;
            value = lens[i - 1];
            repeat = 3 + static_cast<int>(Bits(2));
            DropBits(2);
        } else if (sym == 17) {
            repeat = 3 + static_cast<int>(Bits(3));
            DropBits(3);
        } else {
            repeat = 11 + static_cast<int>(Bits(7));
            DropBits(7);
        }
        if (repeat > total - i) return InflateStatus::BadData;
        std::memset(lens + i, value, static_cast<size_t>(repeat));
        i += repeat;
    }
    if (Overran()) return InflateStatus::ShortInput;
    if (lens[256] == 0) return InflateStatus::BadData;
    uint8_t litLens[kNumLitlen] = {};
    uint8_t offLens[kNumOffset] = {};
    std::memcpy(litLens, lens, static_cast<size_t>(hlit));
    std::memcpy(offLens, lens + hlit, static_cast<size_t>(hdist));
    if (!BuildTable(litLens, kNumLitlen, kResults.litlen, kLitlenBits, litlen_, kLitlenEntries, false) ||
        !BuildTable(offLens, kNumOffset, kResults.offset, kOffsetBits, offset_, kOffsetEntries, false)) {
        return InflateStatus::BadData;
    }
    return InflateStatus::Ok;
}

// Copies a match whose source overlaps its destination when offset < length. The caller
// guarantees at least length + 8 bytes of room for the word copies.
inline void Decoder::CopyMatch(uint8_t* out, size_t length, size_t offset) {
    uint8_t* const end = out + length;
    const uint8_t* src = out - offset;
    if (offset >= 8) {
        do {
            Store64(out, Load64(src));
            out += 8;
            src += 8;
        } while (out < end);
    } else if (offset == 1) {
        const uint64_t v = 0x0101010101010101ull * *src;
        do {
            Store64(out, v);
            out += 8;
        } while (out < end);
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

InflateStatus Decoder::Codes() {
    constexpr uint64_t kLitMask = (1u << kLitlenBits) - 1;
    constexpr uint64_t kOffMask = (1u << kOffsetBits) - 1;
    const uint32_t* const lit = litlen_;
    const uint32_t* const off = offset_;
    // Fast loop: one refill gives at least 56 bits, enough for a length with its extra
    // bits and an offset with its extra bits (48); room for the longest match plus the
    // word-copy overrun is checked once per symbol.
    while (inEnd_ - in_ >= 16 && outEnd_ - out_ >= 258 + 16) {
        RefillFast();
        uint32_t entry = lit[buf_ & kLitMask];
        if (entry & kSubtable) {
            DropBits(kLitlenBits);
            entry = lit[(entry >> 16) + Bits(entry & 31)];
        }
        uint64_t saved = buf_;
        DropBits(entry & 31);
        if (entry & kLiteral) {
            *out_++ = static_cast<uint8_t>(entry >> 16);
            entry = lit[buf_ & kLitMask];
            if (entry & kLiteral) {
                DropBits(entry & 31);
                *out_++ = static_cast<uint8_t>(entry >> 16);
            }
            continue;
        }
        if (entry & kExceptional) {
            if (entry & kEndOfBlock) return InflateStatus::Ok;
            return InflateStatus::BadData;
        }
        const size_t length = (entry >> 16) + (LowBits(saved, entry & 31) >> ((entry >> 8) & 15));
        entry = off[buf_ & kOffMask];
        if (entry & kSubtable) {
            DropBits(kOffsetBits);
            entry = off[(entry >> 16) + Bits(entry & 31)];
        }
        saved = buf_;
        DropBits(entry & 31);
        if (entry & kExceptional) return InflateStatus::BadData;
        const size_t offset = (entry >> 16) + (LowBits(saved, entry & 31) >> ((entry >> 8) & 15));
        if (offset > static_cast<size_t>(out_ - outStart_)) return InflateStatus::BadData;
        CopyMatch(out_, length, offset);
        out_ += length;
    }
    // Careful loop near the ends of the buffers.
    for (;;) {
        RefillSlow();
        uint32_t entry = lit[buf_ & kLitMask];
        if (entry & kSubtable) {
            DropBits(kLitlenBits);
            entry = lit[(entry >> 16) + Bits(entry & 31)];
        }
        uint64_t saved = buf_;
        DropBits(entry & 31);
        if (Overran()) return InflateStatus::ShortInput;
        if (entry & kLiteral) {
            if (out_ == outEnd_) return InflateStatus::OutputFull;
            *out_++ = static_cast<uint8_t>(entry >> 16);
            continue;
        }
        if (entry & kExceptional) {
            if (entry & kEndOfBlock) return InflateStatus::Ok;
            return InflateStatus::BadData;
        }
        const size_t length = (entry >> 16) + (LowBits(saved, entry & 31) >> ((entry >> 8) & 15));
        entry = off[buf_ & kOffMask];
        if (entry & kSubtable) {
            DropBits(kOffsetBits);
            entry = off[(entry >> 16) + Bits(entry & 31)];
        }
        saved = buf_;
        DropBits(entry & 31);
        if (Overran()) return InflateStatus::ShortInput;
        if (entry & kExceptional) return InflateStatus::BadData;
        const size_t offset = (entry >> 16) + (LowBits(saved, entry & 31) >> ((entry >> 8) & 15));
        if (offset > static_cast<size_t>(out_ - outStart_)) return InflateStatus::BadData;
        if (length > static_cast<size_t>(outEnd_ - out_)) return InflateStatus::OutputFull;
        if (static_cast<size_t>(outEnd_ - out_) >= length + 8) {
            CopyMatch(out_, length, offset);
            out_ += length;
        } else {
            const uint8_t* src = out_ - offset;
            for (size_t i = 0; i < length; ++i) out_[i] = src[i];
            out_ += length;
        }
    }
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
            BuildFixedTables();
            st = Codes();
        } else if (type == 2) {
            st = ReadDynamicTables();
            if (st == InflateStatus::Ok) st = Codes();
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
    if (Adler32(1, out, r.produced) != stored) {
        r.status = InflateStatus::BadData;
        return r;
    }
    r.inputUsed = end + 4;
    return r;
}

}  // namespace nibora

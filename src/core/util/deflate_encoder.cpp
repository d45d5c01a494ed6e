#include "util/deflate_encoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "util/checksum.h"
#include "util/deflate_tables.h"

namespace nibora {

namespace {

constexpr int kMinMatch = 4;  // the match finder hashes 4 bytes
constexpr int kMaxMatch = 258;
constexpr int kNumLitlen = 286;
constexpr int kNumOffset = 30;
constexpr int kNumPrecode = 19;
constexpr int kEndOfBlock = 256;
constexpr int kMaxCodeLen = 15;
constexpr int kMaxPrecodeLen = 7;
// Sequences (literals and matches) per block: the Huffman codes adapt to the data every
// block, as zlib's default memory level does.
constexpr size_t kBlockItems = 16384;
constexpr size_t kStoredMax = 65535;

constexpr uint32_t kMatchFlag = 0x80000000u;
// Inside a long match only the first and last few positions enter the hash chains: the
// middle of a long run or copy rarely starts a better match, and inserting every byte
// would cost more than the search itself.
constexpr size_t kSkipKeep = 8;

using deflate::kLengthBase;
using deflate::kLengthExtra;
using deflate::kOffsetBase;
using deflate::kOffsetExtra;
using deflate::kPrecodeOrder;
using deflate::Load32;
using deflate::Load64;
using deflate::ReverseBits;
using deflate::Store64;

struct SymbolTables {
    uint8_t lengthSym[kMaxMatch + 1];  // length -> symbol - 257
    uint8_t offsetSymSmall[257];       // offset 1..256 -> symbol
    uint8_t offsetSymLarge[256];       // (offset - 1) >> 7 for offsets above 256
    constexpr SymbolTables() : lengthSym(), offsetSymSmall(), offsetSymLarge() {
        for (int s = 0; s < 29; ++s) {
            const int end = s + 1 < 29 ? kLengthBase[s + 1] : kMaxMatch + 1;
            for (int len = kLengthBase[s]; len < end && len <= kMaxMatch; ++len) {
                lengthSym[len] = static_cast<uint8_t>(s);
            }
        }
        lengthSym[kMaxMatch] = 28;
        for (int s = 0; s < 30; ++s) {
            const int end = s + 1 < 30 ? kOffsetBase[s + 1] : 32769;
            for (int off = kOffsetBase[s]; off < end; ++off) {
                if (off <= 256) {
                    offsetSymSmall[off] = static_cast<uint8_t>(s);
                } else {
                    offsetSymLarge[(off - 1) >> 7] = static_cast<uint8_t>(s);
                }
            }
        }
    }
};
constexpr SymbolTables kSymbols;

inline int OffsetSymbol(uint32_t offset) {
    return offset <= 256 ? kSymbols.offsetSymSmall[offset] : kSymbols.offsetSymLarge[(offset - 1) >> 7];
}

inline uint32_t MatchLength(const uint8_t* a, const uint8_t* b, uint32_t len, uint32_t limit) {
    while (len + 8 <= limit) {
        const uint64_t x = Load64(a + len) ^ Load64(b + len);
        if (x != 0) return len + static_cast<uint32_t>(__builtin_ctzll(x) >> 3);
        len += 8;
    }
    while (len < limit && a[len] == b[len]) ++len;
    return len;
}

// Sorts keys (frequency << 9 | symbol, already in symbol order) by frequency, ties in
// symbol order: insertion sort for a few keys, else two stable passes over the
// frequency's bytes (frequencies stay below 2^16: a block has at most kBlockItems + 1
// symbols).
void SortByFrequency(uint32_t* keys, int m) {
    if (m <= 24) {
        for (int i = 1; i < m; ++i) {
            const uint32_t k = keys[i];
            int j = i;
            for (; j > 0 && keys[j - 1] > k; --j) keys[j] = keys[j - 1];
            keys[j] = k;
        }
        return;
    }
    uint32_t tmp[kNumLitlen];
    // The second pass only when a frequency reaches 256 (rare in a small block).
    uint32_t high = 0;
    for (int i = 0; i < m; ++i) high |= keys[i];
    const int passes = (high >> 17) != 0 ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = 9 + 8 * pass;
        int count[257] = {};
        for (int i = 0; i < m; ++i) count[((keys[i] >> shift) & 0xFF) + 1]++;
        for (int b = 0; b < 256; ++b) count[b + 1] += count[b];
        for (int i = 0; i < m; ++i) tmp[count[(keys[i] >> shift) & 0xFF]++] = keys[i];
        std::memcpy(keys, tmp, static_cast<size_t>(m) * sizeof *keys);
    }
}

// Length-limited Huffman code lengths. The Huffman tree is built with two queues over the
// symbols sorted by frequency; the internal nodes are then walked from the root, each
// turning one leaf of its depth into two one level deeper, and a node that would pass
// maxLen splits the deepest available leaf instead, which keeps the code complete.
// Fewer than two used symbols get two codewords of length 1, as decoders require.
void BuildLengths(const uint32_t* freq, int n, int maxLen, uint8_t* lens) {
    uint32_t keys[kNumLitlen];  // freq << 9 | symbol, sorted
    int m = 0;
    // Without branches: whether a symbol is used is as good as random.
    std::memset(lens, 0, static_cast<size_t>(n));
    for (int s = 0; s < n; ++s) {
        keys[m] = (freq[s] << 9) | static_cast<uint32_t>(s);
        m += freq[s] != 0;
    }
    if (m < 2) {
        const int a = m == 1 ? static_cast<int>(keys[0] & 511) : 0;
        lens[a] = 1;
        lens[a == 0 ? 1 : 0] = 1;
        return;
    }
    SortByFrequency(keys, m);
    uint32_t weight[kNumLitlen];
    uint16_t parent[kNumLitlen];
    int leaf = 0, inner = 0;
    auto takeSmallest = [&](int k) -> uint32_t {
        if (leaf < m && (inner >= k || (keys[leaf] >> 9) <= weight[inner])) return keys[leaf++] >> 9;
        parent[inner] = static_cast<uint16_t>(k);
        return weight[inner++];
    };
    for (int k = 0; k < m - 1; ++k) {
        const uint32_t a = takeSmallest(k);
        const uint32_t b = takeSmallest(k);
        weight[k] = a + b;
    }
    // depth of internal nodes, root (m - 2) at 0; reuse weight[] for the depth
    const int root = m - 2;
    int counts[kMaxCodeLen + 2] = {};
    counts[1] = 2;
    weight[root] = 0;
    for (int k = root - 1; k >= 0; --k) {
        int depth = static_cast<int>(weight[parent[k]]) + 1;
        weight[k] = static_cast<uint32_t>(depth);
        if (depth >= maxLen) {
            depth = maxLen;
            do {
                --depth;
            } while (counts[depth] == 0);
        }
        counts[depth]--;
        counts[depth + 1] += 2;
    }
    // The least frequent symbols get the longest codewords.
    int next = 0;
    for (int len = maxLen; len >= 1; --len) {
        for (int c = counts[len]; c > 0; --c) lens[keys[next++] & 511] = static_cast<uint8_t>(len);
    }
}

void BuildCodes(const uint8_t* lens, int n, uint16_t* codes) {
    int count[kMaxCodeLen + 1] = {};
    for (int s = 0; s < n; ++s) count[lens[s]]++;
    count[0] = 0;
    uint32_t next[kMaxCodeLen + 1];
    uint32_t code = 0;
    for (int len = 1; len <= kMaxCodeLen; ++len) {
        code = (code + static_cast<uint32_t>(count[len - 1])) << 1;
        next[len] = code;
    }
    // Unused symbols (length 0) draw from next[0] and come out 0, without a branch.
    next[0] = 0;
    for (int s = 0; s < n; ++s) {
        const int len = lens[s];
        codes[s] = static_cast<uint16_t>(ReverseBits(next[len]++, len) & ((1u << len) - 1));
    }
}

class BitWriter {
public:
    explicit BitWriter(uint8_t* out) : out_(out) {}
    // Callers flush before 56 bits are pending.
    void Put(uint64_t bits, unsigned n) {
        buf_ |= bits << count_;
        count_ += n;
    }
    void Flush() {
        Store64(out_, buf_);
        const unsigned bytes = count_ >> 3;
        out_ += bytes;
        buf_ = bytes == 8 ? 0 : buf_ >> (bytes * 8);
        count_ &= 7;
    }
    void AlignToByte() {
        Flush();
        if (count_ > 0) {
            *out_++ = static_cast<uint8_t>(buf_);
            buf_ = 0;
            count_ = 0;
        }
    }
    void Bytes(const uint8_t* data, size_t n) {
        if (n == 0) return;
        std::memcpy(out_, data, n);
        out_ += n;
    }
    uint8_t* Position() const { return out_; }

private:
    uint8_t* out_;
    uint64_t buf_ = 0;
    unsigned count_ = 0;
};

struct LevelParams {
    int depth;   // candidates tried per search
    int nice;    // a match this long ends the search
    int good;    // a match this long quarters the lazy search
    bool lazy;   // compare with the match at the next position before taking one
    int skipAbove;  // matches longer than this insert only their ends (0: insert all)
};

constexpr LevelParams kLevels[10] = {
    {0, 0, 0, false, 0},  // stored
    {2, 16, 8, false, 32},      {4, 32, 8, false, 32},       {8, 48, 16, false, 64},
    {6, 32, 8, true, 64},       {12, 64, 16, true, 128},     {24, 128, 32, true, 128},
    {48, 160, 64, true, 0},     {160, 258, 128, true, 0},    {600, 258, 258, true, 0},
};

}  // namespace

struct DeflateEncoder::State {
    int level = 6;
    int windowBits = 15;
    uint32_t maxDist = 0;
    uint32_t windowMask = 0;
    int hashBits = 15;
    uint32_t base = 0;  // virtual position of input byte 0 of the running call
    LevelParams params{};
    std::vector<uint32_t> head;
    std::vector<uint32_t> prev;
    std::vector<uint32_t> items;
    uint32_t litFreq[kNumLitlen] = {};
    uint32_t offFreq[kNumOffset] = {};

    // The running stream: in[0, size) is the current piece, of which the bytes before
    // start are history already compressed; in[0] has the virtual position pos0.
    const uint8_t* in = nullptr;
    size_t size = 0;
    size_t start = 0;
    size_t blockStart = 0;
    uint32_t pos0 = 0;
    uint64_t fed = 0;  // bytes of the stream given so far
    uint32_t adler = 1;
    BitWriter writer{nullptr};
    uint8_t* out = nullptr;
    uint8_t* outStart = nullptr;
    size_t capacity = 0;
    BitWriter* bits = nullptr;
    bool overflow = false;
    bool open = false;

    void ResetTables() {
        std::fill(head.begin(), head.end(), 0u);
        std::fill(prev.begin(), prev.end(), 0u);
        base = maxDist + 1;  // every stored 0 lies beyond the window
    }

    // The members the match finder reads, copied to locals first: its stores into the
    // hash tables could otherwise alias them and force reloads.
    struct Finder {
        const uint8_t* in;
        size_t size;
        uint32_t* head;
        uint32_t* prev;
        uint32_t base, windowMask, maxDist, nice;
        int hashShift;

        uint32_t Hash(const uint8_t* p) const { return (Load32(p) * 0x1E35A7BDu) >> hashShift; }

        void Insert(size_t from, size_t to) const {
            for (size_t p = from; p < to; ++p) {
                const uint32_t h = Hash(in + p);
                const uint32_t vp = base + static_cast<uint32_t>(p);
                prev[vp & windowMask] = head[h];
                head[h] = vp;
            }
        }

        // Inserts p and returns the longest match there longer than minLen (0 when none).
        uint32_t Search(size_t p, uint32_t minLen, int depth, uint32_t& bestDist) const {
            const uint32_t h = Hash(in + p);
            const uint32_t vp = base + static_cast<uint32_t>(p);
            uint32_t cand = head[h];
            prev[vp & windowMask] = cand;
            head[h] = vp;
            const uint32_t limit = static_cast<uint32_t>(std::min<size_t>(kMaxMatch, size - p));
            uint32_t best = minLen;
            if (best >= limit) return 0;
            const uint8_t* cur = in + p;
            const uint32_t cur4 = Load32(cur);
            // Matches reach back no farther than the window and the bytes in memory.
            const uint32_t reach = static_cast<uint32_t>(std::min<size_t>(maxDist, p));
            for (; depth > 0; --depth) {
                const uint32_t dist = vp - cand;
                if (dist - 1 >= reach) break;
                const uint8_t* c = cur - dist;
                if (Load32(c + best - 3) == Load32(cur + best - 3) && Load32(c) == cur4) {
                    const uint32_t len = MatchLength(c, cur, 4, limit);
                    if (len > best) {
                        best = len;
                        bestDist = dist;
                        if (len >= nice || len >= limit) break;
                    }
                }
                cand = prev[cand & windowMask];
            }
            return best > minLen ? best : 0;
        }
    };

    void Literal(uint8_t b) {
        items.push_back(b);
        litFreq[b]++;
    }
    void Match(uint32_t len, uint32_t dist) {
        items.push_back(kMatchFlag | ((len - 3) << 16) | (dist - 1));
        litFreq[257 + kSymbols.lengthSym[len]]++;
        offFreq[OffsetSymbol(dist)]++;
    }

    bool Room(uint64_t costBits) const {
        const size_t used = static_cast<size_t>(bits->Position() - outStart);
        return used + (costBits + 7) / 8 + 16 <= capacity;
    }

    void WriteStored(size_t start, size_t end, bool final) {
        do {
            const size_t n = std::min(end - start, kStoredMax);
            const bool last = start + n == end;
            bits->Put((final && last) ? 1 : 0, 3);
            bits->AlignToByte();
            uint8_t hdr[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                              static_cast<uint8_t>(~n), static_cast<uint8_t>((~n) >> 8)};
            bits->Bytes(hdr, 4);
            bits->Bytes(in + start, n);
            start += n;
        } while (start < end);
    }

    void FlushBlock(size_t end, bool final);
    void Run(bool final);
};

void DeflateEncoder::State::FlushBlock(size_t end, bool final) {
    if (overflow) return;
    litFreq[kEndOfBlock]++;
    uint8_t litLens[kNumLitlen], offLens[kNumOffset];
    BuildLengths(litFreq, kNumLitlen, kMaxCodeLen, litLens);
    BuildLengths(offFreq, kNumOffset, kMaxCodeLen, offLens);
    int hlit = kNumLitlen;
    while (hlit > 257 && litLens[hlit - 1] == 0) --hlit;
    int hdist = kNumOffset;
    while (hdist > 1 && offLens[hdist - 1] == 0) --hdist;

    // Run-length code of the codeword lengths (precode items: symbol | extra << 5).
    uint8_t all[kNumLitlen + kNumOffset];
    std::memcpy(all, litLens, static_cast<size_t>(hlit));
    std::memcpy(all + hlit, offLens, static_cast<size_t>(hdist));
    const int total = hlit + hdist;
    uint16_t pre[kNumLitlen + kNumOffset];
    int npre = 0;
    uint32_t preFreq[kNumPrecode] = {};
    for (int i = 0; i < total;) {
        const uint8_t v = all[i];
        int run = 1;
        const uint64_t eight = v * 0x0101010101010101ull;
        while (i + run + 8 <= total && Load64(all + i + run) == eight) run += 8;
        while (i + run < total && all[i + run] == v) ++run;
        i += run;
        if (v == 0) {
            while (run >= 11) {
                const int r = std::min(run, 138);
                pre[npre++] = static_cast<uint16_t>(18 | ((r - 11) << 5));
                preFreq[18]++;
                run -= r;
            }
            if (run >= 3) {
                pre[npre++] = static_cast<uint16_t>(17 | ((run - 3) << 5));
                preFreq[17]++;
                run = 0;
            }
        } else {
            pre[npre++] = v;
            preFreq[v]++;
            --run;
            while (run >= 3) {
                const int r = std::min(run, 6);
                pre[npre++] = static_cast<uint16_t>(16 | ((r - 3) << 5));
                preFreq[16]++;
                run -= r;
            }
        }
        for (; run > 0; --run) {
            pre[npre++] = v;
            preFreq[v]++;
        }
    }
    uint8_t preLens[kNumPrecode];
    BuildLengths(preFreq, kNumPrecode, kMaxPrecodeLen, preLens);
    int hclen = kNumPrecode;
    while (hclen > 4 && preLens[kPrecodeOrder[hclen - 1]] == 0) --hclen;

    // Sizes of the three block forms.
    uint64_t extraBits = 0;
    for (int s = 0; s < 29; ++s) extraBits += uint64_t{litFreq[257 + s]} * kLengthExtra[s];
    for (int s = 0; s < kNumOffset; ++s) extraBits += uint64_t{offFreq[s]} * kOffsetExtra[s];
    uint64_t dynamicBits = 3 + 5 + 5 + 4 + 3 * static_cast<uint64_t>(hclen) + extraBits;
    for (int s = 0; s < kNumPrecode; ++s) dynamicBits += uint64_t{preFreq[s]} * preLens[s];
    dynamicBits += uint64_t{preFreq[16]} * 2 + uint64_t{preFreq[17]} * 3 + uint64_t{preFreq[18]} * 7;
    uint64_t fixedBits = 3 + extraBits;
    for (int s = 0; s < kNumLitlen; ++s) {
        dynamicBits += uint64_t{litFreq[s]} * litLens[s];
        const int fixedLen = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        fixedBits += uint64_t{litFreq[s]} * static_cast<uint64_t>(fixedLen);
    }
    for (int s = 0; s < kNumOffset; ++s) {
        dynamicBits += uint64_t{offFreq[s]} * offLens[s];
        fixedBits += uint64_t{offFreq[s]} * 5;
    }
    const size_t blockBytes = end - blockStart;
    const uint64_t storedBlocks = std::max<uint64_t>(1, (blockBytes + kStoredMax - 1) / kStoredMax);
    const uint64_t storedBits = storedBlocks * (3 + 7 + 32) + 8 * uint64_t{blockBytes};

    const uint64_t best = std::min({dynamicBits, fixedBits, storedBits});
    if (!Room(best)) {
        overflow = true;
        return;
    }
    if (best == storedBits) {
        WriteStored(blockStart, end, final);
    } else {
        uint8_t fixedLit[288], fixedOff[kNumOffset];
        const uint8_t* useLit = litLens;
        const uint8_t* useOff = offLens;
        if (best == fixedBits && best != dynamicBits) {
            for (int s = 0; s < 288; ++s) fixedLit[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
            for (int s = 0; s < kNumOffset; ++s) fixedOff[s] = 5;
            useLit = fixedLit;
            useOff = fixedOff;
            bits->Put((final ? 1 : 0) | (1 << 1), 3);
        } else {
            bits->Put((final ? 1 : 0) | (2 << 1), 3);
            bits->Put(static_cast<uint64_t>(hlit - 257), 5);
            bits->Put(static_cast<uint64_t>(hdist - 1), 5);
            bits->Put(static_cast<uint64_t>(hclen - 4), 4);
            bits->Flush();
            for (int i = 0; i < hclen; ++i) {
                bits->Put(preLens[kPrecodeOrder[i]], 3);
                if ((i & 7) == 7) bits->Flush();
            }
            bits->Flush();
            uint16_t preCodes[kNumPrecode];
            BuildCodes(preLens, kNumPrecode, preCodes);
            for (int i = 0; i < npre; ++i) {
                const int sym = pre[i] & 31;
                const uint32_t extra = pre[i] >> 5;
                bits->Put(preCodes[sym], preLens[sym]);
                if (sym == 16) bits->Put(extra, 2);
                if (sym == 17) bits->Put(extra, 3);
                if (sym == 18) bits->Put(extra, 7);
                bits->Flush();
            }
        }
        uint16_t litCodes[288], offCodes[kNumOffset];
        BuildCodes(useLit, useLit == litLens ? kNumLitlen : 288, litCodes);
        BuildCodes(useOff, kNumOffset, offCodes);
        // Per length and offset symbol: codeword with its length, so a match is two puts.
        for (const uint32_t item : items) {
            if ((item & kMatchFlag) == 0) {
                bits->Put(litCodes[item], useLit[item]);
            } else {
                const uint32_t len = ((item >> 16) & 0xFF) + 3;
                const uint32_t dist = (item & 0xFFFF) + 1;
                const int ls = kSymbols.lengthSym[len];
                const int lsym = 257 + ls;
                bits->Put(litCodes[lsym] | (uint64_t{len - kLengthBase[ls]} << useLit[lsym]),
                          useLit[lsym] + kLengthExtra[ls]);
                const int os = OffsetSymbol(dist);
                bits->Put(offCodes[os] | (uint64_t{dist - kOffsetBase[os]} << useOff[os]),
                          useOff[os] + kOffsetExtra[os]);
            }
            bits->Flush();
        }
        bits->Put(litCodes[kEndOfBlock], useLit[kEndOfBlock]);
        bits->Flush();
    }
    items.clear();
    std::memset(litFreq, 0, sizeof litFreq);
    std::memset(offFreq, 0, sizeof offFreq);
    blockStart = end;
}

void DeflateEncoder::State::Run(bool final) {
    const Finder f{in, size, head.data(), prev.data(), pos0, windowMask, maxDist,
                   static_cast<uint32_t>(params.nice), 32 - hashBits};
    size_t i = start;
    const int depth = params.depth;
    const uint32_t nice = static_cast<uint32_t>(params.nice);
    const uint32_t good = static_cast<uint32_t>(params.good);
    const uint32_t skipAbove = params.skipAbove > 0 ? static_cast<uint32_t>(params.skipAbove) : UINT32_MAX;
    while (i + kMinMatch <= size) {
        if (items.size() >= kBlockItems) {
            FlushBlock(i, false);
            if (overflow) return;
        }
        uint32_t dist = 0;
        uint32_t len = f.Search(i, kMinMatch - 1, depth, dist);
        if (len == 0) {
            Literal(in[i]);
            ++i;
            continue;
        }
        size_t insertFrom = i + 1;
        if (params.lazy) {
            while (len < nice && i + 1 + kMinMatch <= size) {
                uint32_t dist2 = 0;
                const uint32_t len2 = f.Search(i + 1, len, len >= good ? depth >> 2 : depth, dist2);
                insertFrom = i + 2;
                if (len2 == 0) break;
                Literal(in[i]);
                ++i;
                len = len2;
                dist = dist2;
                insertFrom = i + 1;
            }
        }
        Match(len, dist);
        const size_t end = i + len;
        const size_t lastInsert = std::min(end, size - kMinMatch + 1);
        if (len > skipAbove && lastInsert > insertFrom + 2 * kSkipKeep) {
            f.Insert(insertFrom, insertFrom + kSkipKeep);
            f.Insert(lastInsert - kSkipKeep, lastInsert);
        } else {
            f.Insert(insertFrom, lastInsert);
        }
        i = end;
    }
    for (; i < size; ++i) {
        if (items.size() >= kBlockItems) {
            FlushBlock(i, false);
            if (overflow) return;
        }
        Literal(in[i]);
    }
    // Each piece ends its blocks: a block stored raw needs its bytes still in memory.
    FlushBlock(size, final);
}

DeflateEncoder::DeflateEncoder(int level, int windowBits) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.level = std::clamp(level, 0, 9);
    s.windowBits = std::clamp(windowBits, 9, 15);
    s.maxDist = 1u << s.windowBits;
    s.windowMask = s.maxDist - 1;
    s.hashBits = std::min(15, s.windowBits + 1);
    s.params = kLevels[s.level];
    if (s.level > 0) {
        s.head.resize(size_t{1} << s.hashBits);
        s.prev.resize(s.maxDist);
        s.items.reserve(kBlockItems);
        s.ResetTables();
    }
}

DeflateEncoder::~DeflateEncoder() = default;

size_t DeflateEncoder::Bound(size_t size) {
    // A block holds at least kBlockItems bytes unless it ends a piece, and a block stored
    // raw costs at most 6 bytes more per 65535 bytes; plus header, checksum and the slack
    // of the word-wide bit writer. Holds for pieces of at least 8 KB.
    return size + (size / 8192 + 2) * 8 + 64;
}

bool DeflateEncoder::Begin(uint8_t* out, size_t capacity) {
    State& s = *state_;
    s.open = false;
    if (capacity < 2 + 16) return false;
    const uint32_t cmf = 0x08u | (static_cast<uint32_t>(s.windowBits - 8) << 4);
    const uint32_t flevel = s.level < 2 ? 0 : s.level < 6 ? 1 : s.level == 6 ? 2 : 3;
    uint32_t flg = flevel << 6;
    flg += 31 - ((cmf << 8) | flg) % 31;
    out[0] = static_cast<uint8_t>(cmf);
    out[1] = static_cast<uint8_t>(flg);
    s.writer = BitWriter(out + 2);
    s.bits = &s.writer;
    s.outStart = out;
    s.capacity = capacity;
    s.overflow = false;
    s.fed = 0;
    s.adler = 1;
    s.open = true;
    // Positions of earlier streams must lie beyond the window of this one.
    if (s.level > 0 && s.base >= (1u << 30)) s.ResetTables();
    return true;
}

bool DeflateEncoder::Continue(const uint8_t* data, size_t history, size_t size, bool final) {
    State& s = *state_;
    if (!s.open || s.overflow || history > s.fed) return false;
    const uint8_t* piece = data + history;
    s.adler = Adler32(s.adler, piece, size);
    if (s.level == 0) {
        s.in = data;
        if (!s.Room(uint64_t{8} * (size + (size / kStoredMax + 1) * 5))) {
            s.overflow = true;
            return false;
        }
        s.WriteStored(history, history + size, final);
    } else {
        // Virtual positions are 32-bit; images stay far below this.
        if (s.fed + size + s.maxDist >= (uint64_t{1} << 30)) {
            s.overflow = true;
            return false;
        }
        s.in = data;
        s.size = history + size;
        s.start = history;
        s.blockStart = history;
        s.pos0 = s.base + static_cast<uint32_t>(s.fed - history);
        s.items.clear();
        std::memset(s.litFreq, 0, sizeof s.litFreq);
        std::memset(s.offFreq, 0, sizeof s.offFreq);
        s.Run(final);
    }
    s.fed += size;
    return !s.overflow;
}

size_t DeflateEncoder::Finish() {
    State& s = *state_;
    if (!s.open) return 0;
    s.open = false;
    s.base += static_cast<uint32_t>(s.fed) + s.maxDist + 1;
    if (s.overflow) return 0;
    s.bits->AlignToByte();
    uint8_t* p = s.bits->Position();
    if (static_cast<size_t>(p - s.outStart) + 4 > s.capacity) return 0;
    p[0] = static_cast<uint8_t>(s.adler >> 24);
    p[1] = static_cast<uint8_t>(s.adler >> 16);
    p[2] = static_cast<uint8_t>(s.adler >> 8);
    p[3] = static_cast<uint8_t>(s.adler);
    return static_cast<size_t>(p + 4 - s.outStart);
}

size_t DeflateEncoder::Compress(const uint8_t* in, size_t size, uint8_t* out, size_t capacity) {
    if (!Begin(out, capacity)) return 0;
    Continue(in, 0, size, true);
    return Finish();
}

bool DeflateEncoder::Compress(const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
    try {
        out.resize(Bound(size));
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
    const size_t n = Compress(in, size, out.data(), out.size());
    out.resize(n);
    return n > 0;
}

}  // namespace nibora

#pragma once
// Coverage maps of recent dabs. A dab's per-pixel means depend only on the tip, the
// sampling scale, the rotation steps and the sub-pixel phase of its centre, so a stroke of
// constant size and angle repeats a handful of maps; keeping them saves recomputing the
// same sums. Entries are matched on every input of the computation, so a hit gives
// exactly the map a fresh computation would.
#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "draw/dab_row_sums.h"
#include "draw/tip_blocks.h"
#include "draw/tip_runs.h"

namespace nibora {

class GreyImage;

// Per pixel of the dab box: the mean L (0..255) in the low byte, bit 8 set when at least
// one sample fell inside the tip.
struct DabShape {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> cells;  // row-major, width * height
    // Per row, the cells from rowLo to rowHi - 1 hold everything that is not 0.
    std::vector<int32_t> rowLo, rowHi;

    size_t Bytes() const {
        return cells.capacity() * sizeof(uint16_t) + (rowLo.capacity() + rowHi.capacity()) * sizeof(int32_t);
    }
};

// The samples of one axis of an axis-aligned grid: for each pixel along the axis the runs
// of equal tip index its samples hit, as (index, count).
struct DabAxisRuns {
    std::vector<int32_t> start;  // per pixel: first run; start[pixels] = end
    std::vector<int32_t> index;
    std::vector<uint16_t> count;
};

// Work buffers of the dab computation, kept from dab to dab so that a stroke does not
// allocate for every dab.
struct DabScratch {
    DabAxisRuns cols, rows;
    std::vector<int32_t> fixedIndex, sampleIndex;
    std::vector<uint32_t> acc32, diff;
    std::vector<uint16_t> sums;
    std::vector<uint8_t> touched;
    std::vector<int16_t> values;
    DabShape shape;  // the map of the current dab when it is not kept
    DabRowSumsStore rowSums;  // kept row sums of small upright dabs (draw/dab_row_sums.h)
    std::vector<uint16_t> rowSumsDiff;  // all zero between uses
    std::vector<uint32_t> sampleAt;     // upright dabs with sparse samples (draw/dab_upright.cpp)
    std::vector<uint16_t> sampleSteps;  // the same; all zero between uses
};

struct DabKey {
    uint64_t tipPrint = 0;
    int32_t h = 0, s = 0, u = 0, sn = 0, col0 = 0, row0 = 0, width = 0, height = 0;
    // The touched bit is exact for every cell (a clearing draw type writes it); otherwise
    // turned dabs may leave it off where the sum is 0.
    bool exactTouched = true;
    bool operator==(const DabKey&) const = default;
};

struct DabKeyHash {
    size_t operator()(const DabKey& k) const {
        uint64_t x = k.tipPrint ^ (k.exactTouched ? 0x5555 : 0);
        for (int32_t v : {k.h, k.s, k.u, k.sn, k.col0, k.row0, k.width, k.height})
            x = (x ^ static_cast<uint32_t>(v)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(x ^ (x >> 29));
    }
};

class DabCache {
public:
    // Everything the kept shapes take counts, their bookkeeping included.
    static constexpr size_t kMaxBytes = size_t{8} << 20;

    void SetEnabled(bool on) {
        enabled_ = on;
        scratch_.rowSums.SetKeep(on);
        if (!on) Clear();
    }
    bool Enabled() const { return enabled_; }
    // Drops the kept shapes (the tip's runs stay: they belong to the tip, not to a stroke).
    void Clear() {
        credit_ = 0;
        rest_ = 0;
        entries_.clear();
        index_.clear();
        bytes_ = 0;
        seen_.assign(seen_.size(), 0);
        scratch_.rowSums.Clear();
        GiveRowSumsRoom();
    }
    // The tip may have been replaced: its fingerprint is taken again at the next dab.
    void ForgetTip() { tip_ = nullptr; }

    // The value written for each coverage cell (mean | touched << 8), -1 for none, for the
    // given opacity and switches; remade only when they change.
    const int16_t* ValueTable(int opacity, bool antialias, bool clear) {
        const int key = opacity | (antialias ? 0x100 : 0) | (clear ? 0x200 : 0);
        if (key != valueKey_) {
            for (int c = 0; c < 512; ++c) {
                const int l = c & 0xFF;
                values_[c] = static_cast<int16_t>(l != 0 ? (antialias ? (opacity * l + 127) / 255 : opacity)
                                                         : ((clear && (c & 0x100)) ? 0 : -1));
            }
            valueKey_ = key;
        }
        return values_;
    }

    DabScratch& Scratch() { return scratch_; }

    // Whether the next dab should look for its shape and keep it. False while kept shapes
    // have seldom been coming back (each kept one is a copy and allocations, each dab a
    // lookup; under a pen whose size keeps changing few are ever used): the dabs then skip
    // the cache altogether for a while, and afterwards it is tried again.
    bool Consult() {
        if (!enabled_) return false;
        if (rest_ == 0) return true;
        --rest_;
        return false;
    }

    // Fingerprint of the tip's size and bytes (remembered while the tip stays the same).
    uint64_t TipPrint(const GreyImage& tip);
    const DabShape* Find(const DabKey& key);
    // True when the key was asked for and missed not long ago as well: a shape seen twice
    // is likely to come again and is worth keeping, one seen once (a dab of a size a pen
    // passed through) is not.
    bool SeenBefore(const DabKey& key);
    // Stores a copy of shape under key; returns the stored shape, or null when it is not
    // kept (too large, or the cache is off).
    const DabShape* Insert(const DabKey& key, const DabShape& shape);

    // The tip's rows as runs (draw/tip_runs.h), made when the tip changes; null for a tip
    // larger than kTipRunsMaxSide.
    const TipRuns* Runs(const GreyImage& tip);

    // The tip's uniform squares (draw/tip_blocks.h), made when the tip changes; null for a
    // tip larger than kTipBlocksMaxSide.
    const TipBlocks* Blocks(const GreyImage& tip);

    // Memory held now by the kept shapes, the kept row sums and the tip's runs and squares.
    size_t Bytes() const { return bytes_ + tipRuns_.Bytes() + tipBlocks_.Bytes() + scratch_.rowSums.Bytes(); }

private:
    struct Entry {
        DabKey key;
        DabShape shape;
    };
    static size_t EntryBytes(const DabShape& s) { return s.Bytes() + sizeof(Entry) + 64; }
    // Drops the least recently used shapes until size more bytes fit the budget.
    void MakeRoom(size_t size);
    // Kept shapes leave the row sums their whole share once they are in use.
    size_t RowSumsReserve() const {
        const size_t held = scratch_.rowSums.Bytes();
        return scratch_.rowSums.Used() && held < DabRowSumsStore::kMaxBytes ? DabRowSumsStore::kMaxBytes : held;
    }
    size_t TipBytes() const { return tipRuns_.Bytes() + tipBlocks_.Bytes(); }
    // Tells the row sums how much the budget leaves them besides the shapes and the tip's
    // runs and squares (dropping them if they hold more).
    void GiveRowSumsRoom() {
        const size_t other = bytes_ + TipBytes();
        const size_t room = other < kMaxBytes ? kMaxBytes - other : 0;
        if (scratch_.rowSums.Bytes() > room) scratch_.rowSums.Release();
        scratch_.rowSums.SetRoom(room);
    }

    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<DabKey, std::list<Entry>::iterator, DabKeyHash> index_;
    size_t bytes_ = 0;
    bool enabled_ = true;
    std::vector<uint64_t> seen_;  // hashes of keys that missed, one slot per hash value
    const GreyImage* tip_ = nullptr;
    const uint8_t* tipData_ = nullptr;
    int tipW_ = 0, tipH_ = 0;
    uint64_t tipPrint_ = 0;
    TipRuns tipRuns_;
    uint64_t tipRunsPrint_ = 0;
    bool tipRunsKnown_ = false;  // tipRuns_ belong to the tip of print tipRunsPrint_
    bool tipRunsValid_ = false;  // and that tip has them
    TipBlocks tipBlocks_;
    uint64_t tipBlocksPrint_ = 0;
    bool tipBlocksKnown_ = false;  // tipBlocks_ belong to the tip of print tipBlocksPrint_
    bool tipBlocksValid_ = false;  // and that tip has them
    // Kept shapes used (each counting four) minus shapes kept, and the dabs left to skip
    // the cache.
    static constexpr int kCreditFloor = -64, kRestDabs = 1024;
    int credit_ = 0;
    int rest_ = 0;
    int valueKey_ = -1;
    int16_t values_[512] = {};
    DabScratch scratch_;
};

}  // namespace nibora

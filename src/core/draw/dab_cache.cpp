/*
 * Keeps finished dab maps in a list ordered by last use, with a hash index of iterators into it.
 * Shapes, the tip's runs and squares, and the row sums share one byte budget, and only shapes are
 * dropped one by one to meet it. A returned shape pointer lasts until its entry is dropped, which
 * a later Insert, Runs or Blocks may do.
 */
#include "draw/dab_cache.h"

#include <algorithm>
#include <cstring>

#include "image/grey_image.h"

namespace nibora {

uint64_t DabCache::TipPrint(const GreyImage& tip) {
    // Only address and size are compared here, so after pixels change in place ForgetTip must be
    // called or the old print is returned.
    if (&tip == tip_ && tip.Data() == tipData_ && tip.Width() == tipW_ && tip.Height() == tipH_)
        return tipPrint_;
    const size_t n = static_cast<size_t>(tip.Width()) * tip.Height();
    const uint8_t* d = tip.Data();
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (uint64_t(tip.Width()) << 32) ^ uint64_t(tip.Height());
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, d + i, 8);
        h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    for (; i < n; ++i) h = (h ^ d[i]) * 0x94D049BB133111EBull;
    tip_ = &tip;
    tipData_ = d;
    tipW_ = tip.Width();
    tipH_ = tip.Height();
    tipPrint_ = h;
    return h;
}

const DabShape* DabCache::Find(const DabKey& key) {
    if (!enabled_) return nullptr;
    const auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    auto it = found->second;
    // Splicing relinks the node without invalidating iterators, so index_ needs no update.
    if (it != entries_.begin()) entries_.splice(entries_.begin(), entries_, it);
    credit_ = std::min(credit_ + 4, -kCreditFloor);
    return &it->shape;
}

bool DabCache::SeenBefore(const DabKey& key) {
    constexpr size_t kSlots = 4096;
    if (seen_.size() != kSlots) seen_.assign(kSlots, 0);
    const uint64_t h = static_cast<uint64_t>(DabKeyHash()(key)) | 1;  // 0 marks an empty slot
    // Bit 0 is always set, so the slot comes from the bits above it. A colliding key simply
    // overwrites the older one.
    uint64_t& slot = seen_[(h >> 1) & (kSlots - 1)];
    if (slot == h) return true;
    slot = h;
    return false;
}

const DabShape* DabCache::Insert(const DabKey& key, const DabShape& shape) {
    if (!enabled_) return nullptr;
    // From 0, the 65th insert without a hit reaches -65 and starts the rest; from the cap of 64 it
    // takes 129.
    if (--credit_ < kCreditFloor) {
        credit_ = 0;
        rest_ = kRestDabs;
    }
    DabShape copy = shape;  // capacities equal to the sizes
    const size_t size = EntryBytes(copy);
    // Refused before MakeRoom, so one huge shape cannot empty the cache.
    if (size > kMaxBytes / 2) return nullptr;
    MakeRoom(size);
    if (bytes_ + TipBytes() + RowSumsReserve() + size > kMaxBytes) return nullptr;
    entries_.push_front(Entry{key, std::move(copy)});
    index_[key] = entries_.begin();
    bytes_ += size;
    GiveRowSumsRoom();
    return &entries_.front().shape;
}

void DabCache::MakeRoom(size_t size) {
    while (!entries_.empty() && bytes_ + TipBytes() + RowSumsReserve() + size > kMaxBytes) {
        bytes_ -= EntryBytes(entries_.back().shape);
        // The index entry goes first, because its key is read from the list node.
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
    GiveRowSumsRoom();
}

const TipRuns* DabCache::Runs(const GreyImage& tip) {
    const uint64_t print = TipPrint(tip);
    // A tip that was refused is remembered too, so it is not tried again at every dab.
    if (tipRunsKnown_ && print == tipRunsPrint_) return tipRunsValid_ ? &tipRuns_ : nullptr;
    tipRuns_ = TipRuns{};
    tipRunsKnown_ = true;
    tipRunsPrint_ = print;
    // At most a quarter of the budget (5 bytes a run, and 4 for each of at most two changes).
    tipRunsValid_ = !tip.Empty() && tip.Width() == tip.Height() && tip.Width() <= kTipRunsMaxSide &&
                    BuildTipRuns(tip, kMaxBytes / 4 / 13, tipRuns_);
    if (!tipRunsValid_) {
        tipRuns_ = TipRuns{};
        GiveRowSumsRoom();
        return nullptr;
    }
    tipRuns_.print = print;
    // The new runs already count in TipBytes, so shapes are dropped until the total fits again.
    MakeRoom(0);
    return &tipRuns_;
}

const TipBlocks* DabCache::Blocks(const GreyImage& tip) {
    const uint64_t print = TipPrint(tip);
    if (tipBlocksKnown_ && print == tipBlocksPrint_) return tipBlocksValid_ ? &tipBlocks_ : nullptr;
    tipBlocks_ = TipBlocks{};
    tipBlocksKnown_ = true;
    tipBlocksPrint_ = print;
    // At most a quarter of the budget: 2 x 1024^2 bytes.
    tipBlocksValid_ = !tip.Empty() && tip.Width() == tip.Height() && tip.Width() <= kTipBlocksMaxSide;
    if (!tipBlocksValid_) return nullptr;
    BuildTipBlocks(tip, tipBlocks_);
    MakeRoom(0);
    return &tipBlocks_;
}

}  // namespace nibora

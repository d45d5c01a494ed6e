#pragma once
// Small upright dabs from kept row sums. With 16 x 16 samples per pixel and no turn, the
// sample rows of a pixel row depend only on the tip, the step and the vertical phase of
// the centre, not on the horizontal one: the sums down each tip column over a pixel row's
// sample rows (at most 16 x 255) serve every dab of that size and vertical phase, and a
// pen passing through sizes brings each of them back many times. A dab that finds them
// adds 16 kept values per pixel column and pixel row instead of reading 256 samples.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nibora {

struct DabGeometry;
struct DabScratch;
struct TipRuns;

struct DabRowSumsKey {
    uint64_t tipPrint = 0;
    int32_t h = 0, s = 0, u = 0, row0 = 0, height = 0;
    bool operator==(const DabRowSumsKey&) const = default;
};

// The sums of one key: for each tip column c (and c = h, all zero, for samples off the
// tip) `lanes` values, lane py the sum over pixel row py's sample rows.
struct DabRowSums {
    DabRowSumsKey key;
    bool valid = false;
    uint32_t rowsHit = 0;  // bit py: a sample row of pixel row py lies inside the tip
    uint32_t lastUse = 0;
    std::vector<uint16_t> sums;
};

// Kept row sums, two per set of a small table indexed by the key's hash, within a byte
// budget that the dab cache coordinates with its kept shapes.
class DabRowSumsStore {
public:
    static constexpr size_t kMaxBytes = size_t{3} << 20;

    // Memory held by the kept sums and their table.
    size_t Bytes() const { return bytes_; }
    // Whether sums were kept since the last Clear (the dab cache then leaves room for them).
    bool Used() const { return used_; }
    void SetKeep(bool on) {
        keep_ = on;
        if (!on) Release();
    }
    // The most bytes the store may hold now besides what the dab cache keeps.
    void SetRoom(size_t room) { room_ = room; }
    // Forgets every kept sum (their buffers stay for reuse and stay counted).
    void Clear();
    // Frees everything.
    void Release();

    // The slot for key: valid when its sums are kept, otherwise sized for `values` sums
    // and to be filled by the caller (kept when keep is on and the budget allows, or a
    // work slot reused by the next dab).
    DabRowSums& Slot(const DabRowSumsKey& key, size_t values, bool keep);

private:
    static constexpr int kSets = 512, kWays = 4;
    std::vector<DabRowSums> slots_;
    DabRowSums work_;
    size_t bytes_ = 0;
    size_t room_ = kMaxBytes;
    uint32_t clock_ = 0;
    bool keep_ = true, used_ = false;
};

// Cells of an upright dab (sn == 0) with 16 x 16 samples per pixel, and each row's span of
// cells that are not 0 (from rowLo[py] to rowHi[py] - 1, as in DabShape), when its samples
// are sparse enough for the row sums to pay; false (nothing written) otherwise.
bool ShapeFromRowSums(const uint8_t* tip, const TipRuns* tipRuns, const DabGeometry& g, DabScratch& scratch,
                      uint16_t* cells, int32_t* rowLo, int32_t* rowHi);

}  // namespace nibora

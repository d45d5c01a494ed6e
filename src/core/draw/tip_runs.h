#pragma once
// A brush tip's rows as runs of equal non-zero value. An upright dab reads one tip row per
// sample row at evenly spaced columns; the samples that fall in one run all read its
// value, so a whole stretch of them is added at once instead of sample by sample, with
// exactly the same sums.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nibora {

class GreyImage;

struct TipRuns {
    int side = 0;
    uint64_t print = 0;  // fingerprint of the tip they were made from (set by their keeper)
    // Row y's runs are rowRuns[y] .. rowRuns[y + 1] - 1; run k covers columns
    // runFirst[k] .. runEnd[k] - 1, all holding runValue[k].
    std::vector<int32_t> rowRuns;
    std::vector<uint16_t> runFirst, runEnd;
    std::vector<uint8_t> runValue;
    // The same rows as the columns where the value changes: row y's changes are
    // rowSteps[y] .. rowSteps[y + 1] - 1, change k adding the signed 16-bit value in the
    // high half of steps[k] at the column in its low half (runs side by side share one
    // change; one load gives both). Each row's changes fill whole groups of kStepGroup,
    // the last one made up with changes of 0 at columns side + 1 .. side + kStepGroup (the
    // j-th of a group at side + 1 + j), so that a walk over them takes a fixed number of
    // steps for most rows, and its fillers go to distinct places.
    static constexpr int kStepGroup = 8;
    std::vector<int32_t> rowSteps;
    std::vector<uint32_t> steps;

    size_t Bytes() const {
        return (rowRuns.capacity() + rowSteps.capacity() + steps.capacity()) * sizeof(int32_t) +
               (runFirst.capacity() + runEnd.capacity()) * sizeof(uint16_t) + runValue.capacity();
    }
};

// Tips up to this side get runs (columns fit 16 bits).
constexpr int kTipRunsMaxSide = 4096;

// Fills runs for a square tip of side 1 .. kTipRunsMaxSide; false (runs left empty) when
// the tip has more than maxRuns of them.
bool BuildTipRuns(const GreyImage& tip, size_t maxRuns, TipRuns& runs);

}  // namespace nibora

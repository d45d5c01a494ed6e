/*
 * Turns a brush tip into two forms of the same rows: runs of equal non-zero value, and the signed
 * value changes along each row. A first pass only counts runs, so a tip with too many is refused
 * before anything is stored. The second pass fills the run arrays, and the last derives the
 * changes from those runs without reading the tip again.
 */
#include "draw/tip_runs.h"

#include "image/grey_image.h"

namespace nibora {

bool BuildTipRuns(const GreyImage& tip, size_t maxRuns, TipRuns& runs) {
    const int side = tip.Width();
    runs = TipRuns{};
    size_t count = 0;
    for (int y = 0; y < side; ++y) {
        const uint8_t* row = tip.Row(y);
        // A run starts at a non-zero sample that differs from its left neighbour: 0 5 5 7 0 counts
        // two.
        for (int x = 0; x < side; ++x) count += row[x] != 0 && (x == 0 || row[x - 1] != row[x]);
    }
    if (count > maxRuns) return false;
    runs.side = side;
    runs.rowRuns.assign(static_cast<size_t>(side) + 1, 0);
    runs.runFirst.reserve(count);
    runs.runEnd.reserve(count);
    runs.runValue.reserve(count);
    for (int y = 0; y < side; ++y) {
        runs.rowRuns[y] = static_cast<int32_t>(runs.runValue.size());
        const uint8_t* row = tip.Row(y);
        for (int x = 0; x < side;) {
            int e = x + 1;
            while (e < side && row[e] == row[x]) ++e;
            if (row[x] != 0) {
                runs.runFirst.push_back(static_cast<uint16_t>(x));
                runs.runEnd.push_back(static_cast<uint16_t>(e));
                runs.runValue.push_back(row[x]);
            }
            x = e;
        }
    }
    runs.rowRuns[side] = static_cast<int32_t>(runs.runValue.size());
    runs.rowSteps.assign(static_cast<size_t>(side) + 1, 0);
    auto step = [&](int column, int delta) {
        // The shift keeps the low 16 bits of delta, so -5 is stored as 0xFFFB.
        runs.steps.push_back(static_cast<uint32_t>(column) | static_cast<uint32_t>(delta) << 16);
    };
    for (int y = 0; y < side; ++y) {
        runs.rowSteps[y] = static_cast<int32_t>(runs.steps.size());
        int prevEnd = -1, prevValue = 0;
        for (int32_t q = runs.rowRuns[y]; q < runs.rowRuns[y + 1]; ++q) {
            // A gap returns the level to 0 first; touching runs share one change. Value 5 over
            // columns 1..2 and 7 at column 3 give +5 at 1, +2 at 3, -7 at 4.
            if (runs.runFirst[q] != prevEnd && prevEnd >= 0) {
                step(prevEnd, -prevValue);
                prevValue = 0;
            }
            step(runs.runFirst[q], runs.runValue[q] - prevValue);
            prevEnd = runs.runEnd[q];
            prevValue = runs.runValue[q];
        }
        if (prevEnd >= 0) step(prevEnd, -prevValue);
        // Whole groups: the j-th filler of a group changes nothing at column side + 1 + j.
        for (int j = static_cast<int>(runs.steps.size() - runs.rowSteps[y]) % TipRuns::kStepGroup; j != 0 && j < TipRuns::kStepGroup; ++j)
            step(side + 1 + j, 0);
    }
    runs.rowSteps[side] = static_cast<int32_t>(runs.steps.size());
    return true;
}

}  // namespace nibora

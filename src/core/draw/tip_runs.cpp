#include "draw/tip_runs.h"

#include "image/grey_image.h"

namespace nibora {

bool BuildTipRuns(const GreyImage& tip, size_t maxRuns, TipRuns& runs) {
    const int side = tip.Width();
    runs = TipRuns{};
    size_t count = 0;
    for (int y = 0; y < side; ++y) {
        const uint8_t* row = tip.Row(y);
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
    return true;
}

}  // namespace nibora

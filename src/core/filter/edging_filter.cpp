/*
 * Grows an outline from the reference layer on a scratch image and sends each grown pixel to the
 * preview's copy or the drawing context as well. The scratch image alone decides what the next
 * round spreads, so the target's blending can't influence the shape. After the last round the
 * optional cut-out removes the reference content: by subtraction in the preview, by an erase pass
 * in the document.
 */
#include "filter/edging_filter.h"

#include <algorithm>
#include <vector>

#include "image/layer_list.h"
#include "image/rgb_image.h"
#include "image/tile_image.h"

namespace nibora {
namespace {

constexpr int kNeighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// The outline rounds: every set pixel of the rectangle in a snapshot of work gives its
// value to its four neighbours, in work (union store) and through write.
template <typename Write>
bool GrowRounds(FilterRun& run, TileImage& work, int rounds, Write&& write) {
    const Box& r = run.rect;
    std::vector<uint8_t> row(static_cast<size_t>(r.Width()));
    for (int round = 0; round < rounds; ++round) {
        TileImage snapshot;
        // Each round reads a frozen copy. Reading work itself would let a pixel written into row y
        // + 1 be found when that row is scanned next, and spread down to the bottom of the
        // rectangle in a single round.
        if (!snapshot.CopyFrom(work)) return false;
        // Progress starts again at 0 for each round.
        run.SetRange(r.Height());
        for (int y = r.y1; y <= r.y2; ++y) {
            ReadRow(snapshot, r.x1, y, r.Width(), row.data());
            for (int x = r.x1; x <= r.x2; ++x) {
                const int e = row[static_cast<size_t>(x - r.x1)];
                if (e == 0) continue;
                for (const auto& d : kNeighbours) {
                    // A neighbour may lie one pixel outside the rectangle. It is written but
                    // spreads no further, since the scan covers only r.
                    write(x + d[0], y + d[1], e);
                    work.CombinePixelGrow(x + d[0], y + d[1], e, run.canvasWidth, run.canvasHeight);
                }
            }
            run.Step();
        }
    }
    return true;
}

}  // namespace

bool EdgingFilter(const FilterValues& v, FilterRun& run) {
    const Box r = run.rect;
    const Layer* reference = run.layers ? run.layers->LayerAt(v.list[0]) : nullptr;
    // An empty rectangle or a missing reference layer counts as success with nothing drawn.
    if (r.Empty() || !reference) return true;
    const int rounds = std::clamp(v.slider[0], 1, 24);
    const bool cutOut = v.check[0] != 0;
    // The reference as it was before the filter: the source copy when it is the current layer.
    const TileImage& original =
        v.list[0] == run.currentIndex && run.source ? *run.source : reference->image;
    TileImage work;
    if (!work.CopyFrom(reference->image)) return false;
    try {
        if (run.preview) {
            // The preview grows the outline on a copy of the current layer's values.
            TileImage shown;
            if (!run.source || !shown.CopyFrom(*run.source)) return false;
            if (!GrowRounds(run, work, rounds, [&](int x, int y, int e) {
                    shown.CombinePixelGrow(x, y, e, run.canvasWidth, run.canvasHeight);
                }))
                return false;
            std::vector<int16_t> out(static_cast<size_t>(r.Width()));
            for (int y = r.y1; y <= r.y2; ++y) {
                for (int x = r.x1; x <= r.x2; ++x) {
                    int value = shown.GetPixel(x, y);
                    // A shown value of 200 over an original of 60 leaves 140. The floor at 0
                    // matters because FilterOutputRow skips negative values in the preview, which
                    // would leave the pixel as it was.
                    if (cutOut) value = std::max(value - original.GetPixel(x, y), 0);
                    out[static_cast<size_t>(x - r.x1)] = static_cast<int16_t>(value);
                }
                FilterOutputRow(run, r.x1, y, out.data(), r.Width());
            }
            return true;
        }
        if (!run.dc) return true;
        // The draw type has to be set before each group of writes: Overlay while the outline
        // grows, Erase for the cut-out. The context keeps the last one set when the filter
        // returns.
        run.dc->drawType = DrawType::Overlay;
        if (!GrowRounds(run, work, rounds, [&](int x, int y, int e) { FilterOutput(run, x, y, e); })) return false;
        if (cutOut) {
            run.dc->drawType = DrawType::Erase;
            for (int y = r.y1; y <= r.y2; ++y)
                for (int x = r.x1; x <= r.x2; ++x) {
                    const int d = original.GetPixel(x, y);
                    if (d != 0) FilterOutput(run, x, y, d);
                }
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace nibora

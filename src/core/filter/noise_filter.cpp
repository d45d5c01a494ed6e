/*
 * Scatters square dots over a grid of blocks that starts at the rectangle's top-left corner. For
 * the preview the source is drawn first and the dots are blended into it here; on the layer only
 * the dots are written, and the Overlay draw type set beforehand does the blending. One row of
 * blocks is drawn by lot at a time, then repeated over its n pixel rows.
 */
#include "filter/noise_filter.h"

#include <algorithm>
#include <vector>

#include "draw/random.h"
#include "image/tile_image.h"

namespace nibora {

bool NoiseFilter(const FilterValues& v, FilterRun& run) {
    const Box r = run.rect;
    if (r.Empty() || !run.random) return true;
    // One block in period gets a dot on average, so a higher slider value means fewer dots: 1
    // gives one in 2, 32 gives one in 64.
    const uint32_t period = 2u * static_cast<uint32_t>(std::clamp(v.slider[0], 1, 32));
    const int n = std::clamp(v.slider[1], 1, 20);
    const bool shaded = v.check[0] != 0;
    const int cols = (r.Width() + n - 1) / n;
    const int rows = (r.Height() + n - 1) / n;
    std::vector<int16_t> out;
    std::vector<uint8_t> src;
    try {
        out.resize(static_cast<size_t>(cols) * n);
        src.resize(static_cast<size_t>(cols) * n);
    } catch (const std::exception&) {
        return false;
    }
    if (run.dc) run.dc->drawType = DrawType::Overlay;
    // The preview shows the source where no dot falls.
    if (run.preview && run.source) {
        for (int y = r.y1; y <= r.y2; ++y) {
            ReadRow(*run.source, r.x1, y, r.Width(), src.data());
            for (int i = 0; i < r.Width(); ++i) out[static_cast<size_t>(i)] = src[static_cast<size_t>(i)];
            FilterOutputRow(run, r.x1, y, out.data(), r.Width());
        }
    }
    run.SetRange(rows);
    std::vector<int> dots(static_cast<size_t>(cols));
    for (int by = 0; by < rows; ++by) {
        bool any = false;
        for (int bx = 0; bx < cols; ++bx) {
            int& d = dots[static_cast<size_t>(bx)];
            d = -1;
            // The shade takes a second draw only when a dot falls, so the random sequence depends
            // on the outcome.
            if (run.random->Rand32() % period != 0) continue;
            d = shaded ? static_cast<int>(run.random->Rand32() & 255u) : 255;
            any = true;
        }
        if (any) {
            for (int k = 0; k < n; ++k) {
                const int y = r.y1 + by * n + k;
                if (run.preview && run.source) ReadRow(*run.source, r.x1, y, cols * n, src.data());
                for (int i = 0; i < cols * n; ++i) {
                    const int d = dots[static_cast<size_t>(i / n)];
                    int value = d;
                    if (d >= 0 && run.preview) {
                        const int s = src[static_cast<size_t>(i)];
                        // Screens the dot over the source: s = 100 and d = 100 give 200 - 39 =
                        // 161, and d = 255 always gives 255. A d of -1 stays negative and skips
                        // the pixel.
                        value = s + d - d * s / 255;
                    }
                    out[static_cast<size_t>(i)] = static_cast<int16_t>(value);
                }
                FilterOutputRow(run, r.x1, y, out.data(), cols * n);
            }
        }
        run.Step();
    }
    return true;
}

}  // namespace nibora

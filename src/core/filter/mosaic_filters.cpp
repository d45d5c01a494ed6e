/*
 * Replaces the image by cells of one value each. The two mosaics share a grid that starts at the
 * rectangle's top-left corner: cell means are computed from the source, then spread back over the
 * pixels. Plain mosaic writes each row of cells as soon as its means are known, while the mesh
 * variant first averages neighbouring cells in pairs. Crystal puts one random seed in each grid
 * cell and gives a pixel the value of its nearest seed. Running out of memory returns false; an
 * empty rectangle or a missing source counts as success.
 */
#include "filter/mosaic_filters.h"

#include <algorithm>
#include <cstdint>

#include "draw/random.h"
#include "image/tile_image.h"

namespace nibora {
namespace {

// The means (n^2 / 2 + sum) / n^2 of every n x n cell from the rectangle's top-left, the
// cells read whole even where they overhang the rectangle; cells row by row. onRow is
// called after each row of cells.
template <typename OnRow>
bool CellMeans(FilterRun& run, int n, bool clip, std::vector<int>& means, int& cols, int& rows, OnRow&& onRow) {
    const Box r = run.rect;
    // Rounds up, so a partial cell at the edge counts: width 25 with n = 10 gives 3 columns.
    cols = (r.Width() + n - 1) / n;
    rows = (r.Height() + n - 1) / n;
    std::vector<uint8_t> line;
    std::vector<int> sums;
    try {
        means.assign(static_cast<size_t>(cols) * rows, 0);
        // Covers whole cells, so it can be up to n - 1 pixels longer than the rectangle is wide.
        line.resize(static_cast<size_t>(cols) * n);
        sums.resize(static_cast<size_t>(cols));
    } catch (const std::exception&) {
        return false;
    }
    const int area = n * n;
    for (int cy = 0; cy < rows; ++cy) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int k = 0; k < n; ++k) {
            ReadRowClipped(*run.source, r.x1, r.y1 + cy * n + k, cols * n, clip, run.canvasWidth, run.canvasHeight,
                           line.data());
            for (int cx = 0; cx < cols; ++cx)
                for (int j = 0; j < n; ++j) sums[static_cast<size_t>(cx)] += line[static_cast<size_t>(cx) * n + j];
        }
        // Adding half the area rounds to nearest: for n = 2 a sum of 5 gives 7 / 4 = 1 and a sum
        // of 6 gives 8 / 4 = 2.
        for (int cx = 0; cx < cols; ++cx)
            means[static_cast<size_t>(cy) * cols + cx] = (area / 2 + sums[static_cast<size_t>(cx)]) / area;
        onRow(cy);
    }
    return true;
}

// Writes cell row cy's values over its pixels inside the rectangle.
void WriteCellRow(FilterRun& run, int n, const int* values, int cy, std::vector<int16_t>& out) {
    const Box& r = run.rect;
    const int w = r.Width();
    for (int i = 0; i < w; ++i) out[static_cast<size_t>(i)] = static_cast<int16_t>(values[i / n]);
    // The last row of cells stops at r.y2, although its mean also took in the rows below.
    for (int y = r.y1 + cy * n; y <= std::min(r.y2, r.y1 + cy * n + n - 1); ++y) FilterOutputRow(run, r.x1, y, out.data(), w);
}

// First pair position by row, or by column plus one, modulo 4. Horizontal pairs take the cells
// where (column - row) mod 4 is 0 or 1, vertical pairs those where it is 2 or 3. No cell is in two
// pairs, so the two passes of PairMeshCells don't affect each other. The -1 stands for a pair cut
// off by the edge; the next one starts at 3.
constexpr int kMeshStart[4] = {0, 1, 2, -1};

}  // namespace

bool MosaicFilter(const FilterValues& v, FilterRun& run) {
    const bool clip = v.check[0] != 0;
    // Stored back in run because CellMeans and WriteCellRow take the grid's origin and size from
    // run.rect.
    run.rect = ClipToCanvas(run.rect, clip, run.canvasWidth, run.canvasHeight);
    if (run.rect.Empty() || !run.source) return true;
    const int n = std::clamp(v.slider[0], 2, 100);
    run.SetRange((run.rect.Height() + n - 1) / n);
    std::vector<int> means;
    std::vector<int16_t> out;
    try {
        out.resize(static_cast<size_t>(run.rect.Width()));
    } catch (const std::exception&) {
        return false;
    }
    int cols = 0, rows = 0;
    // The callback captures means and cols by reference; CellMeans has sized and filled them for
    // row cy by the time it calls.
    return CellMeans(run, n, clip, means, cols, rows, [&](int cy) {
        WriteCellRow(run, n, means.data() + static_cast<size_t>(cy) * cols, cy, out);
        run.Step();
    });
}

void PairMeshCells(std::vector<int>& m, int rows, int cols) {
    for (int i = 0; i < rows; ++i)
        for (int o = kMeshStart[i % 4]; o < cols - 1; o += 4) {
            if (o < 0) continue;
            int* row = m.data() + static_cast<size_t>(i) * cols;
            // The shift rounds down: 10 and 21 both become 15. A cell whose partner would lie
            // outside the grid keeps its own mean.
            row[o] = row[o + 1] = (row[o] + row[o + 1]) >> 1;
        }
    for (int j = 0; j < cols; ++j)
        for (int o = kMeshStart[(j + 1) % 4]; o < rows - 1; o += 4) {
            if (o < 0) continue;
            int& a = m[static_cast<size_t>(o) * cols + j];
            int& b = m[static_cast<size_t>(o + 1) * cols + j];
            a = b = (a + b) >> 1;
        }
}

bool MeshMosaicFilter(const FilterValues& v, FilterRun& run) {
    const bool clip = v.check[0] != 0;
    run.rect = ClipToCanvas(run.rect, clip, run.canvasWidth, run.canvasHeight);
    if (run.rect.Empty() || !run.source) return true;
    const int n = std::clamp(v.slider[0], 2, 100);
    std::vector<int> means;
    std::vector<int16_t> out;
    try {
        out.resize(static_cast<size_t>(run.rect.Width()));
    } catch (const std::exception&) {
        return false;
    }
    int cols = 0, rows = 0;
    // Vertical pairs join cells of different rows, so all the means must be ready before the first
    // row is written; hence the callback that does nothing.
    if (!CellMeans(run, n, clip, means, cols, rows, [](int) {})) return false;
    PairMeshCells(means, rows, cols);
    run.SetRange(rows);
    for (int cy = 0; cy < rows; ++cy) {
        WriteCellRow(run, n, means.data() + static_cast<size_t>(cy) * cols, cy, out);
        run.Step();
    }
    return true;
}

bool CrystalFilter(const FilterValues& v, FilterRun& run) {
    const bool useMean = v.check[0] != 0;
    const bool clip = v.check[1] != 0;
    run.rect = ClipToCanvas(run.rect, clip, run.canvasWidth, run.canvasHeight);
    const Box r = run.rect;
    if (r.Empty() || !run.source || !run.random) return true;
    const int n = std::clamp(v.slider[0], 5, 200);
    const int cols = (r.Width() + n - 1) / n;
    const int rows = (r.Height() + n - 1) / n;
    const size_t cells = static_cast<size_t>(cols) * rows;
    std::vector<int> seedX, seedY, value;
    std::vector<int64_t> sum, count;
    std::vector<int16_t> out;
    try {
        seedX.resize(cells);
        seedY.resize(cells);
        value.resize(cells);
        if (useMean) {
            sum.assign(cells, 0);
            count.assign(cells, 0);
        }
        out.resize(static_cast<size_t>(r.Width()));
    } catch (const std::exception&) {
        return false;
    }
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col) {
            // Two draws per cell, in this order, x first and then y; changing the order or number
            // changes the picture for a given random sequence.
            const uint32_t first = run.random->Rand32();
            const uint32_t second = run.random->Rand32();
            const size_t c = static_cast<size_t>(row) * cols + col;
            // The clamp keeps seeds of overhanging cells inside the rectangle. For x from 0 to 24
            // and n = 10, the third column with offset 8 gives 28, cut to 24. That is still in the
            // seed's own cell, so no two seeds coincide.
            seedX[c] = static_cast<int>(std::min<int64_t>(r.x2, r.x1 + int64_t{col} * n + first % n));
            seedY[c] = static_cast<int>(std::min<int64_t>(r.y2, r.y1 + int64_t{row} * n + second % n));
        }
    // The nearest seed among the 3 x 3 cells around the pixel's own, first found wins ties.
    auto nearest = [&](int x, int y) {
        const int cx = (x - r.x1) / n, cy = (y - r.y1) / n;
        size_t best = 0;
        int64_t bestD = -1;
        for (int j = cy - 1; j <= cy + 1; ++j) {
            if (j < 0 || j >= rows) continue;
            for (int i = cx - 1; i <= cx + 1; ++i) {
                if (i < 0 || i >= cols) continue;
                const size_t c = static_cast<size_t>(j) * cols + i;
                const int64_t dx = seedX[c] - x, dy = seedY[c] - y;
                const int64_t d = dx * dx + dy * dy;
                if (bestD < 0 || d < bestD) {
                    bestD = d;
                    best = c;
                }
            }
        }
        return best;
    };
    // A first sweep assigns each pixel to its seed and sums the source there; the mean is cut, not
    // rounded. Without it a cell takes the one source pixel under its seed. Either way the values
    // are complete before the output loop looks them up.
    if (useMean) {
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x) {
                const size_t c = nearest(x, y);
                sum[c] += run.source->GetPixel(x, y);
                ++count[c];
            }
        for (size_t c = 0; c < cells; ++c) value[c] = count[c] ? static_cast<int>(sum[c] / count[c]) : 0;
    } else {
        for (size_t c = 0; c < cells; ++c) value[c] = run.source->GetPixel(seedX[c], seedY[c]);
    }
    run.SetRange(r.Height());
    for (int y = r.y1; y <= r.y2; ++y) {
        for (int x = r.x1; x <= r.x2; ++x) out[static_cast<size_t>(x - r.x1)] = static_cast<int16_t>(value[nearest(x, y)]);
        FilterOutputRow(run, r.x1, y, out.data(), r.Width());
        run.Step();
    }
    return true;
}

}  // namespace nibora

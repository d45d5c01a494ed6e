// Mosaic, mesh mosaic and crystal: cell means, the mesh pairing, and the Voronoi cells.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "filter/mosaic_filters.h"
#include "filter_fixture.h"

namespace nibora {
namespace {

// Mean of the n x n block at (x0, y0) read as the filter reads it.
int BlockMean(const FilterBed& bed, int x0, int y0, int n, bool clip) {
    int sum = 0;
    for (int y = y0; y < y0 + n; ++y)
        for (int x = x0; x < x0 + n; ++x) sum += SampleClipped(bed.source, x, y, clip, bed.width, bed.height);
    return (n * n / 2 + sum) / (n * n);
}

TEST(MosaicFilters, CellsStartAtTheRectangleAndReadWholeBlocks) {
    for (bool clip : {true, false}) {
        FilterBed bed(40, 30, 13, -7);
        bed.Fill([](int x, int y) { return Speckle(x, y); });
        FilterValues v;
        v.slider[0] = 4;
        v.check[0] = clip;
        const Box rect{3, 5, 12, 20};  // 10 wide: cells of 4, 4 and 2 columns
        ASSERT_TRUE(bed.Run(MosaicFilter, v, rect));
        for (int y = rect.y1 - 1; y <= rect.y2 + 1; ++y)
            for (int x = rect.x1 - 1; x <= rect.x2 + 1; ++x) {
                const bool inside = x >= rect.x1 && x <= rect.x2 && y >= rect.y1 && y <= rect.y2;
                const int cx = rect.x1 + (x - rect.x1) / 4 * 4, cy = rect.y1 + (y - rect.y1) / 4 * 4;
                ASSERT_EQ(bed.At(x, y), inside ? BlockMean(bed, cx, cy, 4, clip) : bed.Before(x, y)) << x << "," << y;
            }
        EXPECT_EQ(bed.progress.steps, 4);  // (16 + 3) / 4 rows of cells
    }
    // A cell over the canvas edge reads copies of the edge with clipping, the layer without.
    FilterBed edge(10, 10, -32, 0);
    edge.Fill([](int x, int) { return x < 0 ? 200 : 10; });
    FilterValues v;
    v.slider[0] = 4;
    v.check[0] = 0;
    ASSERT_TRUE(edge.Run(MosaicFilter, v, Box{-2, 0, 9, 9}));
    EXPECT_EQ(edge.At(-2, 0), (8 + 2 * 4 * 200 + 2 * 4 * 10) / 16);
}

TEST(MosaicFilters, MeshPairsCellsInTheStaggeredPattern) {
    // Rows and columns of distinct means show which cells were paired.
    const int rows = 5, cols = 9;
    std::vector<int> m(rows * cols);
    for (int i = 0; i < rows * cols; ++i) m[i] = i * 4;
    std::vector<int> want = m;
    const int start[4] = {0, 1, 2, -1};
    for (int i = 0; i < rows; ++i)
        for (int o = start[i % 4]; o < cols - 1; o += 4)
            if (o >= 0) want[i * cols + o] = want[i * cols + o + 1] = (want[i * cols + o] + want[i * cols + o + 1]) >> 1;
    for (int j = 0; j < cols; ++j)
        for (int o = start[(j + 1) % 4]; o < rows - 1; o += 4)
            if (o >= 0) want[o * cols + j] = want[(o + 1) * cols + j] = (want[o * cols + j] + want[(o + 1) * cols + j]) >> 1;
    PairMeshCells(m, rows, cols);
    EXPECT_EQ(m, want);
    // Row 0 pairs columns 0-1, 4-5, ...; row 3 pairs 3-4, 7-8 (the vertical pairing of a
    // four-row grid leaves row 3 alone in those columns and mixes it with row 2 in 1 and 5).
    std::vector<int> one(cols);
    for (int j = 0; j < cols; ++j) one[j] = j * 10;
    PairMeshCells(one, 1, cols);
    EXPECT_EQ(one, (std::vector<int>{5, 5, 20, 30, 45, 45, 60, 70, 80}));
    std::vector<int> four(4 * cols, 0);
    for (int j = 0; j < cols; ++j) four[3 * cols + j] = j * 10;
    PairMeshCells(four, 4, cols);
    EXPECT_EQ(std::vector<int>(four.begin() + 3 * cols, four.end()),
              (std::vector<int>{0, 5, 20, 35, 35, 25, 60, 75, 75}));
}

TEST(MosaicFilters, MeshMosaicWritesPairedMeans) {
    FilterBed bed(24, 16);
    bed.Fill([](int x, int y) { return (x / 4) * 20 + (y / 4) * 3; });
    FilterValues v;
    v.slider[0] = 4;
    v.check[0] = 1;
    ASSERT_TRUE(bed.Run(MeshMosaicFilter, v));
    std::vector<int> m;
    for (int cy = 0; cy < 4; ++cy)
        for (int cx = 0; cx < 6; ++cx) m.push_back(BlockMean(bed, cx * 4, cy * 4, 4, true));
    PairMeshCells(m, 4, 6);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) ASSERT_EQ(bed.At(x, y), m[(y / 4) * 6 + x / 4]) << x << "," << y;
}

TEST(MosaicFilters, CrystalCellsTakeTheirSeedsValue) {
    for (bool mean : {false, true}) {
        FilterBed bed(50, 40);
        bed.Fill([](int x, int y) { return x < 25 ? 60 + y : 200; });
        FilterValues v;
        v.slider[0] = 10;
        v.check[0] = mean;
        v.check[1] = 1;
        ASSERT_TRUE(bed.Run(CrystalFilter, v));
        // Seeds drawn as the filter draws them; every pixel takes the nearest of the 3 x 3
        // cells around its own (first found wins a tie).
        Random replay(4242);
        std::vector<std::pair<int, int>> seeds;
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 5; ++col) {
                const uint32_t a = replay.Rand32(), b = replay.Rand32();
                seeds.push_back({std::min<int>(49, col * 10 + a % 10), std::min<int>(39, row * 10 + b % 10)});
            }
        std::vector<int> owner(50 * 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x) {
                int best = -1, bestD = 0;
                for (int j = y / 10 - 1; j <= y / 10 + 1; ++j)
                    for (int i = x / 10 - 1; i <= x / 10 + 1; ++i) {
                        if (i < 0 || j < 0 || i >= 5 || j >= 4) continue;
                        const auto [sx, sy] = seeds[j * 5 + i];
                        const int d = (sx - x) * (sx - x) + (sy - y) * (sy - y);
                        if (best < 0 || d < bestD) {
                            best = j * 5 + i;
                            bestD = d;
                        }
                    }
                owner[y * 50 + x] = best;
            }
        std::vector<long> sum(20, 0), count(20, 0);
        for (int i = 0; i < 50 * 40; ++i) {
            sum[owner[i]] += bed.Before(i % 50, i / 50);
            ++count[owner[i]];
        }
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x) {
                const int c = owner[y * 50 + x];
                const int want = mean ? static_cast<int>(sum[c] / count[c]) : bed.Before(seeds[c].first, seeds[c].second);
                ASSERT_EQ(bed.At(x, y), want) << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace nibora

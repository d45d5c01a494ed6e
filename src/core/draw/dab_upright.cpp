#include "draw/dab_upright.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "draw/dab_row_sums.h"
#include "draw/tip_runs.h"

namespace nibora {

namespace {

void BuildAxisRuns(int32_t first, int32_t step, int n, int pixels, unsigned h, DabAxisRuns& a);

// Adds value to the sums of the samples [a, b) of one sample row (nothing when a == b):
// straight into acc for the pixels the stretch covers in part, through the difference
// array diff (summed across the pixel row at its end, from index -1) for those it covers
// whole. Without branches: a stretch within one pixel puts n x value too much into acc
// and takes it off again through diff, an empty one puts as much in as it takes off.
// acc and diff are valid from index -1 to width + 1; 32-bit sums wrap and come out right.
inline void AddStretch(int s, int32_t a, int32_t b, uint32_t value, uint32_t* acc, uint32_t* diff) {
    const int32_t pa = a >> s, pb = (b - 1) >> s;
    acc[pa] += static_cast<uint32_t>(((pa + 1) << s) - a) * value;
    acc[pb] += static_cast<uint32_t>(b - pb * (1 << s)) * value;
    diff[pa + 1] += value << s;
    diff[pb] -= value << s;
}

// One pixel row's cells from acc and the difference array (both cleared on the way,
// their slots -1, width and width + 1 included).
inline void FinishCells(int s, int width, uint32_t* acc, uint32_t* diff, const uint8_t* touched, uint16_t* cells) {
    uint32_t running = diff[-1];
    diff[-1] = acc[-1] = 0;
    for (int px = 0; px < width; ++px) {
        running += diff[px];
        cells[px] = static_cast<uint16_t>(((acc[px] + running) >> (2 * s)) | (touched[px] ? 0x100 : 0));
        diff[px] = acc[px] = 0;
    }
    diff[width] = diff[width + 1] = acc[width] = 0;
}

// No rotation component across rows (sn == 0): sample row j reads one tip row, its samples
// step along that row's columns. Each run of equal non-zero value in the row is met by a
// stretch of consecutive samples, found from the sample index at which each tip column
// begins; the stretch is added at once, times the number of sample rows of the pixel row
// that read this tip row.
void ShapeAxisRuns(const TipRuns& tipRuns, const DabGeometry& g, DabScratch& scratch, uint16_t* cells) {
    const int s = g.s, n = 1 << s;
    const int h = g.h;
    const int32_t u = g.u;
    const int64_t columns = int64_t{g.width} * n;
    DabAxisRuns& rows = scratch.rows;
    BuildAxisRuns(g.row0, u, n, g.height, static_cast<unsigned>(h), rows);
    // begin[c]: with u > 0 the first sample at or right of tip column c, with u < 0 the
    // first sample left of column c (the samples then walk leftwards); a run of columns
    // [c0, c1) is met by the samples [begin[c0], begin[c1]) or [begin[c1], begin[c0]).
    scratch.sampleIndex.resize(static_cast<size_t>(h) + 2);
    int32_t* begin = scratch.sampleIndex.data();
    {
        // Each sample's tip column (-1 left of the tip, h right of it) marks itself as the
        // first of its column, walking against the samples' direction so that the
        // earliest stays; then each column takes the earliest of its own and those the
        // samples reach after it.
        const int32_t total = static_cast<int32_t>(columns);
        std::fill(begin, begin + h + 2, total);
        int32_t* slot = begin + 1;  // slot[-1] .. slot[h]
        int64_t pos = g.col0 + (columns - 1) * int64_t{u};
        for (int32_t i = total - 1; i >= 0; --i, pos -= u) {
            const int64_t c = pos >> 12;
            slot[c < 0 ? -1 : (c > h ? h : c)] = i;
        }
        if (u > 0) {
            for (int c = h - 1; c >= -1; --c) slot[c] = std::min(slot[c], slot[c + 1]);
            begin = slot;
        } else {
            // Leftwards: begin[c] is the first sample left of column c.
            for (int c = 0; c <= h; ++c) slot[c] = std::min(slot[c], slot[c - 1]);
            begin = slot - 1;
        }
    }
    const int32_t inFirst = u > 0 ? begin[0] : begin[h];
    const int32_t inEnd = u > 0 ? begin[h] : begin[0];
    scratch.touched.assign(g.width, 0);
    uint8_t* touched = scratch.touched.data();
    if (inFirst < inEnd) std::fill(touched + (inFirst >> s), touched + ((inEnd - 1) >> s) + 1, uint8_t{1});
    const int32_t* rowStart = rows.start.data();
    if (inFirst >= inEnd) {
        std::fill(cells, cells + static_cast<size_t>(g.width) * g.height, uint16_t{0});
        return;
    }
    const uint16_t* runFirst = tipRuns.runFirst.data();
    const uint16_t* runEnd = tipRuns.runEnd.data();
    const uint8_t* runValue = tipRuns.runValue.data();
    const int32_t* rowRuns = tipRuns.rowRuns.data();
#if defined(__SSE2__)
    if (u >= 4096) {
        // Samples no closer than texels: eight pixel rows at a time, one 16-bit lane each.
        // Each run met by a sample row adds its value (times the sample rows reading its
        // tip row) where its samples start and takes it off where they end, in a table
        // of sample differences; walking the samples, a running sum gives each sample's
        // sum down the pixel row and a second one the pixel's cell. All in wrapping 16-bit
        // lanes: every true value on the way is a difference of two sums below 2^16.
        const int pxLo = inFirst >> s, pxHi = ((inEnd - 1) >> s) + 1;
        const size_t slots = (static_cast<size_t>(pxHi) << s) + 1;
        scratch.sums.resize(slots * 8);
        uint16_t* table = scratch.sums.data();
        std::fill(table + (static_cast<size_t>(pxLo) << s) * 8, table + slots * 8, uint16_t{0});
        const __m128i shift = _mm_cvtsi32_si128(2 * s);
        alignas(16) uint16_t lanes[8];
        for (int py0 = 0; py0 < g.height; py0 += 8) {
            const int groupRows = std::min(8, g.height - py0);
            for (int lane = 0; lane < 8; ++lane) lanes[lane] = 0;
            for (int lane = 0; lane < groupRows; ++lane) {
                const int py = py0 + lane;
                uint16_t* d = table + lane;
                if (rowStart[py] != rowStart[py + 1]) lanes[lane] = 0x100;
                // Samples at least a texel apart read each tip row once (weight 1). A run
                // that starts where the one before ends changes the value there by the
                // difference: one entry instead of two.
                for (int k = rowStart[py]; k < rowStart[py + 1]; ++k) {
                    const int tr = rows.index[k];
                    int32_t prevEnd = -1;
                    uint16_t prevValue = 0;
                    for (int q = rowRuns[tr]; q < rowRuns[tr + 1]; ++q) {
                        const int32_t first = runFirst[q];
                        if (first != prevEnd) {
                            if (prevEnd >= 0) d[static_cast<size_t>(begin[prevEnd]) * 8] -= prevValue;
                            prevValue = 0;
                        }
                        d[static_cast<size_t>(begin[first]) * 8] += static_cast<uint16_t>(runValue[q] - prevValue);
                        prevEnd = runEnd[q];
                        prevValue = runValue[q];
                    }
                    if (prevEnd >= 0) d[static_cast<size_t>(begin[prevEnd]) * 8] -= prevValue;
                }
            }
            const __m128i rowHit = _mm_load_si128(reinterpret_cast<const __m128i*>(lanes));
            __m128i value = _mm_setzero_si128();
            const __m128i zero = _mm_setzero_si128();
            uint16_t* out = cells + static_cast<size_t>(py0) * g.width;
            for (int r = 0; r < groupRows; ++r) {
                std::fill(out + static_cast<size_t>(r) * g.width, out + static_cast<size_t>(r) * g.width + pxLo,
                          uint16_t{0});
                std::fill(out + static_cast<size_t>(r) * g.width + pxHi, out + static_cast<size_t>(r + 1) * g.width,
                          uint16_t{0});
            }
            __m128i* dv = reinterpret_cast<__m128i*>(table) + (static_cast<size_t>(pxLo) << s);
            for (int px = pxLo; px < pxHi; ++px) {
                __m128i sum = zero;
                for (int i = 0; i < (1 << s); ++i, ++dv) {
                    value = _mm_add_epi16(value, _mm_loadu_si128(dv));
                    _mm_storeu_si128(dv, zero);
                    sum = _mm_add_epi16(sum, value);
                }
                sum = _mm_srl_epi16(sum, shift);
                if (touched[px]) sum = _mm_or_si128(sum, rowHit);
                _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sum);
                for (int r = 0; r < groupRows; ++r) out[static_cast<size_t>(r) * g.width + px] = lanes[r];
            }
            _mm_storeu_si128(dv, zero);  // the end of the last stretch
        }
        return;
    }
#endif
    scratch.acc32.assign(static_cast<size_t>(g.width) + 3, 0u);
    scratch.diff.assign(static_cast<size_t>(g.width) + 3, 0u);
    uint32_t* acc = scratch.acc32.data() + 1;
    uint32_t* diff = scratch.diff.data() + 1;
    for (int py = 0; py < g.height; ++py) {
        uint16_t* out = cells + static_cast<size_t>(py) * g.width;
        const int r0 = rowStart[py], r1 = rowStart[py + 1];
        if (r0 == r1) {
            std::fill(out, out + g.width, uint16_t{0});
            continue;
        }
        for (int k = r0; k < r1; ++k) {
            const int tr = rows.index[k];
            const uint32_t weight = rows.count[k];
            const int q1 = rowRuns[tr + 1];
            if (u > 0) {
                for (int q = rowRuns[tr]; q < q1; ++q)
                    AddStretch(s, begin[runFirst[q]], begin[runEnd[q]], runValue[q] * weight, acc, diff);
            } else {
                for (int q = rowRuns[tr]; q < q1; ++q)
                    AddStretch(s, begin[runEnd[q]], begin[runFirst[q]], runValue[q] * weight, acc, diff);
            }
        }
        FinishCells(s, g.width, acc, diff, touched, out);
    }
}

void BuildAxisRuns(int32_t first, int32_t step, int n, int pixels, unsigned h, DabAxisRuns& a) {
    a.start.resize(pixels + 1);
    // At most one run per sample.
    a.index.resize(static_cast<size_t>(pixels) * n);
    a.count.resize(static_cast<size_t>(pixels) * n);
    int32_t* index = a.index.data();
    uint16_t* count = a.count.data();
    int32_t* start = a.start.data();
    int runs = 0;
    int32_t pos = first;
    for (int p = 0; p < pixels; ++p) {
        start[p] = runs;
        int32_t runIndex = -1;
        for (int i = 0; i < n; ++i, pos += step) {
            const unsigned t = static_cast<unsigned>(pos >> 12);
            if (t >= h) continue;
            if (static_cast<int32_t>(t) == runIndex) {
                ++count[runs - 1];
            } else {
                runIndex = static_cast<int32_t>(t);
                index[runs] = runIndex;
                count[runs] = 1;
                ++runs;
            }
        }
    }
    start[pixels] = runs;
}

// Column sums of one pixel row: for each tip column in [cLo, cHi), the sum over the
// pixel row's sample rows of the texel they read there (rows given as runs of equal tip
// row with their counts). At most n * 255, so 16 bits hold them.
void ColumnSums(const uint8_t* tip, size_t h, const int32_t* rowIndex, const uint16_t* rowCount, int runs, int cLo,
                int cHi, uint16_t* out) {
    int c = cLo;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; c + 16 <= cHi; c += 16) {
        __m128i lo = zero, hi = zero;
        for (int k = 0; k < runs; ++k) {
            const __m128i v =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(tip + static_cast<size_t>(rowIndex[k]) * h + c));
            __m128i vl = _mm_unpacklo_epi8(v, zero), vh = _mm_unpackhi_epi8(v, zero);
            if (rowCount[k] != 1) {
                const __m128i w = _mm_set1_epi16(static_cast<int16_t>(rowCount[k]));
                vl = _mm_mullo_epi16(vl, w);
                vh = _mm_mullo_epi16(vh, w);
            }
            lo = _mm_add_epi16(lo, vl);
            hi = _mm_add_epi16(hi, vh);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (c - cLo)), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (c - cLo) + 8), hi);
    }
#endif
    for (; c < cHi; ++c) {
        uint32_t sum = 0;
        for (int k = 0; k < runs; ++k) sum += tip[static_cast<size_t>(rowIndex[k]) * h + c] * rowCount[k];
        out[c - cLo] = static_cast<uint16_t>(sum);
    }
}

// Per-pixel sums over sample columns of one row of values indexed by tip column (the
// tip row itself, or column sums). Pixels whose n samples all fall inside the tip are
// summed from a fixed stride pattern; the others walk their runs.
// With a weight, the sums times the weight are added to out instead.
template <int kN, typename T>
void PixelSums(const T* line, const DabAxisRuns& cols, const int32_t* fixedIndex, int pxLo, int pxHi, int fastLo,
               int fastHi, uint32_t weight, uint32_t* out) {
    const int32_t* start = cols.start.data();
    const int32_t* index = cols.index.data();
    const uint16_t* count = cols.count.data();
    auto put = [&](int px, uint32_t sum) {
        if (weight == 0)
            out[px] = sum;
        else
            out[px] += sum * weight;
    };
    auto slow = [&](int px) {
        uint32_t sum = 0;
        for (int k = start[px]; k < start[px + 1]; ++k) sum += line[index[k]] * uint32_t{count[k]};
        put(px, sum);
    };
    for (int px = pxLo; px < fastLo; ++px) slow(px);
    for (int px = fastLo; px < fastHi; ++px) {
        const int32_t* idx = fixedIndex + static_cast<size_t>(px) * kN;
        uint32_t sum = 0;
        for (int i = 0; i < kN; ++i) sum += line[idx[i]];
        put(px, sum);
    }
    for (int px = std::max(fastHi, fastLo); px < pxHi; ++px) slow(px);
}

template <typename T>
void PixelSumsN(int n, const T* line, const DabAxisRuns& cols, const int32_t* fixedIndex, int pxLo, int pxHi,
                int fastLo, int fastHi, uint32_t weight, uint32_t* out) {
    switch (n) {
        case 4: PixelSums<4>(line, cols, fixedIndex, pxLo, pxHi, fastLo, fastHi, weight, out); break;
        case 8: PixelSums<8>(line, cols, fixedIndex, pxLo, pxHi, fastLo, fastHi, weight, out); break;
        default: PixelSums<16>(line, cols, fixedIndex, pxLo, pxHi, fastLo, fastHi, weight, out); break;
    }
}

// No rotation component across rows (sn == 0): the sample (i, j) reads tip row R(j) at
// column C(i), so the sum of a pixel is a sum over its sample rows and sample columns
// that can be taken one axis at a time; samples outside the tip are left out from the
// start. When the samples lie close together along a row, the sums down each tip column
// over the pixel row's sample rows come first, 16 columns at a time, and each pixel then
// sums its columns of that. When they lie far apart, reading whole tip rows would mostly
// read texels no sample hits: each tip row's per-pixel sums come first instead,
// weighted by how many of the pixel row's sample rows hit it.
void ShapeAxisAligned(const uint8_t* tip, const DabGeometry& g, DabScratch& scratch, uint16_t* cells) {
    const int n = 1 << g.s;
    const unsigned h = static_cast<unsigned>(g.h);
    DabAxisRuns& cols = scratch.cols;
    DabAxisRuns& rows = scratch.rows;
    BuildAxisRuns(g.col0, g.u, n, g.width, h, cols);
    BuildAxisRuns(g.row0, g.u, n, g.height, h, rows);
    const int32_t* colStart = cols.start.data();
    const int32_t* rowStart = rows.start.data();

    // Pixel columns whose samples reach the tip.
    int pxLo = 0, pxHi = g.width;
    while (pxLo < pxHi && colStart[pxLo] == colStart[pxLo + 1]) ++pxLo;
    while (pxHi > pxLo && colStart[pxHi - 1] == colStart[pxHi]) --pxHi;
    if (pxLo >= pxHi) {
        std::fill(cells, cells + static_cast<size_t>(g.width) * g.height, uint16_t{0});
        return;
    }

    // Pixels whose n samples all fall inside the tip: the tip column of each sample in a
    // fixed stride (a column hit twice is listed twice), summed without walking runs.
    int fastLo = pxHi, fastHi = pxHi;
    bool scattered = false;
    const uint16_t* colCount = cols.count.data();
    std::vector<int32_t>& fixedIndex = scratch.fixedIndex;
    fixedIndex.resize(static_cast<size_t>(g.width) * n);
    for (int px = pxLo; px < pxHi; ++px) {
        int samples = 0;
        for (int k = colStart[px]; k < colStart[px + 1]; ++k) samples += colCount[k];
        if (samples != n) {
            if (fastLo != pxHi && fastHi == pxHi) fastHi = px;  // the whole pixels end here
            continue;
        }
        if (fastLo == pxHi) fastLo = px;
        else if (fastHi != pxHi) scattered = true;
        int32_t* out = fixedIndex.data() + static_cast<size_t>(px) * n;
        for (int k = colStart[px]; k < colStart[px + 1]; ++k)
            for (int c = 0; c < colCount[k]; ++c) *out++ = cols.index[k];
    }
    if (scattered) fastLo = fastHi = pxHi;  // not one stretch: none fast

    // The tip columns any sample reads.
    int cLo = INT32_MAX, cHi = -1;
    for (int k = colStart[pxLo]; k < colStart[pxHi]; ++k) {
        cLo = std::min(cLo, cols.index[k]);
        cHi = std::max(cHi, cols.index[k]);
    }
    ++cHi;
    const int64_t samplesAcross = int64_t{pxHi - pxLo} * n;
    const bool columnsFirst = int64_t{cHi - cLo} <= 3 * samplesAcross;

    scratch.acc32.resize(g.width);
    uint32_t* acc = scratch.acc32.data();
    scratch.sums.resize(columnsFirst ? static_cast<size_t>(cHi - cLo) : static_cast<size_t>(g.width));
    uint16_t* sums = scratch.sums.data();
    const int shift = 2 * g.s;
    for (int py = 0; py < g.height; ++py) {
        uint16_t* out = cells + static_cast<size_t>(py) * g.width;
        const int r0 = rowStart[py], r1 = rowStart[py + 1];
        if (r0 == r1) {
            std::fill(out, out + g.width, uint16_t{0});
            continue;
        }
        if (columnsFirst) {
            ColumnSums(tip, h, rows.index.data() + r0, rows.count.data() + r0, r1 - r0, cLo, cHi, sums);
            PixelSumsN(n, sums - cLo, cols, fixedIndex.data(), pxLo, pxHi, fastLo, fastHi, 0, acc);
        } else {
            // Samples this far apart hardly ever read one tip row from two pixel rows:
            // each tip row's sums go straight into the pixels.
            std::fill(acc + pxLo, acc + pxHi, 0u);
            for (int r = r0; r < r1; ++r)
                PixelSumsN(n, tip + static_cast<size_t>(rows.index[r]) * h, cols, fixedIndex.data(), pxLo, pxHi,
                           fastLo, fastHi, rows.count[r], acc);
        }
        std::fill(out, out + pxLo, uint16_t{0});
        for (int px = pxLo; px < pxHi; ++px) out[px] = static_cast<uint16_t>((acc[px] >> shift) | 0x100);
        std::fill(out + pxHi, out + g.width, uint16_t{0});
    }
}

// Runs pay when a tip row is met by many more samples than it has runs; for the smallest
// dabs (a few dozen samples across the tip) reading the samples measured faster.
bool UseRuns(const TipRuns* tipRuns, const DabGeometry& g) {
    if (!tipRuns || g.u == 0 || tipRuns->side != g.h) return false;
    const int64_t samplesAcross = int64_t{g.h} * 4096 / std::abs(int64_t{g.u});
    const int64_t runsPerRow = tipRuns->runValue.size() / std::max(1, g.h);
    return samplesAcross >= 48 && samplesAcross >= 4 * runsPerRow;
}

}  // namespace

void ShapeUpright(const uint8_t* tip, const TipRuns* tipRuns, const DabGeometry& g, DabScratch& scratch,
                  uint16_t* cells) {
    if (ShapeFromRowSums(tip, tipRuns, g, scratch, cells)) return;
    if (UseRuns(tipRuns, g))
        ShapeAxisRuns(*tipRuns, g, scratch, cells);
    else
        ShapeAxisAligned(tip, g, scratch, cells);
}

}  // namespace nibora

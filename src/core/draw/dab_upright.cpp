#include "draw/dab_upright.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "draw/dab_row_sums.h"
#include "draw/lanes16.h"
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
    const int shift = 2 * s;
    int px = 0;
    // Two pixels a step, each array cleared with one 8-byte store per step.
    for (; px + 2 <= width; px += 2) {
        const uint32_t r0 = running + diff[px], r1 = r0 + diff[px + 1];
        running = r1;
        cells[px] = static_cast<uint16_t>(((acc[px] + r0) >> shift) | (touched[px] ? 0x100 : 0));
        cells[px + 1] = static_cast<uint16_t>(((acc[px + 1] + r1) >> shift) | (touched[px + 1] ? 0x100 : 0));
        std::memset(diff + px, 0, 2 * sizeof(uint32_t));
        std::memset(acc + px, 0, 2 * sizeof(uint32_t));
    }
    for (; px < width; ++px) {
        running += diff[px];
        cells[px] = static_cast<uint16_t>(((acc[px] + running) >> shift) | (touched[px] ? 0x100 : 0));
        diff[px] = acc[px] = 0;
    }
    diff[width] = diff[width + 1] = acc[width] = 0;
}

#if defined(__SSE2__)
// Samples no closer than texels (u >= 4096) along the rows, kLanes (8 or 16) pixel rows at
// a time in 16-bit lanes. Each change of value along a tip row a sample row reads goes
// into a table of sample differences (a lane per pixel row) at the first sample reaching
// its column; walking the samples, a running sum gives each sample's sum down its pixel
// row and a second one each pixel's cell. All in wrapping 16-bit lanes: every true value
// on the way is a difference of two sums below 2^16.
// Each row's cells that are not 0 go to rowLo and rowHi: all those the table covers when
// a sample row of the pixel row reads the tip (they are touched), none otherwise.
template <int kLanes>
struct SparseTable {
    static constexpr int kSlotBytes = kLanes * 2;
    const uint32_t* at = nullptr;
    uint16_t* table = nullptr;
    int pxLo = 0, pxHi = 0;
};

// Sets up the table of sample differences for the dab (false, the cells all 0, when no
// sample reads the tip).
template <int kLanes>
bool SetUpSparseTable(const DabGeometry& g, DabScratch& scratch, uint16_t* cells, int32_t* rowLo, int32_t* rowHi,
                      SparseTable<kLanes>& t) {
    constexpr uint32_t kSlotBytes = SparseTable<kLanes>::kSlotBytes;
    const int s = g.s, h = g.h, width = g.width;
    const int32_t u = g.u;
    const int32_t total = width << s;  // samples along a row
    // at[c], c = 0 .. h: the table's byte offset of the first sample at or right of tip
    // column c. Each sample owns the columns from the one after the previous sample's up to
    // its own (at least one, at most u / 4096 + 1): a few whole stores, no search.
    scratch.sampleAt.resize(static_cast<size_t>(h) + 9);
    uint32_t* at = scratch.sampleAt.data();
    {
        int64_t i = g.col0 >= 0 ? 0 : (-int64_t{g.col0} + u - 1) / u;  // the first sample right of column 0
        int64_t pos = g.col0 + i * u;
        int c = 0;
        for (; i < total && c <= h; ++i, pos += u) {
            const int last = static_cast<int>(std::min<int64_t>(pos >> 12, h));
            const __m128i offset = _mm_set1_epi32(static_cast<int32_t>(i * kSlotBytes));
            for (int k = c; k <= last; k += 8) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at + k), offset);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(at + k + 4), offset);
            }
            c = last + 1;
        }
        for (; c <= h; ++c) at[c] = static_cast<uint32_t>(total) * kSlotBytes;
    }
    const int32_t inFirst = static_cast<int32_t>(at[0] / kSlotBytes), inEnd = static_cast<int32_t>(at[h] / kSlotBytes);
    if (inFirst >= inEnd) {
        std::fill(cells, cells + static_cast<size_t>(width) * g.height, uint16_t{0});
        std::fill(rowLo, rowLo + g.height, 0);
        std::fill(rowHi, rowHi + g.height, 0);
        return false;
    }
    // The pixels some sample of which reads the tip: those the table covers, all touched
    // where their pixel row is.
    t.pxLo = inFirst >> s;
    t.pxHi = ((inEnd - 1) >> s) + 1;
    const size_t slots = (static_cast<size_t>(t.pxHi) << s) + 1;
    // The fillers of each row's last group of changes (draw/tip_runs.h) go to slots of
    // their own past the table's end, which they leave at zero.
    constexpr int kGroup = TipRuns::kStepGroup;
    for (int j = 1; j < kGroup; ++j) at[h + 1 + j] = static_cast<uint32_t>((slots + j) * kSlotBytes);
    if (scratch.sampleSteps.size() < (slots + kGroup) * kLanes)
        scratch.sampleSteps.resize((slots + kGroup) * kLanes);  // zero between uses
    t.at = at;
    t.table = scratch.sampleSteps.data();
    return true;
}

// Puts the changes of the sample rows of pixel rows py0 .. py0 + rows - 1 into the table,
// rowPos the tip row position of the first of them (moved past the last); hit[lane] = 0x100
// for each pixel row some sample row of which reads the tip.
template <int kLanes>
inline void AddSampleRowChanges(const TipRuns& tipRuns, const DabGeometry& g, const SparseTable<kLanes>& t, int rows,
                                int64_t& rowPos, uint16_t* hit) {
    constexpr int kGroup = TipRuns::kStepGroup;
    const int n = 1 << g.s;
    const int h = g.h;
    const int32_t u = g.u;
    const int32_t* rowSteps = tipRuns.rowSteps.data();
    const uint32_t* steps = tipRuns.steps.data();
    const uint32_t* at = t.at;
    for (int lane = 0; lane < rows; ++lane) {
        char* d = reinterpret_cast<char*>(t.table) + lane * sizeof(uint16_t);
        for (int k = 0; k < n; ++k, rowPos += u) {
            const int64_t tr = rowPos >> 12;
            if (static_cast<uint64_t>(tr) >= static_cast<uint64_t>(h)) continue;
            hit[lane] = 0x100;
            // Whole groups of changes: most rows take one, and the walk's end is foreseen.
            const uint32_t* end = steps + rowSteps[tr + 1];
            for (const uint32_t* q = steps + rowSteps[tr]; q < end; q += kGroup) {
                for (int j = 0; j < kGroup; ++j) {
                    const uint32_t step = q[j];
                    uint16_t* p = reinterpret_cast<uint16_t*>(d + at[step & 0xFFFF]);
                    *p = static_cast<uint16_t>(*p + (step >> 16));
                }
            }
        }
    }
}

// The rows' spans and the zeros left and right of the table's pixels.
inline void SparseRowEnds(const DabGeometry& g, int py0, int rows, const uint16_t* hit, int pxLo, int pxHi,
                          uint16_t* cells, int32_t* rowLo, int32_t* rowHi) {
    for (int lane = 0; lane < rows; ++lane) {
        rowLo[py0 + lane] = hit[lane] ? pxLo : 0;
        rowHi[py0 + lane] = hit[lane] ? pxHi : 0;
        uint16_t* row = cells + static_cast<size_t>(py0 + lane) * g.width;
        std::fill(row, row + pxLo, uint16_t{0});
        std::fill(row + pxHi, row + g.width, uint16_t{0});
    }
}

void ShapeSparseSteps8(const TipRuns& tipRuns, const DabGeometry& g, DabScratch& scratch, uint16_t* cells,
                       int32_t* rowLo, int32_t* rowHi) {
    SparseTable<8> t;
    if (!SetUpSparseTable(g, scratch, cells, rowLo, rowHi, t)) return;
    const int s = g.s, n = 1 << s, width = g.width;
    const int pxLo = t.pxLo, pxHi = t.pxHi;
    const __m128i shift = _mm_cvtsi32_si128(2 * s);
    const __m128i zero = _mm_setzero_si128();
    int64_t rowPos = g.row0;
    for (int py0 = 0; py0 < g.height; py0 += 8) {
        const int groupRows = std::min(8, g.height - py0);
        alignas(16) uint16_t hit[8] = {};
        AddSampleRowChanges(tipRuns, g, t, groupRows, rowPos, hit);
        SparseRowEnds(g, py0, groupRows, hit, pxLo, pxHi, cells, rowLo, rowHi);
        const __m128i rowHit = _mm_load_si128(reinterpret_cast<const __m128i*>(hit));
        uint16_t* out = cells + static_cast<size_t>(py0) * width;
        // Eight pixels at a time, turned from a lane per row into a row per lane.
        __m128i value = zero;
        __m128i* dv = reinterpret_cast<__m128i*>(t.table) + (static_cast<size_t>(pxLo) << s);
        for (int x = pxLo; x < pxHi; x += 8) {
            const int m = std::min(8, pxHi - x);
            __m128i block[8], rows[8];
            for (int b = 0; b < m; ++b) {
                __m128i sum = zero;
                for (int i = 0; i < n; ++i, ++dv) {
                    value = _mm_add_epi16(value, _mm_load_si128(dv));
                    _mm_store_si128(dv, zero);
                    sum = _mm_add_epi16(sum, value);
                }
                block[b] = _mm_or_si128(_mm_srl_epi16(sum, shift), rowHit);
            }
            for (int b = m; b < 8; ++b) block[b] = zero;
            Transpose8(block, rows);
            for (int r = 0; r < groupRows; ++r) {
                uint16_t* o = out + static_cast<size_t>(r) * width + x;
                if (m == 8) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), rows[r]);
                } else {
                    alignas(16) uint16_t part[8];
                    _mm_store_si128(reinterpret_cast<__m128i*>(part), rows[r]);
                    std::copy(part, part + m, o);
                }
            }
        }
        _mm_store_si128(dv, zero);  // the end of the last stretch
    }
}

#define NIBORA_AVX2 __attribute__((target("avx2")))

// Transpose8 on each 128-bit half.
NIBORA_AVX2 inline void Transpose8x2(const __m256i* a, __m256i* out) {
    const __m256i b0 = _mm256_unpacklo_epi16(a[0], a[1]), b1 = _mm256_unpackhi_epi16(a[0], a[1]);
    const __m256i b2 = _mm256_unpacklo_epi16(a[2], a[3]), b3 = _mm256_unpackhi_epi16(a[2], a[3]);
    const __m256i b4 = _mm256_unpacklo_epi16(a[4], a[5]), b5 = _mm256_unpackhi_epi16(a[4], a[5]);
    const __m256i b6 = _mm256_unpacklo_epi16(a[6], a[7]), b7 = _mm256_unpackhi_epi16(a[6], a[7]);
    const __m256i c0 = _mm256_unpacklo_epi32(b0, b2), c1 = _mm256_unpackhi_epi32(b0, b2);
    const __m256i c2 = _mm256_unpacklo_epi32(b1, b3), c3 = _mm256_unpackhi_epi32(b1, b3);
    const __m256i c4 = _mm256_unpacklo_epi32(b4, b6), c5 = _mm256_unpackhi_epi32(b4, b6);
    const __m256i c6 = _mm256_unpacklo_epi32(b5, b7), c7 = _mm256_unpackhi_epi32(b5, b7);
    out[0] = _mm256_unpacklo_epi64(c0, c4);
    out[1] = _mm256_unpackhi_epi64(c0, c4);
    out[2] = _mm256_unpacklo_epi64(c1, c5);
    out[3] = _mm256_unpackhi_epi64(c1, c5);
    out[4] = _mm256_unpacklo_epi64(c2, c6);
    out[5] = _mm256_unpackhi_epi64(c2, c6);
    out[6] = _mm256_unpacklo_epi64(c3, c7);
    out[7] = _mm256_unpackhi_epi64(c3, c7);
}

// ShapeSparseSteps8 with sixteen pixel rows at a time: the walk over the samples, the
// larger share of the work after the changes, serves twice the rows.
NIBORA_AVX2 void ShapeSparseSteps16(const TipRuns& tipRuns, const DabGeometry& g, DabScratch& scratch,
                                    uint16_t* cells, int32_t* rowLo, int32_t* rowHi) {
    SparseTable<16> t;
    if (!SetUpSparseTable(g, scratch, cells, rowLo, rowHi, t)) return;
    const int s = g.s, n = 1 << s, width = g.width;
    const int pxLo = t.pxLo, pxHi = t.pxHi;
    const __m128i shift = _mm_cvtsi32_si128(2 * s);
    const __m256i zero = _mm256_setzero_si256();
    int64_t rowPos = g.row0;
    for (int py0 = 0; py0 < g.height; py0 += 16) {
        const int groupRows = std::min(16, g.height - py0);
        alignas(32) uint16_t hit[16] = {};
        AddSampleRowChanges(tipRuns, g, t, groupRows, rowPos, hit);
        SparseRowEnds(g, py0, groupRows, hit, pxLo, pxHi, cells, rowLo, rowHi);
        const __m256i rowHit = _mm256_load_si256(reinterpret_cast<const __m256i*>(hit));
        uint16_t* out = cells + static_cast<size_t>(py0) * width;
        // Eight pixels at a time, turned from a lane per row into a row per lane (rows
        // 0 .. 7 in the low halves, 8 .. 15 in the high ones).
        __m256i value = zero;
        __m256i* dv = reinterpret_cast<__m256i*>(t.table) + (static_cast<size_t>(pxLo) << s);
        for (int x = pxLo; x < pxHi; x += 8) {
            const int m = std::min(8, pxHi - x);
            __m256i block[8], rows[8];
            for (int b = 0; b < m; ++b) {
                __m256i sum = zero;
                for (int i = 0; i < n; ++i, ++dv) {
                    value = _mm256_add_epi16(value, _mm256_loadu_si256(dv));
                    _mm256_storeu_si256(dv, zero);
                    sum = _mm256_add_epi16(sum, value);
                }
                block[b] = _mm256_or_si256(_mm256_srl_epi16(sum, shift), rowHit);
            }
            for (int b = m; b < 8; ++b) block[b] = zero;
            Transpose8x2(block, rows);
            for (int r = 0; r < groupRows; ++r) {
                uint16_t* o = out + static_cast<size_t>(r) * width + x;
                const __m128i row =
                    r < 8 ? _mm256_castsi256_si128(rows[r]) : _mm256_extracti128_si256(rows[r - 8], 1);
                if (m == 8) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), row);
                } else {
                    alignas(16) uint16_t part[8];
                    _mm_store_si128(reinterpret_cast<__m128i*>(part), row);
                    std::copy(part, part + m, o);
                }
            }
        }
        _mm256_storeu_si256(dv, zero);  // the end of the last stretch
    }
}

void ShapeSparseSteps(const TipRuns& tipRuns, const DabGeometry& g, bool simd, DabScratch& scratch,
                      uint16_t* cells, int32_t* rowLo, int32_t* rowHi) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && simd && g.height > 8)
        ShapeSparseSteps16(tipRuns, g, scratch, cells, rowLo, rowHi);
    else
        ShapeSparseSteps8(tipRuns, g, scratch, cells, rowLo, rowHi);
}
#endif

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

bool ShapeUpright(const uint8_t* tip, const TipRuns* tipRuns, const DabGeometry& g, DabScratch& scratch,
                  uint16_t* cells, int32_t* rowLo, int32_t* rowHi, bool simd) {
    static_cast<void>(simd);  // only the vector paths look at it
    if (ShapeFromRowSums(tip, tipRuns, g, scratch, cells, rowLo, rowHi)) return true;
    if (!UseRuns(tipRuns, g)) {
        ShapeAxisAligned(tip, g, scratch, cells);
        return false;
    }
#if defined(__SSE2__)
    if (g.u >= 4096) {
        ShapeSparseSteps(*tipRuns, g, simd, scratch, cells, rowLo, rowHi);
        return true;
    }
#endif
    ShapeAxisRuns(*tipRuns, g, scratch, cells);
    return false;
}

}  // namespace nibora

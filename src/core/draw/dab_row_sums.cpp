#include "draw/dab_row_sums.h"

#include <algorithm>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "draw/dab_cache.h"
#include "draw/dab_geometry.h"
#include "draw/lanes16.h"
#include "draw/tip_runs.h"

namespace nibora {

namespace {

size_t KeyHash(const DabRowSumsKey& k) {
    uint64_t x = k.tipPrint;
    for (int32_t v : {k.h, k.s, k.u, k.row0, k.height}) x = (x ^ static_cast<uint32_t>(v)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(x ^ (x >> 29));
}

size_t SlotBytes(const DabRowSums& r) { return r.sums.capacity() * sizeof(uint16_t); }

constexpr int kN = 16;  // samples per pixel axis on this path

// Sample rows per pixel row that read the tip: their tip rows, nr[py] of them.
struct SampleRows {
    const uint8_t* row[16][kN];
    int index[16][kN];
    int nr[16];
};

uint32_t FindSampleRows(const uint8_t* tip, int h, int32_t row0, int32_t u, int height, SampleRows& sr) {
    uint32_t hit = 0;
    int64_t pos = row0;
    for (int py = 0; py < height; ++py) {
        int k = 0;
        for (int j = 0; j < kN; ++j, pos += u) {
            const int64_t r = pos >> 12;
            if (static_cast<uint64_t>(r) < static_cast<uint64_t>(h)) {
                sr.index[py][k] = static_cast<int>(r);
                sr.row[py][k++] = tip + r * h;
            }
        }
        sr.nr[py] = k;
        if (k) hit |= 1u << py;
    }
    return hit;
}


// sums[c * height + py] = sum over pixel row py's sample rows of tip row[c] for c < h,
// zero for c = h. Columns are written in ascending order with whole 8- or 16-lane stores,
// each store's lanes past height landing where the next column then goes (the buffer
// holds 16 values more than (h + 1) * height for the last one).
void BuildRowSums(const SampleRows& sr, int h, int height, int lanes, uint16_t* sums) {
    int c0 = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; c0 + 16 <= h; c0 += 16) {
        __m128i lo[16], hi[16];
        for (int py = 0; py < lanes; ++py) {
            __m128i l = zero, g = zero;
            if (py < height) {
                const uint8_t* const* rows = sr.row[py];
                for (int k = 0; k < sr.nr[py]; ++k) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + c0));
                    l = _mm_add_epi16(l, _mm_unpacklo_epi8(v, zero));
                    g = _mm_add_epi16(g, _mm_unpackhi_epi8(v, zero));
                }
            }
            lo[py] = l;
            hi[py] = g;
        }
        __m128i cols[2][16];  // [band][column]
        for (int band = 0; band < lanes; band += 8) {
            Transpose8(lo + band, cols[band / 8]);
            Transpose8(hi + band, cols[band / 8] + 8);
        }
        for (int x = 0; x < 16; ++x) {
            uint16_t* out = sums + static_cast<size_t>(c0 + x) * height;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), cols[0][x]);
            if (lanes == 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), cols[1][x]);
        }
    }
#endif
    for (int c = c0; c <= h; ++c) {
        uint16_t* out = sums + static_cast<size_t>(c) * height;
        for (int py = 0; py < height; ++py) {
            uint32_t sum = 0;
            if (c < h)
                for (int k = 0; k < sr.nr[py]; ++k) sum += sr.row[py][k][c];
            out[py] = static_cast<uint16_t>(sum);
        }
    }
}

// The same sums from the tip's rows as runs: each run adds its value at its first column
// and takes it off at its end in a difference table (`lanes` values a column, one per
// pixel row, wrapping 16-bit arithmetic), and a running sum down the columns gives the
// sums, stored as BuildRowSums does. diff holds (h + 1) * lanes zeros and is left so.
void BuildRowSumsFromRuns(const SampleRows& sr, const TipRuns& runs, int h, int height, int lanes, uint16_t* diff,
                          uint16_t* sums) {
    const int32_t* rowRuns = runs.rowRuns.data();
    const uint16_t* first = runs.runFirst.data();
    const uint16_t* end = runs.runEnd.data();
    const uint8_t* value = runs.runValue.data();
    for (int py = 0; py < height; ++py) {
        uint16_t* d = diff + py;
        for (int k = 0; k < sr.nr[py]; ++k) {
            const int r = sr.index[py][k];
            for (int q = rowRuns[r]; q < rowRuns[r + 1]; ++q) {
                d[static_cast<size_t>(first[q]) * lanes] += value[q];
                d[static_cast<size_t>(end[q]) * lanes] -= value[q];
            }
        }
    }
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = zero, hi = zero;
    for (int c = 0; c <= h; ++c) {
        __m128i* dc = reinterpret_cast<__m128i*>(diff + static_cast<size_t>(c) * lanes);
        uint16_t* out = sums + static_cast<size_t>(c) * height;
        lo = _mm_add_epi16(lo, _mm_loadu_si128(dc));
        _mm_storeu_si128(dc, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), lo);
        if (lanes == 16) {
            hi = _mm_add_epi16(hi, _mm_loadu_si128(dc + 1));
            _mm_storeu_si128(dc + 1, zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), hi);
        }
    }
#else
    uint16_t running[16] = {};
    for (int c = 0; c <= h; ++c)
        for (int py = 0; py < lanes; ++py) {
            uint16_t& dv = diff[static_cast<size_t>(c) * lanes + py];
            running[py] = static_cast<uint16_t>(running[py] + dv);
            dv = 0;
            if (py < height) sums[static_cast<size_t>(c) * height + py] = running[py];
        }
#endif
}

}  // namespace

void DabRowSumsStore::Clear() {
    for (DabRowSums& r : slots_) r.valid = false;
    work_.valid = false;
    used_ = false;
}

void DabRowSumsStore::Release() {
    slots_ = {};
    work_ = DabRowSums{};
    bytes_ = 0;
    used_ = false;
}

DabRowSums& DabRowSumsStore::Slot(const DabRowSumsKey& key, size_t values, bool keep) {
    ++clock_;
    auto asWork = [&]() -> DabRowSums& {
        work_.valid = false;
        work_.key = key;
        work_.sums.resize(values);
        return work_;
    };
    if (!keep || !keep_) return asWork();
    if (slots_.empty()) {
        const size_t table = sizeof(DabRowSums) * kSets * kWays;
        if (table > std::min(room_, kMaxBytes)) return asWork();
        slots_.resize(kSets * kWays);
        bytes_ = table;
    }
    DabRowSums* set = slots_.data() + (KeyHash(key) % kSets) * kWays;
    DabRowSums* victim = set;
    for (int w = 0; w < kWays; ++w) {
        if (set[w].valid && set[w].key == key) {
            set[w].lastUse = clock_;
            return set[w];
        }
        if (!set[w].valid || set[w].lastUse < victim->lastUse) victim = set + w;
        if (!set[w].valid) break;
    }
    if (victim->sums.capacity() < values) {
        const size_t limit = std::min(room_, kMaxBytes);
        const size_t grow = (values - victim->sums.capacity()) * sizeof(uint16_t);
        if (bytes_ + grow > limit) {
            // Full: start again from an empty store (a pen's sizes drift, old sums rarely
            // come back).
            for (DabRowSums& r : slots_) {
                bytes_ -= SlotBytes(r);
                r.sums = {};
                r.valid = false;
            }
            if (bytes_ + values * sizeof(uint16_t) > limit) return asWork();
        }
        bytes_ -= SlotBytes(*victim);
        victim->sums = std::vector<uint16_t>(values);
        bytes_ += SlotBytes(*victim);
    } else {
        victim->sums.resize(values);
    }
    victim->valid = false;
    victim->key = key;
    victim->lastUse = clock_;
    used_ = true;
    return *victim;
}

bool ShapeFromRowSums(const uint8_t* tip, const TipRuns* tipRuns, const DabGeometry& g, DabScratch& scratch,
                      uint16_t* cells, int32_t* rowLo, int32_t* rowHi) {
    if (g.sn != 0 || g.s != 4 || g.height > 16 || g.u == 0) return false;
    const int h = g.h;
    const int64_t step = std::abs(int64_t{g.u});
    // Worth it while a pixel row's sample rows read few texels besides those sampled
    // (building costs a pass over them) and the dab is small enough that reading its
    // samples one by one costs more than adding kept sums.
    if (step > 96 * 4096 || int64_t{h} * 4096 > 64 * step) return false;
#if !defined(__SSE2__)
    return false;
#else
    const int lanes = g.height <= 8 ? 8 : 16;
    const int stride = g.height;
    const size_t values = (static_cast<size_t>(h) + 1) * stride + 16;
    const DabRowSumsKey key{tipRuns ? tipRuns->print : 0, h, g.s, g.u, g.row0, g.height};
    DabRowSums& rs = scratch.rowSums.Slot(key, values, tipRuns != nullptr);
    if (!rs.valid) {
        SampleRows sr;
        rs.rowsHit = FindSampleRows(tip, h, g.row0, g.u, g.height, sr);
        // Adding whole rows costs about a third of an operation per texel, runs some six
        // per run; the running sum down the columns is paid either way.
        int64_t rows = 0, runCount = 0;
        if (tipRuns && tipRuns->side == h)
            for (int py = 0; py < g.height; ++py)
                for (int k = 0; k < sr.nr[py]; ++k) {
                    const int r = sr.index[py][k];
                    runCount += tipRuns->rowRuns[r + 1] - tipRuns->rowRuns[r];
                    ++rows;
                }
        if (tipRuns && tipRuns->side == h && 6 * runCount < rows * h / 3) {
            std::vector<uint16_t>& diff = scratch.rowSumsDiff;
            const size_t diffValues = (static_cast<size_t>(h) + 1) * lanes;
            if (diff.size() < diffValues) diff.assign(diffValues, 0);
            BuildRowSumsFromRuns(sr, *tipRuns, h, g.height, lanes, diff.data(), rs.sums.data());
        } else {
            BuildRowSums(sr, h, g.height, lanes, rs.sums.data());
        }
        rs.valid = true;
    }
    const uint16_t* sums = rs.sums.data();

    // Each pixel column's 16 sample columns, as offsets into the sums (off the tip: the
    // zero column h).
    const int width = g.width;
    const __m128i shift8 = _mm_cvtsi32_si128(8);
    alignas(16) uint16_t hitMask[16];
    for (int py = 0; py < 16; ++py) hitMask[py] = (rs.rowsHit >> py) & 1 ? 0x100 : 0;
    const __m128i hitLo = _mm_load_si128(reinterpret_cast<const __m128i*>(hitMask));
    const __m128i hitHi = _mm_load_si128(reinterpret_cast<const __m128i*>(hitMask + 8));
    alignas(16) uint16_t column[16];
    int64_t pos = g.col0;
    int hitLoPx = width, hitHiPx = 0;  // the pixel columns a sample of which reads the tip
    for (int px = 0; px < width; ++px) {
        __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
        bool hit = false;
        for (int i = 0; i < kN; ++i, pos += g.u) {
            const int64_t c = pos >> 12;
            const bool in = static_cast<uint64_t>(c) < static_cast<uint64_t>(h);
            hit |= in;
            const uint16_t* v = sums + static_cast<size_t>(in ? c : h) * stride;
            lo = _mm_add_epi16(lo, _mm_loadu_si128(reinterpret_cast<const __m128i*>(v)));
            if (lanes == 16) hi = _mm_add_epi16(hi, _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 8)));
        }
        lo = _mm_srl_epi16(lo, shift8);
        hi = _mm_srl_epi16(hi, shift8);
        if (hit) {
            hitLoPx = std::min(hitLoPx, px);
            hitHiPx = px + 1;
            lo = _mm_or_si128(lo, hitLo);
            hi = _mm_or_si128(hi, hitHi);
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(column), lo);
        _mm_store_si128(reinterpret_cast<__m128i*>(column + 8), hi);
        for (int py = 0; py < g.height; ++py) cells[static_cast<size_t>(py) * width + px] = column[py];
    }
    // Those columns are one stretch (the samples walk one way), touched in every row a
    // sample row of which reads the tip; nothing else is.
    for (int py = 0; py < g.height; ++py) {
        const bool rowHit = hitLoPx < hitHiPx && (rs.rowsHit >> py) & 1;
        rowLo[py] = rowHit ? hitLoPx : 0;
        rowHi[py] = rowHit ? hitHiPx : 0;
    }
    return true;
#endif
}

}  // namespace nibora

#include "draw/dab_rotated.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace nibora {

namespace {

// Stretches a tip's cut lines may take (6 bytes each) before they are given up for it.
constexpr size_t kMaxLineStretches = size_t{1} << 17;

// floor(a / b) for b != 0, given 1 / b. The quotient is estimated in floating point (a
// hardware integer division costs several times more, and this runs four times for every
// sample row of a rotated dab) and then put right exactly.
int64_t FloorDiv(int64_t a, int64_t b, double inverseB) {
    // Truncated; the steps below make it the floor.
    int64_t q = static_cast<int64_t>(static_cast<double>(a) * inverseB);
    if (b > 0) {
        while (q * b > a) --q;
        while ((q + 1) * b <= a) ++q;
    } else {
        while (q * b < a) --q;
        while ((q + 1) * b >= a) ++q;
    }
    return q;
}

// The integers i with lo <= a + i * step <= hi, as [first, end); inverseStep = 1 / step
// when step != 0.
void SolveRange(int64_t a, int64_t step, double inverseStep, int64_t lo, int64_t hi, int64_t& first,
                int64_t& end) {
    if (step == 0) {
        const bool all = a >= lo && a <= hi;
        first = all ? INT64_MIN / 4 : 0;
        end = all ? INT64_MAX / 4 : 0;
    } else if (step > 0) {
        first = -FloorDiv(a - lo, step, inverseStep);  // ceil((lo - a) / step)
        end = FloorDiv(hi - a, step, inverseStep) + 1;
    } else {
        first = -FloorDiv(a - hi, step, inverseStep);  // ceil((hi - a) / step)
        end = FloorDiv(lo - a, step, inverseStep) + 1;
    }
}

// Offsets into the tip (row * h + column) of count samples starting at tip position (c, r)
// and stepping by (u, sn), all inside the tip. Out has room for count rounded up to 4.
void SampleOffsets(int32_t c, int32_t r, int32_t u, int32_t sn, int h, int count, int32_t* out) {
    int k = 0;
#if defined(__SSE2__)
    if (h < 32768) {
        // Column in the low and row in the high half of each lane; one multiply-add
        // forms row * h + column. Lanes past the run compute values nobody reads.
        const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
        const __m128i uv = _mm_set1_epi32(u), snv = _mm_set1_epi32(sn);
        // lane * step, as the low halves of 32 x 32 bit products (wrapping past the run).
        auto times = [&](__m128i step) {
            const __m128i even = _mm_mul_epu32(step, lane);
            const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(step, 32), _mm_srli_epi64(lane, 32));
            return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                      _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
        };
        __m128i cv = _mm_add_epi32(_mm_set1_epi32(c), times(uv));
        __m128i rv = _mm_add_epi32(_mm_set1_epi32(r), times(snv));
        const __m128i cStep = _mm_slli_epi32(uv, 2), rStep = _mm_slli_epi32(snv, 2);
        const __m128i highHalf = _mm_set1_epi32(static_cast<int32_t>(0xFFFF0000u));
        const __m128i factors = _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(h) << 16) | 1u));
        for (; k < count; k += 4) {
            const __m128i packed =
                _mm_or_si128(_mm_srli_epi32(cv, 12), _mm_and_si128(_mm_slli_epi32(rv, 4), highHalf));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_madd_epi16(packed, factors));
            cv = _mm_add_epi32(cv, cStep);
            rv = _mm_add_epi32(rv, rStep);
        }
        return;
    }
#endif
    for (; k < count; ++k) {
        out[k] = (r >> 12) * h + (c >> 12);
        c += u;
        r += sn;
    }
}

// Adds to acc[px] for px in [pxFirst, pxEnd) the kN texels at the next offsets of each.
template <int kN>
const int32_t* WholePixelSums(const uint8_t* tip, const int32_t* k, int64_t pxFirst, int64_t pxEnd, uint32_t* acc) {
    for (int64_t px = pxFirst; px < pxEnd; ++px, k += kN) {
        uint32_t sum = 0;
        for (int i = 0; i < kN; ++i) sum += tip[k[i]];
        acc[px] += sum;
    }
    return k;
}

#if defined(__SSE2__)
// As WholePixelSums, the offsets formed four at a time in registers (tip side below
// 32768) from the tip position (c, r) of the first sample.
template <int kN>
void WholePixelSumsDirect(const uint8_t* tip, int32_t c, int32_t r, int32_t u, int32_t sn, int h, int64_t pxFirst,
                          int64_t pxEnd, uint32_t* acc) {
    auto lanes = [](int32_t start, int32_t step) {
        const uint32_t s0 = static_cast<uint32_t>(start), d = static_cast<uint32_t>(step);
        return _mm_setr_epi32(static_cast<int32_t>(s0), static_cast<int32_t>(s0 + d),
                              static_cast<int32_t>(s0 + 2 * d), static_cast<int32_t>(s0 + 3 * d));
    };
    __m128i cv = lanes(c, u), rv = lanes(r, sn);
    const __m128i cStep = _mm_set1_epi32(static_cast<int32_t>(4 * static_cast<uint32_t>(u)));
    const __m128i rStep = _mm_set1_epi32(static_cast<int32_t>(4 * static_cast<uint32_t>(sn)));
    const __m128i highHalf = _mm_set1_epi32(static_cast<int32_t>(0xFFFF0000u));
    const __m128i factors = _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(h) << 16) | 1u));
    for (int64_t px = pxFirst; px < pxEnd; ++px) {
        uint32_t sum = 0;
        for (int q = 0; q < kN / 4; ++q) {
            const __m128i packed =
                _mm_or_si128(_mm_srli_epi32(cv, 12), _mm_and_si128(_mm_slli_epi32(rv, 4), highHalf));
            const __m128i offsets = _mm_madd_epi16(packed, factors);
            const uint64_t lo = static_cast<uint64_t>(_mm_cvtsi128_si64(offsets));
            const uint64_t hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(offsets, offsets)));
            sum += tip[static_cast<uint32_t>(lo)] + tip[lo >> 32] + tip[static_cast<uint32_t>(hi)] + tip[hi >> 32];
            cv = _mm_add_epi32(cv, cStep);
            rv = _mm_add_epi32(rv, rStep);
        }
        acc[px] += sum;
    }
}
#endif

}  // namespace

// Sample (i, j) of the whole box (i across, j down) sits at tip position
// col = col0 + i u - j sn, row = row0 + i sn + j u. Along one sample row both are linear
// in i, so the samples that fall inside the tip form one run, found by solving the two
// bounds; only those are read, and samples outside it are never visited.
static void ShapeRotatedRuns(const uint8_t* tip, const DabGeometry& g, DabScratch& scratch, uint16_t* cells) {
    const int n = 1 << g.s;
    const int h = g.h;
    const int64_t limit = int64_t{h} * 4096 - 1;
    const int64_t columns = int64_t{g.width} * n;
    scratch.acc32.resize(g.width);
    scratch.touched.resize(g.width);
    uint32_t* acc = scratch.acc32.data();
    uint8_t* touched = scratch.touched.data();
    scratch.sampleIndex.resize(static_cast<size_t>(columns) + 4);
    int32_t* index = scratch.sampleIndex.data();
    const double inverseU = g.u != 0 ? 1.0 / g.u : 0.0;
    const double inverseSn = g.sn != 0 ? 1.0 / g.sn : 0.0;
    for (int py = 0; py < g.height; ++py) {
        std::fill(acc, acc + g.width, 0u);
        std::fill(touched, touched + g.width, uint8_t{0});
        for (int jj = 0; jj < n; ++jj) {
            const int64_t j = int64_t{py} * n + jj;
            const int64_t colStart = g.col0 - j * g.sn;
            const int64_t rowStart = g.row0 + j * g.u;
            int64_t f1, e1, f2, e2;
            SolveRange(colStart, g.u, inverseU, 0, limit, f1, e1);
            SolveRange(rowStart, g.sn, inverseSn, 0, limit, f2, e2);
            const int64_t first = std::max({f1, f2, int64_t{0}});
            const int64_t end = std::min({e1, e2, columns});
            if (first >= end) continue;
            // Pixels the run covers whole take n samples each; the first and last may
            // take part of theirs.
            const int64_t fullFirst = std::min(end, ((first + n - 1) >> g.s) << g.s);
            const int64_t fullEnd = std::max(fullFirst, (end >> g.s) << g.s);
            auto at = [&](int64_t i, int32_t& c, int32_t& r) {
                c = static_cast<int32_t>(colStart + i * g.u);
                r = static_cast<int32_t>(rowStart + i * g.sn);
            };
            int32_t c, r;
#if defined(__SSE2__)
            // With 16 samples a pixel the runs are short (small dabs) and forming all
            // offsets ahead measured faster.
            if (h < 32768 && n < 16) {
                auto partial = [&](int64_t from, int64_t to) {
                    at(from, c, r);
                    uint32_t sum = 0;
                    for (int64_t i = from; i < to; ++i, c += g.u, r += g.sn) sum += tip[(r >> 12) * h + (c >> 12)];
                    acc[from >> g.s] += sum;
                };
                if (first < fullFirst) partial(first, fullFirst);
                if (fullFirst < fullEnd) {
                    at(fullFirst, c, r);
                    switch (n) {
                        case 4: WholePixelSumsDirect<4>(tip, c, r, g.u, g.sn, h, fullFirst >> g.s, fullEnd >> g.s, acc); break;
                        default: WholePixelSumsDirect<8>(tip, c, r, g.u, g.sn, h, fullFirst >> g.s, fullEnd >> g.s, acc); break;
                    }
                }
                if (fullEnd < end) partial(fullEnd, end);
                std::fill(touched + (first >> g.s), touched + ((end - 1) >> g.s) + 1, uint8_t{1});
                continue;
            }
#endif
            at(first, c, r);
            // The texel offsets of the run first, then the sums: the reads no longer wait
            // on the position arithmetic.
            SampleOffsets(c, r, g.u, g.sn, h, static_cast<int>(end - first), index);
            const int32_t* k = index;
            auto partial = [&](int64_t from, int64_t to) {
                uint32_t sum = 0;
                for (int64_t i = from; i < to; ++i) sum += tip[*k++];
                acc[from >> g.s] += sum;
            };
            if (first < fullFirst) partial(first, fullFirst);
            switch (n) {
                case 4: k = WholePixelSums<4>(tip, k, fullFirst >> g.s, fullEnd >> g.s, acc); break;
                case 8: k = WholePixelSums<8>(tip, k, fullFirst >> g.s, fullEnd >> g.s, acc); break;
                default: k = WholePixelSums<16>(tip, k, fullFirst >> g.s, fullEnd >> g.s, acc); break;
            }
            if (fullEnd < end) partial(fullEnd, end);
            std::fill(touched + (first >> g.s), touched + ((end - 1) >> g.s) + 1, uint8_t{1});
        }
        for (int px = 0; px < g.width; ++px)
            *cells++ = static_cast<uint16_t>((acc[px] >> (2 * g.s)) | (touched[px] ? 0x100 : 0));
    }
}


namespace {

// A block is 2^L x 2^L samples; c, r is the tip position (20.12) of its first sample.
struct BlockWalk {
    const uint16_t* map = nullptr;  // the framed tip and its uniform squares, at texel (0, 0)
    int stride = 0, h = 0;
    int32_t u = 0, sn = 0;
    // Per level: from the first sample's position to the least and greatest column and
    // row any sample of the block has, and to the first samples of the right and lower
    // halves.
    int32_t cLo[5] = {}, cHi[5] = {}, rLo[5] = {}, rHi[5] = {};
    int32_t halfU[5] = {}, halfSn[5] = {};

    // Texels outside the tip read the frame's 0; kInside: the texel is known to lie in the
    // tip or its frame.
    template <bool kInside>
    __attribute__((always_inline)) uint32_t Read(int32_t c, int32_t r) const {
        if constexpr (kInside) return map[(r >> 12) * stride + (c >> 12)] & 0xFF;
        const int tc = std::clamp(c >> 12, -1, h), tr = std::clamp(r >> 12, -1, h);
        return map[tr * stride + tc] & 0xFF;
    }

    // The value every sample of the texel box [cMin, cMax] x [rMin, rMax] reads (0 when
    // all of them miss the tip), or -1 when they may differ.
    template <bool kInside = false>
    int BoxValue(int cMin, int cMax, int rMin, int rMax) const {
        return UniformBoxValue<kInside>(map, stride, h, cMin, cMax, rMin, rMax);
    }

    // The sum over the block; kInside: all its samples are known to fall in the tip or its
    // frame.
    template <int L, bool kInside>
    uint32_t Sum(int32_t c, int32_t r) const {
        if constexpr (L == 1) {
            return Read<kInside>(c, r) + Read<kInside>(c + u, r + sn) + Read<kInside>(c - sn, r + u) +
                   Read<kInside>(c + u - sn, r + sn + u);
        } else {
            const int cMin = (c + cLo[L]) >> 12, cMax = (c + cHi[L]) >> 12;
            const int rMin = (r + rLo[L]) >> 12, rMax = (r + rHi[L]) >> 12;
            const int v = BoxValue<kInside>(cMin, cMax, rMin, rMax);
            if (v >= 0) return static_cast<uint32_t>(v) << (2 * L);
            const int32_t hu = halfU[L], hs = halfSn[L];
            constexpr int b = kTipBlocksFrame;
            if (kInside || (cMin >= -b && rMin >= -b && cMax < h + b && rMax < h + b))
                return Sum<L - 1, true>(c, r) + Sum<L - 1, true>(c + hu, r + hs) + Sum<L - 1, true>(c - hs, r + hu) +
                       Sum<L - 1, true>(c + hu - hs, r + hs + hu);
            return Sum<L - 1, false>(c, r) + Sum<L - 1, false>(c + hu, r + hs) + Sum<L - 1, false>(c - hs, r + hu) +
                   Sum<L - 1, false>(c + hu - hs, r + hs + hu);
        }
    }

    // Whether any of the 2^L x 2^L samples from (c, r) falls inside the tip. Each bound of
    // the tip is linear in the sample's (i, j), so over the grid it is best at a corner:
    // with at most one bound failing at some corner, the grid reaches the tip exactly when
    // a corner is inside. Otherwise (a corner of the tip near the grid) its quarters are
    // asked.
    bool Touched(int L, int32_t c, int32_t r) const {
        const int d = (1 << L) - 1;
        const int32_t cs[4] = {c, c + d * u, c - d * sn, c + d * (u - sn)};
        const int32_t rs[4] = {r, r + d * sn, r + d * u, r + d * (sn + u)};
        const int32_t limit = h * 4096 - 1;
        bool cLow = false, cHigh = false, rLow = false, rHigh = false;
        for (int k = 0; k < 4; ++k) {
            const bool a = cs[k] < 0, b = cs[k] > limit, e = rs[k] < 0, f = rs[k] > limit;
            if (!(a || b || e || f)) return true;
            cLow |= a;
            cHigh |= b;
            rLow |= e;
            rHigh |= f;
        }
        if (L == 0 || int{cLow} + cHigh + rLow + rHigh <= 1) return false;
        const int32_t hu = halfU[L], hs = halfSn[L];
        return Touched(L - 1, c, r) || Touched(L - 1, c + hu, r + hs) || Touched(L - 1, c - hs, r + hu) ||
               Touched(L - 1, c + hu - hs, r + hs + hu);
    }
};

// Extents over a grid of w x hgt samples from the first: least and greatest offsets of
// column and row.
void GridExtents(int32_t u, int32_t sn, int w, int hgt, int32_t& cLo, int32_t& cHi, int32_t& rLo, int32_t& rHi) {
    const int32_t a = (w - 1) * u, b = -(hgt - 1) * sn, e = (w - 1) * sn, f = (hgt - 1) * u;
    cLo = std::min(0, a) + std::min(0, b);
    cHi = std::max(0, a) + std::max(0, b);
    rLo = std::min(0, e) + std::min(0, f);
    rHi = std::max(0, e) + std::max(0, f);
}

// Fills the tw x th cells from (tx, ty) with one cell when the samples of all those pixels
// read one value (texel box cMin..cMax, rMin..rMax); false when they may not.
template <bool kExactTouched>
bool FillUniform(const BlockWalk& w, int cMin, int cMax, int rMin, int rMax, int width, int tx, int ty, int tw, int th,
                 uint16_t* cells) {
    const int v = w.BoxValue(cMin, cMax, rMin, rMax);
    if (v < 0) return false;
    const bool inside = cMin >= 0 && rMin >= 0 && cMax < w.h && rMax < w.h;
    const bool outside = cMax < 0 || rMax < 0 || cMin >= w.h || rMin >= w.h;
    // A 0 straddling the tip's edge leaves the touched bits to each pixel.
    if (kExactTouched && v == 0 && !inside && !outside) return false;
    const bool touched = v != 0 || (kExactTouched && inside);
    const uint16_t cell = static_cast<uint16_t>(v | (touched ? 0x100 : 0));
    for (int py = ty; py < ty + th; ++py) std::fill(cells + py * width + tx, cells + py * width + tx + tw, cell);
    return true;
}

// Groups of 16 x 16 pixels are tried whole, then groups of 4 x 4, then each pixel; in
// boxes of up to 8 x 8 pixels (every group there holds edge pixels) only each pixel.
template <int S, bool kExactTouched>
void ShapeBlocks(const BlockWalk& w, const DabGeometry& g, uint16_t* cells) {
    constexpr int n = 1 << S;
    const int32_t pu = n * g.u, psn = n * g.sn;  // one pixel across
    // Extents of whole groups of 16 and of 4 pixels a side.
    int32_t e16[4], e4[4];
    GridExtents(g.u, g.sn, 16 * n, 16 * n, e16[0], e16[1], e16[2], e16[3]);
    GridExtents(g.u, g.sn, 4 * n, 4 * n, e4[0], e4[1], e4[2], e4[3]);
    auto tryWhole = [&](int tx, int ty, int tw, int th, int side, const int32_t* whole) {
        const int32_t c = g.col0 + tx * pu - ty * psn, r = g.row0 + tx * psn + ty * pu;
        int32_t e[4];
        if (tw == side && th == side)
            std::copy(whole, whole + 4, e);
        else
            GridExtents(g.u, g.sn, tw * n, th * n, e[0], e[1], e[2], e[3]);
        return FillUniform<kExactTouched>(w, (c + e[0]) >> 12, (c + e[1]) >> 12, (r + e[2]) >> 12, (r + e[3]) >> 12,
                                          g.width, tx, ty, tw, th, cells);
    };
    const bool large = g.width > 8 || g.height > 8;
    for (int by = 0; by < g.height; by += 16) {
        const int bh = std::min(16, g.height - by);
        for (int bx = 0; bx < g.width; bx += 16) {
            const int bw = std::min(16, g.width - bx);
            if (large && tryWhole(bx, by, bw, bh, 16, e16)) continue;
            for (int ty = by; ty < by + bh; ty += 4) {
                const int th = std::min(4, by + bh - ty);
                for (int tx = bx; tx < bx + bw; tx += 4) {
                    const int tw = std::min(4, bx + bw - tx);
                    if (large && tryWhole(tx, ty, tw, th, 4, e4)) continue;
                    for (int py = ty; py < ty + th; ++py) {
                        uint16_t* row = cells + py * g.width;
                        int32_t pc = g.col0 + tx * pu - py * psn, pr = g.row0 + tx * psn + py * pu;
                        for (int px = tx; px < tx + tw; ++px, pc += pu, pr += psn) {
                            const uint32_t sum = w.template Sum<S, false>(pc, pr);
                            const bool touched = sum != 0 || (kExactTouched && w.Touched(S, pc, pr));
                            row[px] = static_cast<uint16_t>((sum >> (2 * S)) | (touched ? 0x100 : 0));
                        }
                    }
                }
            }
        }
    }
}

// The dab angle in whole degrees that steps (u, sn) come from.
int StepAngle(int32_t u, int32_t sn) {
    const double a = std::atan2(-static_cast<double>(sn), static_cast<double>(u)) * (180 / 3.14159265358979323846);
    const int d = static_cast<int>(std::lround(a)) % 360;
    return d < 0 ? d + 360 : d;
}

// ceil(x) brought into [0, hi].
inline int CeilWithin(double x, int hi) {
    x = x < 0 ? 0 : (x > hi ? hi : x);
    const int i = static_cast<int>(x);
    return i + (i < x);
}

// The sample indices where the four stretches of a band of the common form end (draw/
// tip_lines.h): ceil(base + ends[k] cellSamples), brought into [0, columns].
inline void CommonBandBounds(const float* ends, float base, float cellSamples, int columns, int* out) {
#if defined(__SSE2__)
    __m128 x = _mm_add_ps(_mm_set1_ps(base), _mm_mul_ps(_mm_loadu_ps(ends), _mm_set1_ps(cellSamples)));
    x = _mm_min_ps(_mm_max_ps(x, _mm_setzero_ps()), _mm_set1_ps(static_cast<float>(columns)));
    const __m128i t = _mm_cvttps_epi32(x);
    // One more where the truncation fell short (the comparison's all-ones is -1).
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_sub_epi32(t, _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(t), x))));
#else
    for (int k = 0; k < 4; ++k) {
        const float x = std::min(std::max(base + ends[k] * cellSamples, 0.f), static_cast<float>(columns));
        const int t = static_cast<int>(x);
        out[k] = t + (static_cast<float>(t) < x);
    }
#endif
}

// Every sample row is a line along the tip's cut lines (draw/tip_lines.h), within one band
// of them: its samples in a stretch of one value are counted, those in a stretch where
// values change are read. Counts reach the pixels through their first and last pixel and a
// running difference for the pixels they fill whole.
template <int S>
struct LinesDab {
    static constexpr int kReadAhead = 2;  // samples of a changing stretch read without a branch each
    const TipLines* lines = nullptr;
    const uint8_t* texels = nullptr;  // texel (0, 0) of the framed texels
    int stride = 0, h = 0, columns = 0;
    int32_t col0 = 0, row0 = 0, u = 0, sn = 0;
    // Sample row j lies in band (bandAt0 + j bandAtJ) and reaches cell 0 at sample index
    // (base0 + j baseJ); one cell is cellSamples samples.
    double bandAt0 = 0, bandAtJ = 0, base0 = 0, baseJ = 0, cellSamples = 0;
    uint32_t* acc = nullptr;
    uint32_t* diff = nullptr;
    // Eight rows at a time (EightRows): per pixel boundary k (sample k << S) of the pixel row
    // eight lane sums, and the differences from k to k - 1 of a slope and an offset, the
    // lanes' sum of samples before the boundary being the sum of the eight plus slope
    // times the sample plus offset.
    int width = 0;
    uint32_t* bound = nullptr;
    uint32_t* slopeDiff = nullptr;
    uint32_t* offsetDiff = nullptr;
#if defined(__x86_64__) && defined(__GNUC__)
    __attribute__((target("avx2"))) void Boundaries(const __m256i* ends, __m256i v, const __m256i* val,
                                                    __m256i active) const;
#endif

    // Adds value v for the samples [i0, i1), without branches on where they fall: an empty
    // stretch adds 0, a stretch within one pixel nothing through the differences.
    __attribute__((always_inline)) void AddUniform(uint32_t v, int i0, int i1) const {
        const int p0 = i0 >> S, p1 = std::max(p0, (i1 - 1) >> S);
        const uint32_t far = p1 > p0;
        acc[p0] += v * static_cast<uint32_t>(std::min(i1, (p0 + 1) << S) - i0);
        acc[p1] += v * far * static_cast<uint32_t>(i1 - (p1 << S));
        diff[p0 + 1] += (v << S) * far;
        diff[p1] -= (v << S) * far;
    }
    __attribute__((always_inline)) uint32_t Read(int32_t c, int32_t r) const {
        return texels[std::clamp(r >> 12, -1, h) * stride + std::clamp(c >> 12, -1, h)];
    }
    // Reads the samples [i0, i1) of the row starting at (c0, r0); positions are clamped to
    // the frame (the stretches where values change lie within a few texels of the tip).
    void ReadChanging(int32_t c0, int32_t r0, int i0, int i1) const {
        int32_t c = c0 + i0 * u, r = r0 + i0 * sn;
        for (int k = 0; k < kReadAhead; ++k, c += u, r += sn) acc[(i0 + k) >> S] += Read(c, r) & (i0 + k < i1 ? 0xFFu : 0u);
        for (int i = i0 + kReadAhead; i < i1; ++i, c += u, r += sn) acc[i >> S] += Read(c, r);
    }
    void Row(int j) const {
        const double bandAt = bandAt0 + j * bandAtJ;
        if (!(bandAt >= 0 && bandAt < lines->bands)) return;
        const int band = static_cast<int>(bandAt);
        const int32_t c0 = col0 - j * sn, r0 = row0 + j * u;
        const double base = base0 + j * baseJ;
        const int common = lines->bandValue[band];
        if (common >= 0) {
            int ends[4];
            CommonBandBounds(lines->bandEnds.data() + 4 * static_cast<size_t>(band), static_cast<float>(base),
                             static_cast<float>(cellSamples), columns, ends);
            ReadChanging(c0, r0, ends[0], ends[1]);
            AddUniform(static_cast<uint32_t>(common), ends[1], ends[2]);
            ReadChanging(c0, r0, ends[2], ends[3]);
            return;
        }
        int i0 = CeilWithin(base, columns);
        for (int q = lines->bandStart[band], qEnd = lines->bandStart[band + 1]; q < qEnd; ++q) {
            const int i1 = CeilWithin(base + lines->stretchEnd[q] * cellSamples, columns);
            const int v = lines->stretchValue[q];
            if (v > 0)
                AddUniform(static_cast<uint32_t>(v), i0, i1);
            else if (v < 0)
                ReadChanging(c0, r0, i0, i1);
            i0 = i1;
        }
    }
};

#if defined(__x86_64__) && defined(__GNUC__)
#define NIBORA_LINES_AVX2 1
// Eight sample rows from j0 at once, as LinesDab::Row does each (the same stretches, so the
// same sums); returns the lanes whose band is not of the common form, left to Row.
// a + j b for the eight rows j, worked out in double and kept in float.
__attribute__((target("avx2"))) inline __m256 EightLinear(__m256d jLo, __m256d jHi, double a, double b) {
    const __m256d av = _mm256_set1_pd(a), bv = _mm256_set1_pd(b);
    const __m128 lo = _mm256_cvtpd_ps(_mm256_add_pd(av, _mm256_mul_pd(jLo, bv)));
    const __m128 hi = _mm256_cvtpd_ps(_mm256_add_pd(av, _mm256_mul_pd(jHi, bv)));
    return _mm256_set_m128(hi, lo);
}

template <int S>
__attribute__((target("avx2"))) unsigned EightRows(const LinesDab<S>& d, int j0) {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i jv = _mm256_add_epi32(_mm256_set1_epi32(j0), lane);
    const __m256d jLo = _mm256_cvtepi32_pd(_mm256_castsi256_si128(jv));
    const __m256d jHi = _mm256_cvtepi32_pd(_mm256_extracti128_si256(jv, 1));
    const __m256 bandAt = EightLinear(jLo, jHi, d.bandAt0, d.bandAtJ);
    const __m256 inRange = _mm256_and_ps(_mm256_cmp_ps(bandAt, _mm256_setzero_ps(), _CMP_GE_OQ),
                                         _mm256_cmp_ps(bandAt, _mm256_set1_ps(static_cast<float>(d.lines->bands)), _CMP_LT_OQ));
    const __m256i band = _mm256_and_si256(_mm256_cvttps_epi32(bandAt), _mm256_castps_si256(inRange));
    // The bands' words (TipLines::bandRecord), four in each of two reads, split into their
    // low and high halves.
    const long long* records = reinterpret_cast<const long long*>(d.lines->bandRecord.data());
    const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i words0 =
        _mm256_permutevar8x32_epi32(_mm256_i32gather_epi64(records, _mm256_castsi256_si128(band), 8), split);
    const __m256i words1 =
        _mm256_permutevar8x32_epi32(_mm256_i32gather_epi64(records, _mm256_extracti128_si256(band, 1), 8), split);
    const __m256i low = _mm256_permute2x128_si256(words0, words1, 0x20);
    const __m256i high = _mm256_permute2x128_si256(words0, words1, 0x31);
    // Lanes that add nothing here: out of range, or left to Row.
    const __m256 common =
        _mm256_andnot_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(high, _mm256_set1_epi32(-1))), inRange);
    const unsigned left = static_cast<unsigned>(_mm256_movemask_ps(_mm256_andnot_ps(common, inRange)));
    const __m256i twelve = _mm256_set1_epi32(0xFFF);
    const __m256i endCells[4] = {_mm256_and_si256(low, _mm256_set1_epi32(0xFFFF)), _mm256_srli_epi32(low, 16),
                                 _mm256_and_si256(high, twelve), _mm256_and_si256(_mm256_srli_epi32(high, 12), twelve)};
    const __m256 base = EightLinear(jLo, jHi, d.base0, d.baseJ);
    const __m256 cell = _mm256_set1_ps(static_cast<float>(d.cellSamples));
    const __m256 top = _mm256_set1_ps(static_cast<float>(d.columns));
    __m256i ends[4];
    for (int k = 0; k < 4; ++k) {
        __m256 x = _mm256_add_ps(base, _mm256_mul_ps(_mm256_cvtepi32_ps(endCells[k]), cell));
        x = _mm256_min_ps(_mm256_max_ps(x, _mm256_setzero_ps()), top);
        const __m256i t = _mm256_cvttps_epi32(x);
        // Lanes that add nothing get empty stretches at 0.
        ends[k] = _mm256_and_si256(_mm256_sub_epi32(t, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(t), x, _CMP_LT_OQ))),
                                   _mm256_castps_si256(common));
    }
    const __m256i c0 = _mm256_sub_epi32(_mm256_set1_epi32(d.col0), _mm256_mullo_epi32(jv, _mm256_set1_epi32(d.sn)));
    const __m256i r0 = _mm256_add_epi32(_mm256_set1_epi32(d.row0), _mm256_mullo_epi32(jv, _mm256_set1_epi32(d.u)));
    const __m256i uv = _mm256_set1_epi32(d.u), snv = _mm256_set1_epi32(d.sn);
    const __m256i lowBound = _mm256_set1_epi32(-1), highBound = _mm256_set1_epi32(d.h);
    const __m256i strideV = _mm256_set1_epi32(d.stride), byte = _mm256_set1_epi32(0xFF);
    // The first samples of both changing stretches, four reads a lane.
    __m256i val[4];
    for (int h = 0; h < 2; ++h)
        for (int k = 0; k < 2; ++k) {
            const __m256i i = _mm256_add_epi32(ends[2 * h], _mm256_set1_epi32(k));
            const __m256i in = _mm256_cmpgt_epi32(ends[2 * h + 1], i);
            val[2 * h + k] = _mm256_setzero_si256();
            if (_mm256_testz_si256(in, in)) continue;
            const __m256i c = _mm256_add_epi32(c0, _mm256_mullo_epi32(i, uv));
            const __m256i r = _mm256_add_epi32(r0, _mm256_mullo_epi32(i, snv));
            const __m256i tc = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(c, 12), lowBound), highBound);
            const __m256i tr = _mm256_min_epi32(_mm256_max_epi32(_mm256_srai_epi32(r, 12), lowBound), highBound);
            const __m256i offset = _mm256_add_epi32(_mm256_mullo_epi32(tr, strideV), tc);
            const __m256i texel = _mm256_i32gather_epi32(reinterpret_cast<const int*>(d.texels), offset, 1);
            val[2 * h + k] = _mm256_and_si256(_mm256_and_si256(texel, byte), in);
        }
    const __m256i v = _mm256_and_si256(_mm256_srli_epi32(high, 24), _mm256_castps_si256(common));
    // Changing stretches longer than the samples read above.
    const __m256i two = _mm256_set1_epi32(2);
    const unsigned longLeft = static_cast<unsigned>(
        _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_sub_epi32(ends[1], ends[0]), two))));
    const unsigned longRight = static_cast<unsigned>(
        _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_sub_epi32(ends[3], ends[2]), two))));
    if (longLeft | longRight) {
        alignas(32) int32_t e[4][8];
        for (int k = 0; k < 4; ++k) _mm256_store_si256(reinterpret_cast<__m256i*>(e[k]), ends[k]);
        for (int l = 0; l < 8; ++l)
            for (int h = 0; h < 2; ++h)
                if (((h ? longRight : longLeft) >> l) & 1) {
                    const int j = j0 + l;
                    const int32_t cs = d.col0 - j * d.sn, rs = d.row0 + j * d.u;
                    int32_t c = cs + (e[2 * h][l] + 2) * d.u, r = rs + (e[2 * h][l] + 2) * d.sn;
                    for (int i = e[2 * h][l] + 2; i < e[2 * h + 1][l]; ++i, c += d.u, r += d.sn) d.acc[i >> S] += d.Read(c, r);
                }
    }
    // Lanes that add anything: a value, or samples read (the others' ends may lie anywhere).
    const __m256i zero = _mm256_setzero_si256();
    const __m256i active = _mm256_or_si256(
        _mm256_cmpgt_epi32(v, zero),
        _mm256_or_si256(_mm256_cmpgt_epi32(ends[1], ends[0]), _mm256_cmpgt_epi32(ends[3], ends[2])));
    if (_mm256_testz_si256(active, active)) return left;
    d.Boundaries(ends, v, val, active);
    return left;
}

// Lane sums and extremes of eight 32-bit lanes.
__attribute__((target("avx2"))) inline uint32_t LaneSum(__m256i x) {
    __m128i y = _mm_add_epi32(_mm256_castsi256_si128(x), _mm256_extracti128_si256(x, 1));
    y = _mm_add_epi32(y, _mm_shuffle_epi32(y, _MM_SHUFFLE(1, 0, 3, 2)));
    y = _mm_add_epi32(y, _mm_shuffle_epi32(y, _MM_SHUFFLE(2, 3, 0, 1)));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(y));
}
__attribute__((target("avx2"))) inline int LaneMin(__m256i x) {
    __m128i y = _mm_min_epi32(_mm256_castsi256_si128(x), _mm256_extracti128_si256(x, 1));
    y = _mm_min_epi32(y, _mm_shuffle_epi32(y, _MM_SHUFFLE(1, 0, 3, 2)));
    y = _mm_min_epi32(y, _mm_shuffle_epi32(y, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(y);
}
__attribute__((target("avx2"))) inline int LaneMax(__m256i x) {
    __m128i y = _mm_max_epi32(_mm256_castsi256_si128(x), _mm256_extracti128_si256(x, 1));
    y = _mm_max_epi32(y, _mm_shuffle_epi32(y, _MM_SHUFFLE(1, 0, 3, 2)));
    y = _mm_max_epi32(y, _mm_shuffle_epi32(y, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(y);
}

// Eight rows' stretches into the sums at the pixel boundaries. S(X), the sum of the rows'
// samples before sample X, is 0 up to the first sample any lane adds; from where every
// lane's stretch of one value has begun to where the first ends it is linear in X (all of
// the first reads, and the value once per sample past the stretch's start); past the last
// sample any lane adds it is their whole sum. Only the boundaries between those are worked
// out lane by lane.
template <int S>
__attribute__((target("avx2"))) void LinesDab<S>::Boundaries(const __m256i* ends, __m256i v, const __m256i* val,
                                                           __m256i active) const {
    constexpr int n = 1 << S;
    const __m256i big = _mm256_set1_epi32(0x7FFFFFFF);
    const int lo = LaneMin(_mm256_or_si256(ends[0], _mm256_andnot_si256(active, big)));
    const int a = LaneMax(_mm256_and_si256(ends[1], active));
    const int b = LaneMin(_mm256_or_si256(ends[2], _mm256_andnot_si256(active, big)));
    const int hi = LaneMax(_mm256_and_si256(ends[3], active));
    const __m256i first = _mm256_add_epi32(val[0], val[1]);
    const __m256i all = _mm256_add_epi32(_mm256_mullo_epi32(v, _mm256_sub_epi32(ends[2], ends[1])),
                                         _mm256_add_epi32(first, _mm256_add_epi32(val[2], val[3])));
    const int w = width;
    const int kLo = std::clamp((lo >> S) + 1, 1, w + 1), kA = std::clamp((a + n - 1) >> S, 1, w + 1);
    const int kHi = std::clamp((hi + n - 1) >> S, 1, w + 1);
    const int kB = b >= a ? std::clamp((b >> S) + 1, 1, w + 1) : kA;  // linear over [kA, kB)
    const __m256i e0b = _mm256_add_epi32(ends[0], _mm256_set1_epi32(1));
    const __m256i e2b = _mm256_add_epi32(ends[2], _mm256_set1_epi32(1));
    if (kA < kB) {
        const uint32_t slope = LaneSum(v);
        const uint32_t offset = LaneSum(first) - LaneSum(_mm256_mullo_epi32(v, ends[1]));
        slopeDiff[kA] += slope;
        slopeDiff[kB] -= slope;
        offsetDiff[kA] += offset;
        offsetDiff[kB] -= offset;
    }
    const int kC = std::max(kHi, kB);
    const int ranges[2][2] = {{kLo, kA}, {kB, kC}};
    for (const auto& range : ranges)
        for (int k = range[0]; k < range[1]; ++k) {
            const __m256i x = _mm256_set1_epi32(k << S);
            const __m256i t = _mm256_sub_epi32(_mm256_min_epi32(_mm256_max_epi32(x, ends[1]), ends[2]), ends[1]);
            __m256i sum = _mm256_mullo_epi32(v, t);
            sum = _mm256_add_epi32(sum, _mm256_and_si256(val[0], _mm256_cmpgt_epi32(x, ends[0])));
            sum = _mm256_add_epi32(sum, _mm256_and_si256(val[1], _mm256_cmpgt_epi32(x, e0b)));
            sum = _mm256_add_epi32(sum, _mm256_and_si256(val[2], _mm256_cmpgt_epi32(x, ends[2])));
            sum = _mm256_add_epi32(sum, _mm256_and_si256(val[3], _mm256_cmpgt_epi32(x, e2b)));
            __m256i* at = reinterpret_cast<__m256i*>(bound + 8 * k);
            _mm256_store_si256(at, _mm256_add_epi32(_mm256_load_si256(at), sum));
        }
    offsetDiff[kC] += LaneSum(all);
}
#endif

// Pixels a row may have for eight rows at a time (the boundary sums live on the stack); 8 x 8
// samples a pixel reach about 90.
constexpr int kMaxEightWidth = 128;

#if defined(NIBORA_LINES_AVX2)
// The sums before each pixel boundary (LinesDab::bound and the linear parts) as each
// pixel's sum, into acc.
template <int S>
__attribute__((target("avx2"))) void AddBoundarySums(const LinesDab<S>& d) {
    uint32_t slope = 0, offset = 0, before = 0;  // the sum before boundary 0 is 0
    for (int k = 1; k <= d.width; ++k) {
        slope += d.slopeDiff[k];
        offset += d.offsetDiff[k];
        const uint32_t at = LaneSum(_mm256_load_si256(reinterpret_cast<const __m256i*>(d.bound + 8 * k))) +
                            slope * static_cast<uint32_t>(k << S) + offset;
        d.acc[k - 1] += at - before;
        before = at;
    }
}
#endif

// False when the dab's steps stray too far from the lines' direction over one row (the band
// would not hold the whole row).
template <int S>
bool ShapeLines(const TipLines& lines, const DabGeometry& g, bool exactTouched, bool simd, DabScratch& scratch,
                uint16_t* cells) {
    constexpr int n = 1 << S;
    LinesDab<S> d;
    d.lines = &lines;
    d.columns = g.width * n;
    const double dx = lines.dirX, dy = lines.dirY, unit = 1.0 / 4096;
    // Along and across the lines per sample, and per sample row.
    const double alongI = (g.u * dx + g.sn * dy) * unit, acrossI = (g.sn * dx - g.u * dy) * unit;
    const double alongJ = (g.u * dy - g.sn * dx) * unit, acrossJ = (g.u * dx + g.sn * dy) * unit;
    if (!(alongI > 0) || std::abs(acrossI) * d.columns > kTipLinesMargin) return false;
    const double along0 = (g.col0 * dx + g.row0 * dy) * unit;
    const double across0 = (g.row0 * dx - g.col0 * dy) * unit + acrossI * (d.columns - 1) * 0.5;
    d.bandAt0 = (across0 - lines.pMin) / kTipLinesBand;
    d.bandAtJ = acrossJ / kTipLinesBand;
    d.base0 = (lines.sMin - along0) / alongI;
    d.baseJ = -alongJ / alongI;
    d.cellSamples = kTipLinesCell / alongI;
    d.stride = g.h + 2 * kTipLinesFrame;
    d.texels = lines.texels.data() + (d.stride + 1) * kTipLinesFrame;
    d.h = g.h;
    d.col0 = g.col0;
    d.row0 = g.row0;
    d.u = g.u;
    d.sn = g.sn;
    scratch.acc32.resize(g.width + 1);
    // One more each for an empty stretch at the row's end.
    scratch.diff.resize(g.width + 2);
    scratch.touched.resize(g.width);
    d.acc = scratch.acc32.data();
    d.diff = scratch.diff.data();
    uint32_t* acc = d.acc;
    uint32_t* diff = d.diff;
    uint8_t* touched = scratch.touched.data();
    const int64_t limit = int64_t{g.h} * 4096 - 1;
    const double inverseU = g.u != 0 ? 1.0 / g.u : 0.0;
    const double inverseSn = g.sn != 0 ? 1.0 / g.sn : 0.0;
#if defined(NIBORA_LINES_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    const bool eight = avx2 && simd && g.width < kMaxEightWidth && !lines.bandRecord.empty();
    alignas(32) uint32_t bound[8 * kMaxEightWidth];
    uint32_t slopeDiff[kMaxEightWidth + 1], offsetDiff[kMaxEightWidth + 1];
    d.width = g.width;
    d.bound = bound;
    d.slopeDiff = slopeDiff;
    d.offsetDiff = offsetDiff;
#endif
    for (int py = 0; py < g.height; ++py) {
        std::fill(acc, acc + g.width + 1, 0u);
        std::fill(diff, diff + g.width + 2, 0u);
        if (exactTouched) {
            std::fill(touched, touched + g.width, uint8_t{0});
            for (int jj = 0; jj < n; ++jj) {
                const int64_t j = int64_t{py} * n + jj;
                int64_t f1, e1, f2, e2;
                SolveRange(g.col0 - j * g.sn, g.u, inverseU, 0, limit, f1, e1);
                SolveRange(g.row0 + j * g.u, g.sn, inverseSn, 0, limit, f2, e2);
                const int64_t first = std::max({f1, f2, int64_t{0}});
                const int64_t end = std::min({e1, e2, int64_t{d.columns}});
                if (first < end) std::fill(touched + (first >> S), touched + ((end - 1) >> S) + 1, uint8_t{1});
            }
        }
#if defined(NIBORA_LINES_AVX2)
        if (eight) {
            std::fill(d.bound, d.bound + 8 * (g.width + 1), 0u);
            std::fill(d.slopeDiff, d.slopeDiff + g.width + 2, 0u);
            std::fill(d.offsetDiff, d.offsetDiff + g.width + 2, 0u);
            for (int jj = 0; jj < n; jj += 8)
                for (unsigned left = EightRows<S>(d, py * n + jj); left; left &= left - 1)
                    d.Row(py * n + jj + __builtin_ctz(left));
            AddBoundarySums<S>(d);
        } else
#endif
        {
            for (int jj = 0; jj < n; ++jj) d.Row(py * n + jj);
        }
        uint32_t running = 0;
        for (int px = 0; px < g.width; ++px) {
            running += diff[px];
            const uint32_t sum = acc[px] + running;
            const bool hit = exactTouched ? touched[px] != 0 : sum != 0;
            *cells++ = static_cast<uint16_t>((sum >> (2 * S)) | (hit ? 0x100 : 0));
        }
    }
    return true;
}

}  // namespace

bool ShapeRotatedLines(const TipLines& lines, const DabGeometry& g, bool exactTouched, bool simd, DabScratch& scratch,
                       uint16_t* cells) {
    if (!lines.valid || lines.side != g.h) return false;
    switch (g.s) {
        case 3: return ShapeLines<3>(lines, g, exactTouched, simd, scratch, cells);
        case 4: return ShapeLines<4>(lines, g, exactTouched, simd, scratch, cells);
        default: return false;
    }
}

// Any rotation. With the tip's uniform squares, blocks of samples whose texels are all
// alike are added whole and only the rest is split down to single samples; without
// them, every sample inside the tip is read.
void ShapeRotated(const uint8_t* tip, const TipBlocks* blocks, const DabGeometry& g, bool exactTouched,
                  DabScratch& scratch, uint16_t* cells) {
    if (!blocks || blocks->side != g.h || g.s < 2 || g.s > 4) {
        ShapeRotatedRuns(tip, g, scratch, cells);
        return;
    }
    const uint16_t* map = blocks->map.data() + (blocks->stride + 1) * kTipBlocksFrame;
    // With 4 x 4 samples a pixel (large dabs) the rows are long and the walk over
    // blocks measured faster.
    if (g.s >= 3) {
        const int angle = StepAngle(g.u, g.sn);
        TipLines& lines = blocks->lines;
        if (lines.angle != angle || lines.side != g.h) {
            lines.waitDabs = lines.waitAngle == angle ? lines.waitDabs + 1 : 1;
            lines.waitAngle = angle;
            if (lines.waitDabs >= kTipLinesAfterDabs) BuildTipLines(*blocks, angle, kMaxLineStretches, lines);
        }
        if (blocks->lines.valid &&
            ShapeRotatedLines(blocks->lines, g, exactTouched, true, scratch, cells))
            return;
    }
    BlockWalk w;
    w.map = map;
    w.stride = blocks->stride;
    w.h = g.h;
    w.u = g.u;
    w.sn = g.sn;
    for (int l = 0; l <= 4; ++l) {
        GridExtents(g.u, g.sn, 1 << l, 1 << l, w.cLo[l], w.cHi[l], w.rLo[l], w.rHi[l]);
        w.halfU[l] = l > 0 ? (1 << (l - 1)) * g.u : 0;
        w.halfSn[l] = l > 0 ? (1 << (l - 1)) * g.sn : 0;
    }
    switch (g.s * 2 + exactTouched) {
        case 4: ShapeBlocks<2, false>(w, g, cells); break;
        case 5: ShapeBlocks<2, true>(w, g, cells); break;
        case 6: ShapeBlocks<3, false>(w, g, cells); break;
        case 7: ShapeBlocks<3, true>(w, g, cells); break;
        case 8: ShapeBlocks<4, false>(w, g, cells); break;
        default: ShapeBlocks<4, true>(w, g, cells); break;
    }
}

}  // namespace nibora

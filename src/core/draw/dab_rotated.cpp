#include "draw/dab_rotated.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nibora {

namespace {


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
    uint32_t Read(int32_t c, int32_t r) const {
        if constexpr (kInside) return map[(r >> 12) * stride + (c >> 12)] & 0xFF;
        const int tc = std::clamp(c >> 12, -1, h), tr = std::clamp(r >> 12, -1, h);
        return map[tr * stride + tc] & 0xFF;
    }

    // The value every sample of the texel box [cMin, cMax] x [rMin, rMax] reads (0 when
    // all of them miss the tip), or -1 when they may differ.
    template <bool kInside = false>
    int BoxValue(int cMin, int cMax, int rMin, int rMax) const {
        if constexpr (!kInside) {
            cMin = std::max(cMin, -1);
            rMin = std::max(rMin, -1);
            cMax = std::min(cMax, h);
            rMax = std::min(rMax, h);
            if (cMin > cMax || rMin > rMax) return 0;
        }
        const int span = std::max(cMax - cMin, rMax - rMin);
        const int at = rMin * stride + cMin;
        const int e = map[at];
        return (e >> 8) > span ? (e & 0xFF) : -1;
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

}  // namespace

// Any rotation. With the tip's uniform squares, blocks of samples whose texels are all
// alike are added whole and only the rest is split down to single samples; without
// them, every sample inside the tip is read.
void ShapeRotated(const uint8_t* tip, const TipBlocks* blocks, const DabGeometry& g, bool exactTouched,
                  DabScratch& scratch, uint16_t* cells) {
    if (!blocks || blocks->side != g.h || g.s < 2 || g.s > 4) {
        ShapeRotatedRuns(tip, g, scratch, cells);
        return;
    }
    BlockWalk w;
    const int origin = (blocks->stride + 1) * kTipBlocksFrame;
    w.map = blocks->map.data() + origin;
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

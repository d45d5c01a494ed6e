/*
 * Fills a window rectangle by mapping each of its pixels back to a canvas position in fixed point
 * and reading the canvas there. RenderView clips the rectangle, copies the view into RenderParams
 * and picks the path. Without rotation the two axes are independent, so column lookups are
 * computed once and shared by the rows, and the lines are tinted in a second pass over finished
 * pixels. With rotation both coordinates change along a row, so one template steps them together
 * and tints line pixels while sampling. No state is kept between calls.
 */
#include "view/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nibora {

namespace {

// Truncation toward zero of a fixed-point position; saturates far outside any canvas.
int64_t TruncFixed(double v) {
    // Below 2^53, so a double holds it exactly, and well inside int64_t, so the casts below are
    // defined.
    constexpr double kLimit = 4.0e15;
    // Written as a negated comparison so that NaN enters this branch too; it becomes 0, since
    // casting it to an integer would be undefined.
    if (!(v > -kLimit)) return v != v ? 0 : -static_cast<int64_t>(kLimit);
    if (v >= kLimit) return static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(v);
}

// Integer division truncates toward zero, so a negative quotient with a remainder is lowered by
// one: -7 / 2 gives -3 and then -4.
int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
    const int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The columns c in [0, n) with 0 <= start + c * step < limit, as [lo, hi) (possibly empty).
void InsideSpan(int64_t start, int64_t step, int64_t limit, int32_t n, int32_t& lo, int32_t& hi) {
    // Each bound is solved by division, so no column has to be tested later. With start -5, step
    // 2, limit 10 and n 20, a becomes 3 (position 1) and b becomes 8 (column 7 is at 9, column 8
    // at 11).
    int64_t a = 0, b = n;  // c in [a, b)
    if (step == 0) {
        // With a zero step the position is the same in all columns, so the row is either wholly
        // inside or wholly outside.
        if (start < 0 || start >= limit) b = 0;
    } else if (step > 0) {
        // start + c*step >= 0  <=>  c >= ceil(-start / step)
        a = std::max<int64_t>(a, -FloorDiv(start, step));
        // start + c*step <= limit - 1  <=>  c <= floor((limit - 1 - start) / step)
        b = std::min<int64_t>(b, FloorDiv(limit - 1 - start, step) + 1);
    } else {
        // A falling position swaps the roles: zero now bounds the end and limit the start. Start
        // 12, step -3, limit 10 gives [1, 5), with positions 9 down to 0.
        const int64_t s = -step;
        // start - c*s >= 0  <=>  c <= floor(start / s)
        b = std::min<int64_t>(b, FloorDiv(start, s) + 1);
        // start - c*s < limit  <=>  c > (start - limit) / s  <=>  c >= floor((start - limit) / s) + 1
        a = std::max<int64_t>(a, FloorDiv(start - limit, s) + 1);
    }
    // Bounds that crossed mean no column qualifies. Clamping is done in 64 bits before narrowing,
    // because the quotients can be far larger than n.
    if (b < a) b = a;
    lo = static_cast<int32_t>(std::clamp<int64_t>(a, 0, n));
    hi = static_cast<int32_t>(std::clamp<int64_t>(b, 0, n));
    if (hi < lo) hi = lo;
}

// Shrinks rect in place to its overlap with the image. On false rect is left as it was and the
// callers return without drawing.
bool ClipToImage(const RgbImage& img, Rect& rect) {
    const int32_t x1 = std::max(rect.x, 0), y1 = std::max(rect.y, 0);
    // The sum is taken in 64 bits so that x + w cannot wrap before it is limited to the image
    // width.
    const int32_t x2 = std::min<int64_t>(int64_t{rect.x} + rect.w, img.Width());
    const int32_t y2 = std::min<int64_t>(int64_t{rect.y} + rect.h, img.Height());
    if (x2 <= x1 || y2 <= y1) return false;
    rect = Rect{x1, y1, x2 - x1, y2 - y1};
    return true;
}

void FillSpan(uint32_t* d, int32_t n, uint32_t value) { std::fill(d, d + n, value); }

// Divides the sums of 16 pixels by 16, rounding down. Red and blue share one word because a
// channel sum is at most 16 * 255 = 4080, or 12 bits, which fits the 16 bits between them. The
// masks drop the remainder bits that the shift moves out of one channel toward the next.
inline uint32_t Average16(uint32_t rb, uint32_t g) {
    return ((rb >> 4) & 0x00FF00FFu) | ((g >> 4) & 0x0000FF00u) | kOpaque;
}

// The shift rounds down, so a position just below zero gives -1 and then 0. Samples beyond an edge
// thus repeat the edge pixel. size must be at least 1.
inline int32_t ClampIndex(int64_t pos, int32_t size) {
    const int64_t i = pos >> kViewFracBits;
    return i < 0 ? 0 : (i >= size ? size - 1 : static_cast<int32_t>(i));
}

struct UnrotatedSteps {
    int64_t step = 0;   // vertical step per window pixel
    int64_t stepX = 0;  // horizontal, negative when mirrored
};

// An invScale of 0.5 gives a step of 8192, half a canvas pixel. The unrotated renderers multiply
// the step by the distance from the reference point instead of adding it up, so a pixel's source
// does not depend on where the rectangle begins.
UnrotatedSteps MakeUnrotatedSteps(const RenderParams& p) {
    UnrotatedSteps s;
    s.step = TruncFixed(p.trig.invScale * kViewOne);
    s.stepX = p.mirrored ? -s.step : s.step;
    return s;
}

// Which canvas columns and rows carry grid (bit 0) and split (bit 1) lines.
struct LineTables {
    std::vector<uint8_t> cols, rows;
};

// Starting at period leaves index 0 unmarked; period 100 on 250 entries marks 100 and 200. A
// period of zero would never advance, hence the early return.
void MarkLines(std::vector<uint8_t>& table, int32_t period, uint8_t bit) {
    if (period < 1) return;
    for (size_t i = static_cast<size_t>(period); i < table.size(); i += static_cast<size_t>(period)) table[i] |= bit;
}

// Costs one pass over each axis per render and spares the pixel loop a division per line type. The
// two tables are combined with OR at each pixel, so a pixel is on a line if its column or its row
// is.
LineTables MakeLineTables(const GridOverlay& grid, int32_t cw, int32_t ch) {
    LineTables t;
    t.cols.assign(static_cast<size_t>(cw), 0);
    t.rows.assign(static_cast<size_t>(ch), 0);
    if (grid.flags & 1) {
        MarkLines(t.cols, grid.gridW, 1);
        MarkLines(t.rows, grid.gridH, 1);
    }
    if (grid.flags & 2) {
        MarkLines(t.cols, grid.splitW, 2);
        MarkLines(t.rows, grid.splitH, 2);
    }
    return t;
}

// The 16 sub-samples of the rotated smooth renderers, when they span less than one canvas
// pixel on each axis (zoom above about 106 %), fall on a 2 x 2 block of canvas pixels. Which
// sample lands in the second column depends only on the fraction of the block's first
// sample position: sample s does when fraction >= threshold[s]. So the average is the four
// block pixels weighted by how many samples each got, the same sums as sampling each one.
class BlockSampler {
public:
    // offsets: the 16 sample offsets on one axis; minOffset their minimum.
    void Init(const int64_t* offsets, int64_t minOffset) {
        // Sample s crosses into the second column when fraction + offset - minOffset reaches
        // kViewOne. The stored value is one less because Mask compares with "greater than". An
        // offset 4096 above the minimum stores 12287, so fraction 12288 is the first to cross. The
        // offsets must span less than kViewOne, which keeps the values within 0..16383 and so
        // within int16_t.
        for (int s = 0; s < 16; ++s) limit_[s] = static_cast<int16_t>(kViewOne + minOffset - offsets[s] - 1);
#if defined(__SSE2__)
        lo_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(limit_));
        hi_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(limit_ + 8));
#endif
    }
    // Bit s set: sample s lies in the second column (row) of the block.
    uint32_t Mask(int32_t fraction) const {
#if defined(__SSE2__)
        // The compares yield all ones or zero per 16-bit lane. Packing with signed saturation
        // narrows these to bytes in the same order, so bit s of the result belongs to sample s, as
        // in the scalar loop.
        const __m128i f = _mm_set1_epi16(static_cast<int16_t>(fraction));
        return static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpgt_epi16(f, lo_), _mm_cmpgt_epi16(f, hi_))));
#else
        uint32_t m = 0;
        for (int s = 0; s < 16; ++s) m |= static_cast<uint32_t>(fraction > limit_[s]) << s;
        return m;
#endif
    }

private:
    alignas(16) int16_t limit_[16] = {};
#if defined(__SSE2__)
    // The two halves of limit_, loaded once by Init; a change to limit_ has no effect on Mask here
    // until they are loaded again.
    __m128i lo_{}, hi_{};
#endif
};

constexpr auto kPopCount8 = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>((i & 1) + (i >> 1 & 1) + (i >> 2 & 1) + (i >> 3 & 1) +
                                                              (i >> 4 & 1) + (i >> 5 & 1) + (i >> 6 & 1) + (i >> 7 & 1));
    return t;
}();

// m must fit in 16 bits, or the second index would run past the table.
inline uint32_t PopCount16(uint32_t m) { return kPopCount8[m & 0xFF] + kPopCount8[m >> 8]; }

// Maps the first pixel of the rectangle through the inverse transform, then moves by constant
// steps per column and per row. The flags are resolved at compile time, so the variants without
// smoothing or lines carry no tests for them in the pixel loop. grid is read only when kGrid is
// set.
template <bool kSmooth, bool kGrid>
void RenderRotatedImpl(RgbImage& dst, const RgbImage& canvas, const RenderParams& p, Rect rect,
                       const GridOverlay* grid) {
    if (!ClipToImage(dst, rect)) return;
    const uint32_t bk = (p.bkColour & 0xFFFFFFu) | kOpaque;
    const int32_t cw = canvas.Empty() ? 0 : canvas.Width();
    const int32_t ch = canvas.Empty() ? 0 : canvas.Height();
    if (cw == 0 || ch == 0) {
        // An empty canvas leaves nothing to sample, so the whole rectangle takes the background
        // colour and the code below can count on a width and height of at least 1.
        for (int32_t y = rect.y; y < rect.y + rect.h; ++y) FillSpan(dst.Row(y) + rect.x, rect.w, bk);
        return;
    }
    const ViewTrig& t = p.trig;
    // Mirroring flips only the canvas x axis, so the sign goes into the u terms and never into v.
    const double k = p.mirrored ? -t.invScale : t.invScale;
    const double dx0 = static_cast<double>(rect.x) - p.refX;
    const double dy0 = static_cast<double>(rect.y) - p.refY;
    const int64_t u0 = TruncFixed((k * (dx0 * t.cosNeg - dy0 * t.sinNeg) + p.originX) * kViewOne);
    const int64_t v0 = TruncFixed((t.invScale * (dy0 * t.cosNeg + dx0 * t.sinNeg) + p.originY) * kViewOne);
    // Canvas movement for one window column (du, dv) and one window row (duRow, dvRow), the
    // derivatives of the two formulas above. With cosNeg 1, sinNeg 0, invScale 0.5 and no
    // mirroring they are 8192, 0, 0 and 8192.
    const int64_t du = TruncFixed(k * t.cosNeg * kViewOne);
    const int64_t dv = TruncFixed(t.invScale * t.sinNeg * kViewOne);
    const int64_t duRow = TruncFixed(-k * t.sinNeg * kViewOne);
    const int64_t dvRow = TruncFixed(t.invScale * t.cosNeg * kViewOne);
    const int64_t limitU = int64_t{cw} << kViewFracBits;
    const int64_t limitV = int64_t{ch} << kViewFracBits;
    const uint32_t* src = canvas.Bits();

    // Sub-sample offsets of the smooth variants and their extent, for the unclamped path.
    int64_t offU[16] = {}, offV[16] = {};
    // The extents may start at 0 because the first sample has offset 0 on both axes.
    int64_t minU = 0, maxU = 0, minV = 0, maxV = 0;
    if constexpr (kSmooth) {
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 4; ++i) {
                // The samples form a 4 x 4 grid at quarter steps along the window's row and column
                // directions. With du = 8192 and duRow = 0 the u offsets are 0, 2048, 4096 and
                // 6144.
                offU[j * 4 + i] = i * (du >> 2) + j * (duRow >> 2);
                offV[j * 4 + i] = i * (dv >> 2) + j * (dvRow >> 2);
                minU = std::min(minU, offU[j * 4 + i]);
                maxU = std::max(maxU, offU[j * 4 + i]);
                minV = std::min(minV, offV[j * 4 + i]);
                maxV = std::max(maxV, offV[j * 4 + i]);
            }
        }
    }
    BlockSampler blockU, blockV;
    // Below one canvas pixel of extent the samples touch at most two neighbouring columns and two
    // rows, and the thresholds fit the range Init needs. At a scale of 1 turned by 45 degrees the
    // extent is about 0.75 * 1.414 = 1.06 pixels, so this fails.
    const bool blockSampling = kSmooth && maxU - minU < kViewOne && maxV - minV < kViewOne;
    if (blockSampling) {
        blockU.Init(offU, minU);
        blockV.Init(offV, minV);
    }
    LineTables lines;
    if constexpr (kGrid) lines = MakeLineTables(*grid, cw, ch);

    for (int32_t r = 0; r < rect.h; ++r) {
        uint32_t* d = dst.Row(rect.y + r) + rect.x;
        // Each row start is computed from the rectangle's first row, so rows do not depend on one
        // another.
        const int64_t uRow = u0 + r * duRow;
        const int64_t vRow = v0 + r * dvRow;
        int32_t loU, hiU, loV, hiV;
        InsideSpan(uRow, du, limitU, rect.w, loU, hiU);
        InsideSpan(vRow, dv, limitV, rect.w, loV, hiV);
        // A pixel shows canvas only where both coordinates are inside, so the two spans are
        // intersected. Keeping hi at or above lo makes both fill counts non-negative, and an empty
        // span is still filled completely by the two calls. The loop can then read the pixel at
        // (u, v) without a bounds test.
        const int32_t lo = std::max(loU, loV);
        const int32_t hi = std::max(lo, std::min(hiU, hiV));
        FillSpan(d, lo, bk);
        FillSpan(d + hi, rect.w - hi, bk);
        int64_t u = uRow + lo * du;
        int64_t v = vRow + lo * dv;
        for (int32_t c = lo; c < hi; ++c, u += du, v += dv) {
            uint32_t px;
            if constexpr (kSmooth) {
                uint32_t rb = 0, g = 0;
                const int64_t bu = u + minU, bv = v + minV;  // first sample of the block
                // The block needs a second column and row to read, so positions in the last canvas
                // column or row go to one of the paths below.
                if (blockSampling && bu >= 0 && bv >= 0 && (bu >> kViewFracBits) + 1 < cw &&
                    (bv >> kViewFracBits) + 1 < ch) {
                    const uint32_t mu = blockU.Mask(static_cast<int32_t>(bu & (kViewOne - 1)));
                    const uint32_t mv = blockV.Mask(static_cast<int32_t>(bv & (kViewOne - 1)));
                    // The samples in both the second column and the second row. The other counts
                    // follow by subtraction: nu 8, nv 4 and n11 2 give n10 6, n01 2 and n00 6,
                    // which add up to 16.
                    const uint32_t n11 = PopCount16(mu & mv);
                    const uint32_t nu = PopCount16(mu), nv = PopCount16(mv);
                    const uint32_t n10 = nu - n11, n01 = nv - n11, n00 = 16 - nu - nv + n11;
                    // Hides the parameter p inside this block. Reading p[cw] as the pixel below
                    // relies on canvas rows lying back to back, exactly cw pixels apart.
                    const uint32_t* p = src + (bv >> kViewFracBits) * cw + (bu >> kViewFracBits);
                    const uint32_t p00 = p[0], p10 = p[1], p01 = p[cw], p11 = p[cw + 1];
                    rb = n00 * (p00 & 0x00FF00FFu) + n10 * (p10 & 0x00FF00FFu) + n01 * (p01 & 0x00FF00FFu) +
                         n11 * (p11 & 0x00FF00FFu);
                    g = n00 * (p00 & 0x0000FF00u) + n10 * (p10 & 0x0000FF00u) + n01 * (p01 & 0x0000FF00u) +
                        n11 * (p11 & 0x0000FF00u);
                } else if (u + minU >= 0 && u + maxU < limitU && v + minV >= 0 && v + maxV < limitV) {
                    // The whole sample extent lies inside the canvas, so the indices need no
                    // clamping.
                    for (int s = 0; s < 16; ++s) {
                        const uint32_t q = src[((v + offV[s]) >> kViewFracBits) * cw + ((u + offU[s]) >> kViewFracBits)];
                        rb += q & 0x00FF00FFu;
                        g += q & 0x0000FF00u;
                    }
                } else {
                    // The pixel's own position is inside but some samples may fall over an edge;
                    // those repeat the edge pixel instead of mixing in the background.
                    for (int s = 0; s < 16; ++s) {
                        const uint32_t q = src[int64_t{ClampIndex(v + offV[s], ch)} * cw + ClampIndex(u + offU[s], cw)];
                        rb += q & 0x00FF00FFu;
                        g += q & 0x0000FF00u;
                    }
                }
                px = Average16(rb, g);
            } else {
                px = src[(v >> kViewFracBits) * cw + (u >> kViewFracBits)] | kOpaque;
            }
            if constexpr (kGrid) {
                // Lines are looked up at the pixel's own position, not per sample, so they keep
                // hard edges in the smooth variant.
                const uint8_t f = lines.cols[u >> kViewFracBits] | lines.rows[v >> kViewFracBits];
                if (f & 1) px = TintPixel(px, grid->gridColour);
                // The split tint comes second and so lies over the grid tint where both lines
                // meet; swapping the two would change the colour there.
                if (f & 2) px = TintPixel(px, grid->splitColour);
            }
            d[c] = px;
        }
    }
}

}  // namespace

// Copies the values out of the view, so the renderers work on a fixed set of numbers and need no
// access to ViewState.
RenderParams MakeRenderParams(const ViewState& view) {
    RenderParams p;
    p.refX = view.RefX();
    p.refY = view.RefY();
    p.originX = view.viewOrigin.x;
    p.originY = view.viewOrigin.y;
    p.trig = view.trig;
    p.mirrored = view.mirrored;
    p.bkColour = view.settings.canvasBkCol;
    return p;
}

GridOverlay MakeGridOverlay(const ViewSettings& settings, int32_t canvasW, int32_t canvasH) {
    GridOverlay g;
    g.gridW = settings.gridW;
    g.gridH = settings.gridH;
    // The canvas size is divided by the number of parts, which is raised to at least 1 to avoid
    // dividing by zero. A width of 1000 in 3 parts gives 333, hence lines at 333, 666 and 999. The
    // lower bound of 2 also covers an empty canvas.
    g.splitW = std::max(canvasW / std::max(settings.gridCouX, 1), 2);
    g.splitH = std::max(canvasH / std::max(settings.gridCouY, 1), 2);
    g.gridColour = settings.gridCol;
    g.splitColour = settings.gridCouCol;
    // The bit values must match those tested in MakeLineTables.
    g.flags = (settings.showGrid ? 1u : 0u) | (settings.showSplit ? 2u : 0u);
    return g;
}

// The weight is at most 255 of 256, so even the strongest tint stops just short: 0 toward 255
// gives 254. The shift rounds down for negative differences as well, so 255 toward 0 at weight 128
// gives 127. The result stays between the two inputs, and the pixel's fourth byte is kept.
uint32_t TintPixel(uint32_t pixel, uint32_t colour) {
    const int32_t a = static_cast<int32_t>(colour >> 24);
    uint32_t out = pixel & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int32_t c = static_cast<int32_t>((pixel >> shift) & 0xFF);
        const int32_t l = static_cast<int32_t>((colour >> shift) & 0xFF);
        const int32_t v = c + (((l - c) * a) >> 8);
        out |= static_cast<uint32_t>(v & 0xFF) << shift;
    }
    return out;
}

void RenderNearest(RgbImage& dst, const RgbImage& canvas, const RenderParams& p, Rect rect) {
    if (!ClipToImage(dst, rect)) return;
    const uint32_t bk = (p.bkColour & 0xFFFFFFu) | kOpaque;
    const int32_t cw = canvas.Empty() ? 0 : canvas.Width();
    const int32_t ch = canvas.Empty() ? 0 : canvas.Height();
    const UnrotatedSteps s = MakeUnrotatedSteps(p);
    // The canvas column of every window column of the rect, or -1 outside the canvas.
    std::vector<int32_t> cols(static_cast<size_t>(rect.w));
    for (int32_t i = 0; i < rect.w; ++i) {
        // With stepX 8192, refX 100 and originX 10, window column 103 gives 3 * 8192 + 10 * 16384
        // = 188416, which is 11.5 canvas pixels and so column 11.
        const int64_t fx = s.stepX * (rect.x + i - p.refX) + int64_t{p.originX} * kViewOne;
        cols[i] = (fx >= 0 && (fx >> kViewFracBits) < cw) ? static_cast<int32_t>(fx >> kViewFracBits) : -1;
    }
    for (int32_t y = rect.y; y < rect.y + rect.h; ++y) {
        uint32_t* d = dst.Row(y) + rect.x;
        const int64_t fy = s.step * (y - p.refY) + int64_t{p.originY} * kViewOne;
        // An empty canvas has ch 0, so each row ends here and no canvas row is ever requested.
        if (fy < 0 || (fy >> kViewFracBits) >= ch) {
            FillSpan(d, rect.w, bk);
            continue;
        }
        const uint32_t* srow = canvas.Row(static_cast<int32_t>(fy >> kViewFracBits));
        for (int32_t i = 0; i < rect.w; ++i) d[i] = cols[i] >= 0 ? (srow[cols[i]] | kOpaque) : bk;
    }
}

// The four sample indices of one axis of the unrotated smooth renderer (clamped, so
// monotonic). When they take at most two neighbouring values (zoom above about 106 %),
// first/second with their counts replace the four taps.
struct SmoothTaps {
    // Canvas indices of the four quarter-step samples, in sampling order; they descend when the
    // view is mirrored.
    int32_t idx[4];
    int32_t first, second;
    uint32_t nFirst, nSecond;
    bool two;  // at most two neighbouring values
};

// Position 1.6 with quarter steps of 0.25 gives indices 1, 1, 2, 2, so first is 1 and second 2
// with counts of 2 each. If all four agree, second equals first and its count is 0. The counts
// describe the taps only when two is true.
SmoothTaps MakeTaps(int64_t pos, int64_t quarter, int32_t size) {
    SmoothTaps t;
    for (int k = 0; k < 4; ++k) t.idx[k] = ClampIndex(pos + k * quarter, size);
    t.first = t.idx[0];
    t.second = t.idx[3];
    // The absolute value is needed because a mirrored view has a negative quarter step, which puts
    // second below first.
    t.two = std::abs(t.second - t.first) <= 1;
    t.nFirst = 0;
    for (int k = 0; k < 4; ++k) t.nFirst += t.idx[k] == t.first ? 1u : 0u;
    t.nSecond = 4 - t.nFirst;
    return t;
}

// Averages 4 x 4 samples per window pixel. Since columns and rows are independent here, the taps
// are prepared once per column and once per row and then combined.
void RenderSmooth(RgbImage& dst, const RgbImage& canvas, const RenderParams& p, Rect rect) {
    if (!ClipToImage(dst, rect)) return;
    const uint32_t bk = (p.bkColour & 0xFFFFFFu) | kOpaque;
    const int32_t cw = canvas.Empty() ? 0 : canvas.Width();
    const int32_t ch = canvas.Empty() ? 0 : canvas.Height();
    const UnrotatedSteps s = MakeUnrotatedSteps(p);
    const int64_t qx = s.stepX >> 2, qy = s.step >> 2;
    // The sample columns of every window column; inside[i] false outside the canvas.
    std::vector<SmoothTaps> cols(static_cast<size_t>(rect.w));
    std::vector<uint8_t> inside(static_cast<size_t>(rect.w));
    for (int32_t i = 0; i < rect.w; ++i) {
        const int64_t fx = s.stepX * (rect.x + i - p.refX) + int64_t{p.originX} * kViewOne;
        // Only the first sample decides whether a column is inside; the other three may pass the
        // canvas edge and are clamped by MakeTaps. The taps of outside columns are never used.
        inside[i] = fx >= 0 && (fx >> kViewFracBits) < cw;
        if (inside[i]) cols[i] = MakeTaps(fx, qx, cw);
    }
    constexpr uint32_t kRB = 0x00FF00FFu, kG = 0x0000FF00u;
    for (int32_t y = rect.y; y < rect.y + rect.h; ++y) {
        uint32_t* d = dst.Row(y) + rect.x;
        const int64_t fy = s.step * (y - p.refY) + int64_t{p.originY} * kViewOne;
        if (fy < 0 || (fy >> kViewFracBits) >= ch) {
            FillSpan(d, rect.w, bk);
            continue;
        }
        const SmoothTaps rowTaps = MakeTaps(fy, qy, ch);
        const uint32_t* rows[4];
        for (int k = 0; k < 4; ++k) rows[k] = canvas.Row(rowTaps.idx[k]);
        const uint32_t* rowA = canvas.Row(rowTaps.first);
        const uint32_t* rowB = canvas.Row(rowTaps.second);
        for (int32_t i = 0; i < rect.w; ++i) {
            if (!inside[i]) {
                d[i] = bk;
                continue;
            }
            const SmoothTaps& c = cols[i];
            uint32_t rb = 0, g = 0;
            // Both axes must be reducible for the four-pixel form. Each weight is a product of a
            // row count and a column count: 3 and 1 with 2 and 2 gives 6, 6, 2 and 2, again 16 in
            // total, as Average16 expects.
            if (c.two && rowTaps.two) {
                const uint32_t p00 = rowA[c.first], p10 = rowA[c.second];
                const uint32_t p01 = rowB[c.first], p11 = rowB[c.second];
                rb = rowTaps.nFirst * (c.nFirst * (p00 & kRB) + c.nSecond * (p10 & kRB)) +
                     rowTaps.nSecond * (c.nFirst * (p01 & kRB) + c.nSecond * (p11 & kRB));
                g = rowTaps.nFirst * (c.nFirst * (p00 & kG) + c.nSecond * (p10 & kG)) +
                    rowTaps.nSecond * (c.nFirst * (p01 & kG) + c.nSecond * (p11 & kG));
            } else {
                for (int j = 0; j < 4; ++j) {
                    const uint32_t* r = rows[j];
                    for (int k = 0; k < 4; ++k) {
                        const uint32_t q = r[c.idx[k]];
                        rb += q & kRB;
                        g += q & kG;
                    }
                }
            }
            d[i] = Average16(rb, g);
        }
    }
}

// The null grid is never dereferenced, because the code reading it exists only in the variants
// with kGrid set.
void RenderRotatedNearest(RgbImage& dst, const RgbImage& canvas, const RenderParams& p, Rect rect) {
    RenderRotatedImpl<false, false>(dst, canvas, p, rect, nullptr);
}

void RenderRotatedSmooth(RgbImage& dst, const RgbImage& canvas, const RenderParams& p, Rect rect) {
    RenderRotatedImpl<true, false>(dst, canvas, p, rect, nullptr);
}

// The lines are found per canvas pixel, so they turn and grow with the image, unlike those of
// DrawGridLines.
void RenderRotatedNearestGrid(RgbImage& dst, const RgbImage& canvas, const RenderParams& p, Rect rect,
                              const GridOverlay& grid) {
    RenderRotatedImpl<false, true>(dst, canvas, p, rect, &grid);
}

void RenderRotatedSmoothGrid(RgbImage& dst, const RgbImage& canvas, const RenderParams& p, Rect rect,
                             const GridOverlay& grid) {
    RenderRotatedImpl<true, true>(dst, canvas, p, rect, &grid);
}

// Tints what is already in dst, so it has to follow the renderer that filled the rectangle, and a
// second call would tint the same lines twice.
void DrawGridLines(RgbImage& dst, int32_t canvasW, int32_t canvasH, const RenderParams& p, Rect rect,
                   int32_t periodX, int32_t periodY, uint32_t colour) {
    // A period below 1 would divide by zero or keep the loops from advancing.
    if (!ClipToImage(dst, rect) || periodX < 1 || periodY < 1) return;
    const ViewTrig& t = p.trig;
    const double k = p.mirrored ? -t.invScale : t.invScale;
    // Leads from canvas to window, while k leads from window to canvas; both change sign when
    // mirrored.
    const double bigK = p.mirrored ? -t.scale : t.scale;
    const int64_t right = int64_t{rect.x} + rect.w;
    const int64_t bottom = int64_t{rect.y} + rect.h;
    auto trunc = [](double v) { return TruncFixed(v); };

    // Vertical lines over the canvas rows that are in the rect.
    const int64_t m = trunc(k * (static_cast<double>(p.mirrored ? right : rect.x - 1) - p.refX)) + p.originX;
    // Starts at the last multiple not beyond the rectangle's edge, but never at column 0: m 250
    // with period 100 starts at 200, m 30 at 100. A start slightly outside the rectangle is
    // skipped in the loop.
    const int64_t firstX = m < periodX ? periodX : periodX * (m / periodX);
    // The canvas's vertical extent in window rows, cut to the rectangle, so lines do not run on
    // into the background.
    const int64_t rowTop = std::max<int64_t>(trunc(p.refY - p.originY * t.scale), rect.y);
    const int64_t rowEnd = std::min<int64_t>(trunc(p.refY + (canvasH - p.originY) * t.scale) + 1, bottom);
    if (rowTop < rowEnd) {
        for (int64_t x = firstX; x < canvasW; x += periodX) {
            const int64_t col = trunc((x - p.originX) * bigK + p.refX + 0.5);
            // Window columns rise with x in a plain view and fall in a mirrored one, so the side
            // that ends the loop and the side that is merely skipped change places.
            if (!p.mirrored) {
                if (col < rect.x) continue;
                if (col >= right) break;
            } else {
                if (col < rect.x) break;
                if (col >= right) continue;
            }
            for (int64_t y = rowTop; y < rowEnd; ++y) {
                uint32_t* d = dst.Row(static_cast<int32_t>(y)) + col;
                *d = TintPixel(*d, colour);
            }
        }
    }

    // Horizontal lines over the canvas columns that are in the rect.
    const int64_t a = p.originY + trunc(t.invScale * (static_cast<double>(rect.y) - p.refY - 1));
    const int64_t firstY = a < periodY ? periodY : periodY * (a / periodY);
    int64_t colStart, colEnd;
    // Mirroring puts the canvas's right edge on the left. With refX 400, originX 100, width 300
    // and scale 2 the span begins at 200 and ends at 801 in a plain view, and runs from 0 to 601
    // mirrored.
    if (!p.mirrored) {
        colStart = trunc(p.refX - p.originX * t.scale);
        colEnd = trunc(p.refX + (canvasW - p.originX) * t.scale) + 1;
    } else {
        colStart = trunc(p.refX - (canvasW - p.originX) * t.scale);
        colEnd = trunc(p.refX + p.originX * t.scale) + 1;
    }
    colStart = std::max<int64_t>(colStart, rect.x);
    colEnd = std::min<int64_t>(colEnd, right);
    if (colStart >= colEnd) return;
    for (int64_t y = firstY; y < canvasH; y += periodY) {
        // Rows are not affected by mirroring, so they always rise with y and one order of tests is
        // enough.
        const int64_t row = trunc((y - p.originY) * t.scale + p.refY + 0.5);
        if (row < rect.y) continue;
        if (row >= bottom) break;
        uint32_t* d = dst.Row(static_cast<int32_t>(row));
        for (int64_t x = colStart; x < colEnd; ++x) d[x] = TintPixel(d[x], colour);
    }
}

void RenderView(ViewState& view, const RgbImage& canvas, Rect rect, bool smooth) {
    RgbImage& dst = view.windowBuffer;
    if (dst.Empty()) return;
    // Clips to the client area here; the renderers clip again to the buffer, whose size may
    // differ.
    const Box clipped = IntersectBox(rect.ToBox(), view.ClientRect().ToBox());
    if (clipped.Empty()) return;
    rect = Rect::FromBox(clipped);
    const RenderParams p = MakeRenderParams(view);
    const ViewSettings& s = view.settings;
    const int32_t cw = canvas.Empty() ? 0 : canvas.Width();
    const int32_t ch = canvas.Empty() ? 0 : canvas.Height();
    if (view.angle == 0) {
        // When the step is exactly one canvas pixel, the four taps of an axis share one index and
        // averaging would return the same pixel as RenderNearest. The rotated branch below has no
        // such zoom test.
        if (smooth && view.zoom != 100 && view.zoom < 200) {
            RenderSmooth(dst, canvas, p, rect);
        } else {
            RenderNearest(dst, canvas, p, rect);
        }
        // Grid first and split second, the same order as in the rotated renderers, so crossings
        // are tinted alike.
        if (s.showGrid) DrawGridLines(dst, cw, ch, p, rect, s.gridW, s.gridH, s.gridCol);
        if (s.showSplit) {
            const GridOverlay g = MakeGridOverlay(s, cw, ch);
            DrawGridLines(dst, cw, ch, p, rect, g.splitW, g.splitH, s.gridCouCol);
        }
        return;
    }
    if (s.showGrid || s.showSplit) {
        // One overlay serves both line types; its flags decide which of them are marked.
        const GridOverlay g = MakeGridOverlay(s, cw, ch);
        if (smooth) {
            RenderRotatedSmoothGrid(dst, canvas, p, rect, g);
        } else {
            RenderRotatedNearestGrid(dst, canvas, p, rect, g);
        }
    } else if (smooth) {
        RenderRotatedSmooth(dst, canvas, p, rect);
    } else {
        RenderRotatedNearest(dst, canvas, p, rect);
    }
}

}  // namespace nibora

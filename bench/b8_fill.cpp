// B8: the flood fill of plane4096 thresholded at 128, seeded at (2048, 2048) and in the
// largest background region, against OpenCV's floodFill (4-connected, fixed range) on the
// same thresholded plane, with memset of the filled bytes as the limit. The outputs are
// checked equal before timing. Beside it, the closed-area fill of a page of line art and
// the anti-aliased fill of a 2000-vertex star against pixman's triangle rasteriser.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "bench_inputs.h"
#include "draw/draw_context.h"
#include "draw/flood_fill.h"
#include "draw/polygon.h"
#include "image/tile_image.h"

#ifdef HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif
#ifdef HAVE_PIXMAN_1
#include <pixman.h>
#endif

namespace nibora::bench {
namespace {

// Measures three kinds of fill: a threshold flood fill from two seeds, a closed-area fill inside a
// lasso, and a polygon fill. The flood benchmarks receive their seed as a function and call it
// before the loop, so that building the cached planes and searching for the region stay untimed.
// Target pairs a layer with the context that draws into it, and must be Reset before each
// FillNibora so that a run starts on an empty layer. Filled counts the painted pixels afterwards,
// and that count also sets the length of the memset limit.
constexpr int kSide = 4096;
// Must differ from 0 and 255, the two values of Binary, or filled pixels could not be told from
// untouched ones in CheckEqual.
constexpr int kFillValue = 100;

const TileImage& Reference() {
    static const TileImage img = [] {
        TileImage t;
        if (!t.Init(kSide, kSide) || !t.FromBytes(Plane4096().data(), kSide, kSide, false)) std::abort();
        return t;
    }();
    return img;
}

// The plane thresholded at 128: 255 at and above, 0 below.
const std::vector<uint8_t>& Binary() {
    static const std::vector<uint8_t> b = [] {
        std::vector<uint8_t> out(Plane4096().size());
        for (size_t i = 0; i < out.size(); ++i) out[i] = Plane4096()[i] >= 128 ? 255 : 0;
        return out;
    }();
    return b;
}

struct Seed {
    int x, y;
};

// A pixel of the largest 4-connected region below the threshold (found once, untimed).
Seed BackgroundSeed() {
    static const Seed seed = [] {
        const std::vector<uint8_t>& b = Binary();
        // -1 marks a pixel not yet visited; otherwise the label is the index of the first pixel of
        // its region.
        std::vector<int32_t> label(b.size(), -1);
        // An explicit stack, because a region can hold millions of pixels and recursion that deep
        // would overflow the call stack.
        std::vector<int32_t> stack;
        int64_t best = -1;
        Seed s{0, 0};
        for (int i = 0; i < kSide * kSide; ++i) {
            if (b[i] || label[i] >= 0) continue;
            int64_t size = 0;
            stack.push_back(i);
            // Pixels are labelled when pushed, not when popped, so none enters the stack twice and
            // size counts each one once.
            label[i] = i;
            while (!stack.empty()) {
                const int p = stack.back();
                stack.pop_back();
                ++size;
                const int x = p % kSide, y = p / kSide;
                // -1 stands for a neighbour outside the plane. The test on x prevents a wrap
                // between rows: pixel 4095 ends row 0, and its p + 1 would be the first pixel of
                // row 1.
                const int nb[4] = {x > 0 ? p - 1 : -1, x + 1 < kSide ? p + 1 : -1, y > 0 ? p - kSide : -1,
                                   y + 1 < kSide ? p + kSide : -1};
                for (int q : nb)
                    if (q >= 0 && !b[q] && label[q] < 0) {
                        label[q] = i;
                        stack.push_back(q);
                    }
            }
            // The strict comparison keeps the earlier region on a tie. The seed is the region's
            // first pixel in row order, so it lies on its top edge; with no pixel below the
            // threshold it stays at 0, 0.
            if (size > best) {
                best = size;
                s = Seed{i % kSide, i / kSide};
            }
        }
        return s;
    }();
    return seed;
}

// dc points at the layer of the same object, so a copied or moved Target would still draw into the
// old one.
struct Target {
    TileImage layer;
    DrawContext dc;
    Target() {
        dc.canvasWidth = dc.canvasHeight = kSide;
        dc.target = &layer;
        dc.drawType = DrawType::Overwrite;
    }
    void Reset() {
        layer.Free();
        if (!layer.Init(kSide, kSide)) std::abort();
    }
};

// When StartFill does not answer Ready, RunFill is skipped; the "filled" counter then shows how
// much was painted.
void FillNibora(Target& t, Seed s) {
    FillJob job;
    if (StartFill(job, t.layer, Reference(), kSide, kSide, s.x, s.y, kFillValue, 128, FillMode::BelowThreshold) ==
        FillStart::Ready)
        RunFill(job, t.dc, nullptr);
}

int64_t Filled(const TileImage& layer) {
    int64_t n = 0;
    // A null tile has no storage and adds nothing to the count.
    for (int ty = 0; ty < layer.TilesY(); ++ty)
        for (int tx = 0; tx < layer.TilesX(); ++tx)
            if (const uint8_t* tile = layer.Tile(tx, ty))
                for (int i = 0; i < kTileBytes; ++i) n += tile[i] == kFillValue;
    return n;
}

// Clearing the layer is kept out of the time. The counter describes the last iteration only, which
// is enough because each one repeats the same fill.
void BM_Nibora(benchmark::State& state, Seed (*seedOf)()) {
    const Seed s = seedOf();
    Target t;
    for (auto _ : state) {
        state.PauseTiming();
        t.Reset();
        state.ResumeTiming();
        FillNibora(t, s);
        benchmark::DoNotOptimize(t.layer.Tile(0, 0));
    }
    state.counters["filled"] = static_cast<double>(Filled(t.layer));
}

Seed CentreSeed() { return Seed{2048, 2048}; }

void BM_Memset(benchmark::State& state, Seed (*seedOf)()) {
    Target t;
    t.Reset();
    FillNibora(t, seedOf());
    // As many bytes as the fill paints, but in one contiguous run, so this is a lower bound on the
    // writing and not on the search.
    std::vector<uint8_t> buf(static_cast<size_t>(Filled(t.layer)));
    for (auto _ : state) {
        std::memset(buf.data(), kFillValue, buf.size());
        benchmark::ClobberMemory();
    }
}

#ifdef HAVE_OPENCV
void FillOpenCv(cv::Mat& m, Seed s) {
    // With both tolerances 0 and a fixed range, a pixel joins only if it equals the seed's value,
    // so a seed on 0 fills the connected zeros. The 4 in the flags selects neighbours by edge, not
    // by corner.
    cv::floodFill(m, cv::Point(s.x, s.y), cv::Scalar(kFillValue), nullptr, cv::Scalar(0), cv::Scalar(0),
                  4 | cv::FLOODFILL_FIXED_RANGE);
}

// OpenCV fills the below-threshold pixels of the binary plane that our fill paints.
void CheckEqual(Seed s) {
    Target t;
    t.Reset();
    FillNibora(t, s);
    cv::Mat m(kSide, kSide, CV_8UC1);
    std::memcpy(m.data, Binary().data(), Binary().size());
    // A seed on 255 would make OpenCV fill the bright region instead. Skipping it leaves m without
    // kFillValue, so the comparison then demands that our fill painted nothing.
    if (Binary()[static_cast<size_t>(s.y) * kSide + s.x] == 0) FillOpenCv(m, s);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if ((m.at<uint8_t>(y, x) == kFillValue) != (t.layer.GetPixel(x, y) == kFillValue)) {
                std::fprintf(stderr, "B8: outputs differ at %d,%d (ours %d, opencv %d, plane %d; ours filled %lld)\n", x, y,
                             t.layer.GetPixel(x, y), m.at<uint8_t>(y, x), Plane4096()[static_cast<size_t>(y) * kSide + x],
                             static_cast<long long>(Filled(t.layer)));
                std::abort();
            }
}

void BM_OpenCv(benchmark::State& state, Seed (*seedOf)()) {
    const Seed s = seedOf();
    CheckEqual(s);
    cv::Mat m(kSide, kSide, CV_8UC1);
    for (auto _ : state) {
        state.PauseTiming();
        // The fill overwrites m, so the plane is restored before each run; otherwise the next one
        // would start on pixels already set to 100.
        std::memcpy(m.data, Binary().data(), Binary().size());
        state.ResumeTiming();
        FillOpenCv(m, s);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_OpenCv, threshold128, CentreSeed)->Name("B8_fill/threshold128/opencv")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenCv, background, BackgroundSeed)->Name("B8_fill/background/opencv")->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_CAPTURE(BM_Nibora, threshold128, CentreSeed)->Name("B8_fill/threshold128/nibora")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Nibora, background, BackgroundSeed)->Name("B8_fill/background/nibora")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Memset, threshold128, CentreSeed)->Name("B8_fill/threshold128/memset")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Memset, background, BackgroundSeed)->Name("B8_fill/background/memset")->Unit(benchmark::kMillisecond);

// The closed-area fill of the page: a seeded polygon lasso over the line art.
void BM_ClosedArea(benchmark::State& state) {
    // A fixed seed gives the same lasso in every run, which keeps the times comparable.
    SplitMix64 rng(8);
    Polygon lasso;
    for (int i = 0; i < 64; ++i) {
        // The vertices go round 2048, 2048 in steps of 5.625 degrees, each with its own radius.
        const double a = 2 * std::numbers::pi * i / 64, r = 1500 + 450 * rng.Uni();
        lasso.Add(static_cast<int>(2048 + r * std::cos(a)), static_cast<int>(2048 + r * std::sin(a)));
    }
    lasso.Close();
    TileImage outline;
    outline.Init(kSide, kSide);
    DrawContext odc;
    odc.canvasWidth = odc.canvasHeight = kSide;
    ScanPolygon(odc, outline, lasso, 255, PixelSink::StorePlain);
    // ScanPolygon records the box it touched in odc, so this must be read after the call.
    const Box d{odc.dirtyX1, odc.dirtyY1, odc.dirtyX2, odc.dirtyY2};
    Target t;
    for (auto _ : state) {
        state.PauseTiming();
        t.Reset();
        state.ResumeTiming();
        // Made anew inside the timed part: preparing the area counts towards the fill's time,
        // while drawing the lasso above does not.
        TileImage prepared;
        FillJob job;
        // The seed lies one pixel diagonally outside the lasso's box, so the fill starts outside
        // the lasso. A box starting at 98, 98 gives the seed 97, 97; one touching the left or top
        // edge of the canvas would give -1.
        if (PrepareClosedArea(outline, d, Reference(), prepared) &&
            StartFill(job, t.layer, prepared, kSide, kSide, d.x1 - 1, d.y1 - 1, 255, 0, FillMode::ClosedArea) ==
                FillStart::Ready)
            RunFill(job, t.dc, nullptr);
    }
}
BENCHMARK(BM_ClosedArea)->Name("B8_closed/page4096/nibora")->Unit(benchmark::kMillisecond);

// A star of 1000 points (2000 vertices) over 2048 x 2048.
constexpr int kStarSide = 2048;
// Even vertices lie at radius 1000 and odd ones at 400: the first two are 2024, 1024 and 1423,
// 1025. Rounding down to whole numbers means the int casts in BM_StarNibora lose nothing, so both
// rasterisers get the same outline.
std::vector<std::pair<double, double>> Star() {
    std::vector<std::pair<double, double>> v;
    for (int i = 0; i < 2000; ++i) {
        const double a = 2 * std::numbers::pi * i / 2000, r = (i & 1) ? 400 : 1000;
        v.emplace_back(std::floor(1024 + r * std::cos(a)), std::floor(1024 + r * std::sin(a)));
    }
    return v;
}

void BM_StarNibora(benchmark::State& state) {
    Polygon p;
    for (auto [x, y] : Star()) p.Add(static_cast<int>(x), static_cast<int>(y));
    p.Close();
    TileImage layer;
    DrawContext dc;
    dc.canvasWidth = dc.canvasHeight = kStarSide;
    dc.target = &layer;
    dc.drawType = DrawType::Overwrite;
    for (auto _ : state) {
        // Each run needs an empty layer, and replacing it is not part of the fill, so the clock
        // stands still.
        state.PauseTiming();
        layer.Free();
        layer.Init(kStarSide, kStarSide);
        state.ResumeTiming();
        FillPolygon(dc, p, 255, true);
    }
}
BENCHMARK(BM_StarNibora)->Name("B8_star/aa2000/nibora")->Unit(benchmark::kMillisecond);

#ifdef HAVE_PIXMAN_1
// The star as a fan of triangles from its centre (it is star-shaped about it), added into
// an a8 image.
void BM_StarPixman(benchmark::State& state) {
    const auto star = Star();
    std::vector<pixman_triangle_t> tris;
    for (size_t i = 0; i < star.size(); ++i) {
        const auto [x1, y1] = star[i];
        // The modulo closes the fan: vertex 1999 is paired with vertex 0.
        const auto [x2, y2] = star[(i + 1) % star.size()];
        tris.push_back(pixman_triangle_t{{pixman_double_to_fixed(1024), pixman_double_to_fixed(1024)},
                                         {pixman_double_to_fixed(x1), pixman_double_to_fixed(y1)},
                                         {pixman_double_to_fixed(x2), pixman_double_to_fixed(y2)}});
    }
    pixman_color_t white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    pixman_image_t* src = pixman_image_create_solid_fill(&white);
    for (auto _ : state) {
        state.PauseTiming();
        // Without a buffer of ours pixman allocates a cleared one. It has to be new each time, as
        // the ADD below would otherwise build on the previous star.
        pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8, kStarSide, kStarSide, nullptr, 0);
        state.ResumeTiming();
        // Neighbouring triangles share an edge through the star. Adding lets their partial
        // coverages there sum up, where overwriting would leave visible seams.
        pixman_composite_triangles(PIXMAN_OP_ADD, src, dst, PIXMAN_a8, 0, 0, 0, 0, static_cast<int>(tris.size()),
                                   tris.data());
        state.PauseTiming();
        pixman_image_unref(dst);
        state.ResumeTiming();
    }
    pixman_image_unref(src);
}
BENCHMARK(BM_StarPixman)->Name("B8_star/aa2000/pixman")->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace nibora::bench

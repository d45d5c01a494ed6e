// B7: box blur (r = 5) and Gaussian blur (strength 5) of plane4000 into a fresh layer, as
// the filters write their result, against libvips (one thread, no operation cache) on the
// same plane: vips_convsep with an 11-tap box of ones for the box, vips_gaussblur with
// sigma 5 for the Gaussian. The counter "mad" is the mean absolute difference between
// ours and the peer's output. tone_lpi: the screen tone at 60 LPI and 600 DPI, 45 degrees,
// over the plane's canvas, against the memory traffic of writing the same pixels (memset
// of the plane) as the limit. Times and rates are wall-clock: the peer computes on a worker
// thread, not the calling one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_inputs.h"
#include "draw/draw_context.h"
#include "filter/blur_filters.h"
#include "filter/screen_filters.h"
#include "image/tile_image.h"

#ifdef HAVE_VIPS
#include <vips/vips.h>
#endif

namespace nibora::bench {
namespace {

constexpr int kSide = 4000;

const TileImage& Source() {
    static const TileImage image = [] {
        TileImage t;
        const auto& plane = Plane4000();
        if (!t.Init(kSide, kSide) || !t.FromBytes(plane.data(), kSide, kSide, false)) std::abort();
        return t;
    }();
    return image;
}

// Runs worker over the whole canvas into a fresh layer; the output in out when given.
void RunOurs(FilterWorker worker, const FilterValues& values, std::vector<uint8_t>* out) {
    TileImage target;
    if (!target.Init(kSide, kSide)) std::abort();
    DrawContext dc;
    dc.canvasWidth = dc.canvasHeight = kSide;
    dc.target = &target;
    dc.drawType = DrawType::Overwrite;
    FilterRun run;
    run.canvasWidth = run.canvasHeight = kSide;
    run.source = &Source();
    run.target = &target;
    run.dc = &dc;
    run.rect = Box{0, 0, kSide - 1, kSide - 1};
    if (!worker(values, run)) std::abort();
    if (out) {
        out->assign(static_cast<size_t>(kSide) * kSide, 0);
        for (int y = 0; y < kSide; ++y) ReadRow(target, 0, y, kSide, out->data() + static_cast<size_t>(y) * kSide);
    }
    benchmark::DoNotOptimize(target.CountTiles());
}

FilterValues Strength(int s) {
    FilterValues v;
    v.slider[0] = s;
    v.check[0] = 1;  // clip at the canvas edge, as the peer extends its edges
    return v;
}

void Report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
    state.counters["MPix_per_s"] =
        benchmark::Counter(static_cast<double>(kSide) * kSide / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BoxNibora(benchmark::State& state) {
    for (auto _ : state) RunOurs(BoxBlurFilter, Strength(5), nullptr);
    Report(state);
}

void GaussNibora(benchmark::State& state) {
    for (auto _ : state) RunOurs(GaussianBlurFilter, Strength(5), nullptr);
    Report(state);
}

void ToneNibora(benchmark::State& state) {
    FilterValues v;
    v.field = {600, 600, 10, 45};
    v.check[0] = 1;
    for (auto _ : state) RunOurs(ToneLinesFilter, v, nullptr);
    Report(state);
}

// The memory-traffic limit of the tone: the plane's bytes written once.
void ToneBandwidth(benchmark::State& state) {
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide);
    int v = 0;
    for (auto _ : state) {
        std::memset(out.data(), ++v & 255, out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    Report(state);
}

BENCHMARK(BoxNibora)->Name("B7_blur/box5/nibora")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GaussNibora)->Name("B7_blur/gauss5/nibora")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ToneNibora)->Name("B7_blur/tone_lpi/nibora")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ToneBandwidth)->Name("B7_blur/tone_lpi/bandwidth")->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef HAVE_VIPS

VipsImage* VipsSource() {
    static VipsImage* image = [] {
        if (VIPS_INIT("nibora_bench")) std::abort();
        vips_concurrency_set(1);
        vips_cache_set_max(0);
        const auto& plane = Plane4000();
        VipsImage* in = vips_image_new_from_memory(plane.data(), plane.size(), kSide, kSide, 1, VIPS_FORMAT_UCHAR);
        if (!in) std::abort();
        return in;
    }();
    return image;
}

// The peer's blur of the plane, made and read out to memory.
std::vector<uint8_t> RunVips(bool gaussian) {
    VipsImage* out = nullptr;
    if (gaussian) {
        if (vips_gaussblur(VipsSource(), &out, 5.0, nullptr)) std::abort();
    } else {
        const double ones[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        VipsImage* mask = vips_image_new_matrix_from_array(11, 1, ones, 11);
        vips_image_set_double(mask, "scale", 11.0);
        if (vips_convsep(VipsSource(), &out, mask, "precision", VIPS_PRECISION_INTEGER, nullptr)) std::abort();
        g_object_unref(mask);
    }
    size_t size = 0;
    void* bytes = vips_image_write_to_memory(out, &size);
    g_object_unref(out);
    if (!bytes || size != static_cast<size_t>(kSide) * kSide) std::abort();
    std::vector<uint8_t> result(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
    g_free(bytes);
    return result;
}

double MeanAbsoluteDifference(bool gaussian) {
    std::vector<uint8_t> ours;
    RunOurs(gaussian ? GaussianBlurFilter : BoxBlurFilter, Strength(5), &ours);
    const std::vector<uint8_t> theirs = RunVips(gaussian);
    double sum = 0;
    for (size_t i = 0; i < ours.size(); ++i) sum += std::abs(int{ours[i]} - int{theirs[i]});
    return sum / static_cast<double>(ours.size());
}

void BoxVips(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(RunVips(false).data());
    Report(state);
    state.counters["mad"] = MeanAbsoluteDifference(false);
}

void GaussVips(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(RunVips(true).data());
    Report(state);
    state.counters["mad"] = MeanAbsoluteDifference(true);
}

BENCHMARK(BoxVips)->Name("B7_blur/box5/vips")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GaussVips)->Name("B7_blur/gauss5/vips")->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

}  // namespace
}  // namespace nibora::bench

// B6: the Lanczos resampler on plane4000 (Lanczos3 to 1000 x 1000 and to 8000 x 8000,
// Lanczos2 to 1000 x 1000) and on the 32-bit rgbx2000 (Lanczos3 to 4000 x 4000 and to
// 500 x 500), against libvips' vips_resize with the same kernel and gap 0, both on one
// thread. libvips does its work in a worker thread of its own even then, so both sides
// measure the CPU time of the whole process. The mean absolute difference between the two
// outputs is reported with the peer as a plausibility check (ours is exact to its own
// reference, see the tests).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "format/resample.h"

#ifdef HAVE_VIPS
#include <vips/vips.h>
#endif

namespace nibora::bench {
namespace {

struct Variant {
    const char* name;
    bool rgbx;
    int srcSide, outSide;
    LanczosKernel kernel;
};

constexpr Variant kVariants[] = {
    {"l3_4000to1000", false, 4000, 1000, LanczosKernel::Lanczos3},
    {"l2_4000to1000", false, 4000, 1000, LanczosKernel::Lanczos2},
    {"l3_4000to8000", false, 4000, 8000, LanczosKernel::Lanczos3},
    {"rgbx_2000to4000", true, 2000, 4000, LanczosKernel::Lanczos3},
    {"rgbx_2000to500", true, 2000, 500, LanczosKernel::Lanczos3},
};

const std::vector<uint8_t>& Source(const Variant& v) { return v.rgbx ? Rgbx2000() : Plane4000(); }
int Bands(const Variant& v) { return v.rgbx ? 4 : 1; }

std::vector<uint8_t> Ours(const Variant& v) {
    std::vector<uint8_t> out(static_cast<size_t>(v.outSide) * v.outSide * Bands(v), 255);
    if (!Resample(out.data(), Source(v).data(), v.srcSide, v.srcSide, v.outSide, v.outSide, v.kernel,
                  v.rgbx ? PixelLayout::Bgrx32 : PixelLayout::Plane8))
        std::abort();
    return out;
}

void Nibora(benchmark::State& state, const Variant& v) {
    std::vector<uint8_t> out(static_cast<size_t>(v.outSide) * v.outSide * Bands(v), 255);
    for (auto _ : state) {
        if (!Resample(out.data(), Source(v).data(), v.srcSide, v.srcSide, v.outSide, v.outSide, v.kernel,
                      v.rgbx ? PixelLayout::Bgrx32 : PixelLayout::Plane8))
            std::abort();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t{v.outSide} * v.outSide);
}

#ifdef HAVE_VIPS
bool VipsStarted() {
    static const bool started = [] {
        if (VIPS_INIT("nibora_bench") != 0) return false;
        vips_concurrency_set(1);
        vips_cache_set_max(0);
        return true;
    }();
    return started;
}

// One vips_resize of the variant into out (allocated by libvips, freed with g_free).
void* VipsOnce(const Variant& v, size_t& size) {
    const std::vector<uint8_t>& src = Source(v);
    VipsImage* in = vips_image_new_from_memory(src.data(), src.size(), v.srcSide, v.srcSide, Bands(v),
                                               VIPS_FORMAT_UCHAR);
    VipsImage* out = nullptr;
    const double scale = static_cast<double>(v.outSide) / v.srcSide;
    const VipsKernel kernel = v.kernel == LanczosKernel::Lanczos3 ? VIPS_KERNEL_LANCZOS3 : VIPS_KERNEL_LANCZOS2;
    if (!in || vips_resize(in, &out, scale, "kernel", kernel, "gap", 0.0, nullptr) != 0) std::abort();
    void* bytes = vips_image_write_to_memory(out, &size);
    g_object_unref(out);
    g_object_unref(in);
    if (!bytes) std::abort();
    return bytes;
}

void Vips(benchmark::State& state, const Variant& v) {
    if (!VipsStarted()) {
        state.SkipWithError("libvips did not start");
        return;
    }
    for (auto _ : state) {
        size_t size = 0;
        void* bytes = VipsOnce(v, size);
        benchmark::DoNotOptimize(bytes);
        g_free(bytes);
    }
    state.SetItemsProcessed(state.iterations() * int64_t{v.outSide} * v.outSide);
    // Plausibility: the mean absolute difference of the resampled channels.
    size_t size = 0;
    auto* bytes = static_cast<const uint8_t*>(VipsOnce(v, size));
    const std::vector<uint8_t> ours = Ours(v);
    double sum = 0;
    size_t n = 0;
    const size_t count = std::min(size, ours.size());
    for (size_t i = 0; i < count; ++i) {
        if (v.rgbx && i % 4 == 3) continue;
        sum += std::abs(int{bytes[i]} - int{ours[i]});
        ++n;
    }
    g_free(const_cast<uint8_t*>(bytes));
    state.counters["mad"] = n ? sum / n : -1;
    state.counters["size_match"] = size == ours.size() ? 1 : 0;
}
#endif

const bool kRegistered = [] {
    for (const Variant& v : kVariants) {
        const std::string base = std::string("B6_resample/") + v.name;
        benchmark::RegisterBenchmark((base + "/nibora").c_str(), [&v](benchmark::State& s) { Nibora(s, v); })
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);
#ifdef HAVE_VIPS
        benchmark::RegisterBenchmark((base + "/vips").c_str(), [&v](benchmark::State& s) { Vips(s, v); })
            ->MeasureProcessCPUTime()
            ->Unit(benchmark::kMillisecond);
#endif
    }
    return true;
}();

}  // namespace
}  // namespace nibora::bench

// V1: display rendering of a 4000 x 4000 line-art canvas into a 1600 x 1000 canvas window,
// at 400 % rotated 30 degrees (and two unrotated references): the time of one full frame
// per renderer, and of the window rectangle repainted over one 64 x 64 canvas edit.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "image/rgb_image.h"
#include "view/renderer.h"
#include "view/view_commands.h"
#include "view/view_state.h"

namespace nibora::bench {
namespace {

constexpr int kSide = 4000;
constexpr int kClientW = 1600;
constexpr int kClientH = 1000;

// Converted once and shared by the variants, which keeps the cost out of the timings. The top byte
// of each pixel stays 0 here, unlike in Rgb4000Image.
const RgbImage& Canvas() {
    static const RgbImage canvas = [] {
        RgbImage img;
        if (!img.Create(kSide, kSide)) std::abort();
        const std::vector<uint8_t>& rgb = Rgb4000();
        for (int y = 0; y < kSide; ++y) {
            uint32_t* row = img.Row(y);
            const uint8_t* s = rgb.data() + static_cast<size_t>(y) * kSide * 3;
            for (int x = 0; x < kSide; ++x, s += 3)
                row[x] = uint32_t{s[0]} << 16 | uint32_t{s[1]} << 8 | s[2];
        }
        return img;
    }();
    return canvas;
}

// Zoom is in percent and angle in hundredths of a degree, so 400 and 3000 mean 400 % turned by 30
// degrees.
struct Variant {
    const char* name;
    int32_t zoom;
    int32_t angle;
    bool smooth;
    bool grid;
    bool dabRect;  // render only the window rect over a 64 x 64 canvas rect
};

// The angle must be set before RecomputeTrig, which takes no arguments and has only the view's own
// fields to work from. The canvas centre is passed as the view point for the resize.
ViewState MakeView(const Variant& v) {
    ViewState view;
    view.settings.showGrid = v.grid;
    view.settings.showSplit = v.grid;
    view.zoom = v.zoom;
    view.angle = v.angle;
    view.RecomputeTrig();
    view.ResetViewOrigin(kSide, kSide);
    ResizeView(view, Canvas(), kClientW, kClientH, false, ViewPoint{kSide / 2, kSide / 2});
    return view;
}

void Render(benchmark::State& state, Variant v) {
    const RgbImage& canvas = Canvas();
    ViewState view = MakeView(v);
    int64_t pixels = 0;
    for (auto _ : state) {
        if (v.dabRect) {
            // Covers canvas pixels 1968 to 2031 both ways. At 400 % that square is 256 window
            // pixels a side, and turned by 30 degrees its bounding box is about 350, so the pixel
            // count comes from the returned rectangle. No rectangle counts as 0.
            const std::optional<Rect> r =
                RenderCanvasRect(view, canvas, kSide / 2 - 32, kSide / 2 - 32, 64, 64);
            pixels += r ? int64_t{r->w} * r->h : 0;
        } else {
            RenderView(view, canvas, view.ClientRect(), v.smooth);
            pixels += int64_t{kClientW} * kClientH;
        }
        // Makes the rendered pixels count as used, so the compiler cannot drop the writes.
        benchmark::DoNotOptimize(view.windowBuffer.Bits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(pixels);
}

// Runs during static initialisation, so the variants are registered before main starts the
// benchmarks. Each Variant is copied into its benchmark and its name is a string literal, so
// nothing refers to the local array later.
const bool kRegistered = [] {
    const Variant variants[] = {
        {"rotated_nearest", 400, 3000, false, false, false},
        {"rotated_smooth", 400, 3000, true, false, false},
        {"rotated_nearest_grid", 400, 3000, false, true, false},
        {"rotated_smooth_grid", 400, 3000, true, true, false},
        {"rotated_smooth_dab_rect", 400, 3000, true, false, true},
        {"nearest_400", 400, 0, false, false, false},
        {"smooth_150", 150, 0, true, false, false},
    };
    for (const Variant& v : variants) {
        benchmark::RegisterBenchmark((std::string("V1_render/") + v.name + "/nibora").c_str(), Render, v)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

}  // namespace
}  // namespace nibora::bench

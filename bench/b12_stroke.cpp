// B12: a whole pressure stroke from pointer samples to pixels. 2000 samples along a seeded
// wobbly path across a 4096 x 1024 layer at a 200 Hz pen rate, the pressure moving
// smoothly between 0.2 and 1.0; a 20 px brush whose size follows the pressure, spacing
// 25 %, the default disc tip, Overlay at full density, with undo capture as a painting
// tool runs it. The peer is libmypaint's mypaint_brush_stroke_to on its fixed tiled
// surface with a hard, opaque brush whose radius follows the pressure (radius 10 x
// pressure, two dabs per actual radius, no speed or time dependent dabs), given the same
// samples and timestamps. Both start every pass from an empty layer whose storage exists,
// ours without the dab shapes of the previous pass.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_inputs.h"
#include "draw/brush_params.h"
#include "draw/draw_context.h"
#include "draw/stroke.h"
#include "image/grey_image.h"
#include "image/tile_image.h"

#ifdef HAVE_LIBMYPAINT
extern "C" {
#include <libmypaint/mypaint-brush.h>
#include <libmypaint/mypaint-fixed-tiled-surface.h>
#include <libmypaint/mypaint-surface.h>
}
#endif

namespace nibora::bench {
namespace {

constexpr int kLayerW = 4096, kLayerH = 1024;
constexpr int kSamples = 2000;
constexpr double kBrush = 20;
constexpr double kSampleSeconds = 1.0 / 200;

struct Sample {
    double x, y;
    float pressure;
};

// Left to right with two seeded waves up and down and a little seeded jitter.
const std::vector<Sample>& Samples() {
    static const std::vector<Sample> samples = [] {
        SplitMix64 rng(12);
        const double p1 = rng.Uni() * 6.283, p2 = rng.Uni() * 6.283, p3 = rng.Uni() * 6.283;
        std::vector<Sample> v;
        for (int i = 0; i < kSamples; ++i) {
            const double t = static_cast<double>(i) / (kSamples - 1);
            const double x = 200 + 3700 * t + 40 * std::sin(t * 31 + p1) + (rng.Uni() - 0.5) * 0.6;
            const double y = 512 + 300 * std::sin(t * 9 + p2) + 80 * std::sin(t * 47 + p3) + (rng.Uni() - 0.5) * 0.6;
            const double p = 0.6 + 0.4 * std::sin(i * 0.013 + p1);
            v.push_back({x, y, static_cast<float>(p)});
        }
        return v;
    }();
    return samples;
}

const GreyImage& DefaultTip() {
    static const GreyImage tip = GreyImage::Disc(400);
    return tip;
}

struct StrokePainter {
    TileImage layer, capture;
    BrushParams bp;
    DrawContext dc;
    StrokeState st;

    StrokePainter() {
        layer.Init(kLayerW, kLayerH);
        dc.canvasWidth = kLayerW;
        dc.canvasHeight = kLayerH;
        dc.target = &layer;
        dc.brush = &bp;
        dc.brushShape = &DefaultTip();
        dc.drawType = DrawType::Overlay;
        dc.captureImage = &capture;
        bp.size = kBrush;
        bp.spacing = 0.25;
        bp.minSizeRatio = 0;     // size follows pressure
        bp.minDensityRatio = 1;  // density does not
    }
    // The edit as a painting tool runs it: a fresh capture, the samples, the release.
    void Stroke() {
        capture.FreeTiles();
        capture.CopyGeometry(layer);
        const auto& s = Samples();
        BeginStroke(st, dc, StrokePoint{s[0].x, s[0].y, s[0].pressure});
        for (int i = 1; i + 1 < kSamples; ++i) {
            PushPoint(st.ring, s[i].x, s[i].y, s[i].pressure, true);
            AdvanceStroke(st, dc);
        }
        FlushStroke(st, dc, StrokePoint{s.back().x, s.back().y, s.back().pressure});
    }
    void ClearLayer() {
        for (int ty = 0; ty < layer.TilesY(); ++ty)
            for (int tx = 0; tx < layer.TilesX(); ++tx)
                if (uint8_t* t = layer.Tile(tx, ty)) std::memset(t, 0, kTileBytes);
    }
};

void StrokeNibora(benchmark::State& state) {
    auto painter = std::make_unique<StrokePainter>();
    painter->Stroke();  // the layer's tiles exist from here on
    for (auto _ : state) {
        state.PauseTiming();
        painter->ClearLayer();
        painter->dc.dabCache.Clear();  // the next stroke would be elsewhere: no shapes of this one
        state.ResumeTiming();
        painter->Stroke();
        benchmark::ClobberMemory();
    }
    state.counters["capture_tiles"] = painter->capture.CountTiles();
    state.counters["tiles"] = painter->layer.CountTiles();
    state.counters["dab_cache_KiB"] = static_cast<double>(painter->dc.dabCache.Bytes()) / 1024;
}

BENCHMARK(StrokeNibora)->Name("B12_stroke/pressure20/nibora")->Unit(benchmark::kMillisecond);

#ifdef HAVE_LIBMYPAINT
void StrokeMyPaint(benchmark::State& state) {
    MyPaintBrush* brush = mypaint_brush_new();
    mypaint_brush_from_defaults(brush);
    auto base = [&](MyPaintBrushSetting id, float v) {
        mypaint_brush_set_base_value(brush, id, v);
        for (int input = 0; input < MYPAINT_BRUSH_INPUTS_COUNT; ++input)
            mypaint_brush_set_mapping_n(brush, id, static_cast<MyPaintBrushInput>(input), 0);
    };
    base(MYPAINT_BRUSH_SETTING_OPAQUE, 1);
    base(MYPAINT_BRUSH_SETTING_OPAQUE_MULTIPLY, 1);
    base(MYPAINT_BRUSH_SETTING_HARDNESS, 1);
    base(MYPAINT_BRUSH_SETTING_DABS_PER_BASIC_RADIUS, 0);
    base(MYPAINT_BRUSH_SETTING_DABS_PER_ACTUAL_RADIUS, 2);  // spacing a quarter of the diameter
    base(MYPAINT_BRUSH_SETTING_DABS_PER_SECOND, 0);
    base(MYPAINT_BRUSH_SETTING_SLOW_TRACKING, 0);
    base(MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC, static_cast<float>(std::log(kBrush / 2)));
    // Radius 10 x pressure: log(pressure) added to the logarithmic radius, piecewise linear
    // through eight points (the most a mapping holds).
    const MyPaintBrushSetting radius = MYPAINT_BRUSH_SETTING_RADIUS_LOGARITHMIC;
    mypaint_brush_set_mapping_n(brush, radius, MYPAINT_BRUSH_INPUT_PRESSURE, 8);
    const float points[8] = {0.05f, 0.2f, 0.3f, 0.4f, 0.55f, 0.7f, 0.85f, 1.0f};
    for (int i = 0; i < 8; ++i)
        mypaint_brush_set_mapping_point(brush, radius, MYPAINT_BRUSH_INPUT_PRESSURE, i, points[i],
                                        std::log(points[i]));
    const auto& s = Samples();
    MyPaintFixedTiledSurface* surface = nullptr;
    auto stroke = [&] {
        MyPaintSurface* surf = mypaint_fixed_tiled_surface_interface(surface);
        mypaint_brush_reset(brush);
        mypaint_brush_new_stroke(brush);
        mypaint_surface_begin_atomic(surf);
        mypaint_brush_stroke_to(brush, surf, static_cast<float>(s[0].x), static_cast<float>(s[0].y), 0.f, 0.f,
                                0.f, 1.0);
        for (const Sample& p : s)
            mypaint_brush_stroke_to(brush, surf, static_cast<float>(p.x), static_cast<float>(p.y), p.pressure, 0.f,
                                    0.f, kSampleSeconds);
        MyPaintRectangle roi;
        mypaint_surface_end_atomic(surf, &roi);
    };
    for (auto _ : state) {
        state.PauseTiming();
        if (surface) mypaint_surface_unref(mypaint_fixed_tiled_surface_interface(surface));
        surface = mypaint_fixed_tiled_surface_new(kLayerW, kLayerH);
        state.ResumeTiming();
        stroke();
        benchmark::ClobberMemory();
    }
    if (surface) mypaint_surface_unref(mypaint_fixed_tiled_surface_interface(surface));
    mypaint_brush_unref(brush);
}

BENCHMARK(StrokeMyPaint)->Name("B12_stroke/pressure20/mypaint")->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace nibora::bench

// B1: brush dabs along a long straight line into a 4096 x 1024 layer, against libmypaint's
// dab on its fixed tiled surface (radius D/2, hardness 1, opaque), in the same program.
// Warm: the layer's tiles exist from the previous pass; cold: a fresh layer (tiles are
// allocated as the dabs reach them); pressure: warm, the diameter of dab i of n following
// D x (0.55 + 0.45 sin(0.1 i)) as under a pen, so that consecutive dabs differ in size (the
// peer gets the same radii; our shape cache starts each pass empty); turning: as pressure, and
// the angle of dab i is (37 i) mod 360 degrees, as a brush with a random angle or one that
// follows the stroke turns from dab to dab. Our dabs use the default 400 x 400 disc tip, the
// Overlay draw type, opacity 255 and no undo capture (the peer keeps none either).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "draw/brush_params.h"
#include "draw/dab.h"
#include "draw/draw_context.h"
#include "image/grey_image.h"
#include "image/tile_image.h"

#ifdef HAVE_LIBMYPAINT
extern "C" {
#include <libmypaint/mypaint-fixed-tiled-surface.h>
#include <libmypaint/mypaint-surface.h>
}
#endif

namespace nibora::bench {
namespace {

constexpr int kLayerW = 4096, kLayerH = 1024;
constexpr double kX0 = 256.5, kY0 = 448.5, kX1 = 3840.5, kY1 = 575.5;

struct DabPos {
    double x, y, d;
    int angle;
};

// Dabs at spacing D/4 from the start: floor(length / spacing) of them, of diameter D or,
// with pressure, of the diameter the pressure curve gives each.
std::vector<DabPos> LineDabs(double d, int angle, bool pressure, bool turning) {
    const double dx = kX1 - kX0, dy = kY1 - kY0;
    const double len = std::sqrt(dx * dx + dy * dy);
    const double spacing = d / 4;
    const int count = static_cast<int>(len / spacing);
    std::vector<DabPos> v;
    for (int k = 0; k < count; ++k) {
        const double t = k * spacing / len;
        v.push_back({kX0 + t * dx, kY0 + t * dy, pressure ? d * (0.55 + 0.45 * std::sin(k * 0.1)) : d,
                     turning ? 37 * k % 360 : angle});
    }
    return v;
}

const GreyImage& DefaultTip() {
    static const GreyImage tip = GreyImage::Disc(400);
    return tip;
}

struct Painter {
    TileImage layer;
    BrushParams bp;
    DrawContext dc;

    explicit Painter(bool cache) {
        layer.Init(kLayerW, kLayerH);
        dc.canvasWidth = kLayerW;
        dc.canvasHeight = kLayerH;
        dc.target = &layer;
        dc.brush = &bp;
        dc.brushShape = &DefaultTip();
        dc.drawType = DrawType::Overlay;
        dc.dabCache.SetEnabled(cache);
    }
    void Line(const std::vector<DabPos>& dabs) {
        for (const DabPos& p : dabs) {
            bp.dabAngle = p.angle;
            Dab(dc, p.x, p.y, p.d, 255);
        }
    }
};

void NiboraDabs(benchmark::State& state, double d, int angle, bool warm, bool cache, bool pressure, bool turning) {
    const std::vector<DabPos> dabs = LineDabs(d, angle, pressure, turning);
    auto painter = std::make_unique<Painter>(cache);
    if (warm) painter->Line(dabs);
    for (auto _ : state) {
        if (!warm || pressure) {
            state.PauseTiming();
            // A pen stroke elsewhere would not meet the shapes of this very line again:
            // every pass starts without them, so only reuse within the stroke counts.
            if (pressure) painter->dc.dabCache.Clear();
            if (!warm) painter->layer.Init(kLayerW, kLayerH);
            state.ResumeTiming();
        }
        painter->Line(dabs);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(dabs.size()));
    // Memory of the stroke: tiles allocated against the pixels it covers.
    int64_t covered = 0;
    const TileImage& img = painter->layer;
    for (int ty = 0; ty < img.TilesY(); ++ty)
        for (int tx = 0; tx < img.TilesX(); ++tx)
            if (const uint8_t* t = img.Tile(tx, ty))
                for (int i = 0; i < kTileBytes; ++i) covered += t[i] != 0;
    state.counters["tiles"] = img.CountTiles();
    state.counters["covered_px"] = static_cast<double>(covered);
    state.counters["bytes_per_covered_px"] =
        covered ? static_cast<double>(img.CountTiles()) * kTileBytes / covered : 0;
}

#ifdef HAVE_LIBMYPAINT
void MyPaintDabs(benchmark::State& state, double d, int angle, bool warm, bool pressure, bool turning) {
    const std::vector<DabPos> dabs = LineDabs(d, angle, pressure, turning);
    MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(kLayerW, kLayerH);
    auto line = [&](MyPaintSurface* s) {
        mypaint_surface_begin_atomic(s);
        for (const DabPos& p : dabs)
            mypaint_surface_draw_dab(s, static_cast<float>(p.x), static_cast<float>(p.y),
                                     static_cast<float>(p.d / 2), 0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 1.f,
                                     static_cast<float>(p.angle), 0.f, 0.f);
        MyPaintRectangle roi;
        mypaint_surface_end_atomic(s, &roi);
    };
    if (warm) line(mypaint_fixed_tiled_surface_interface(surface));
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            mypaint_surface_unref(mypaint_fixed_tiled_surface_interface(surface));
            surface = mypaint_fixed_tiled_surface_new(kLayerW, kLayerH);
            state.ResumeTiming();
        }
        line(mypaint_fixed_tiled_surface_interface(surface));
        benchmark::ClobberMemory();
    }
    mypaint_surface_unref(mypaint_fixed_tiled_surface_interface(surface));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(dabs.size()));
}
#endif

int Register() {
    for (double d : {3.0, 20.0, 100.0, 400.0}) {
        for (int angle : {0, 30, -1}) {
            for (const char* kind : {"warm", "cold", "pressure"}) {
                const bool warm = kind[0] != 'c', pressure = kind[0] == 'p', turning = angle < 0;
                if (turning && !pressure) continue;
                char variant[64];
                if (turning)
                    std::snprintf(variant, sizeof variant, "D%d_turning", static_cast<int>(d));
                else
                    std::snprintf(variant, sizeof variant, "D%d_a%d_%s", static_cast<int>(d), angle, kind);
                const std::string base = std::string("B1_dab/") + variant;
                benchmark::RegisterBenchmark((base + "/nibora").c_str(), [=](benchmark::State& s) {
                    NiboraDabs(s, d, angle, warm, true, pressure, turning);
                })->Unit(benchmark::kMicrosecond);
#ifdef HAVE_LIBMYPAINT
                benchmark::RegisterBenchmark((base + "/mypaint").c_str(), [=](benchmark::State& s) {
                    MyPaintDabs(s, d, angle, warm, pressure, turning);
                })->Unit(benchmark::kMicrosecond);
#endif
                // The same without reusing dab shapes: every dab computed from the tip.
                benchmark::RegisterBenchmark((std::string("B1_dab_uncached/") + variant + "/nibora").c_str(),
                                             [=](benchmark::State& s) { NiboraDabs(s, d, angle, warm, false, pressure, turning); })
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
    return 0;
}

const int registered = Register();

}  // namespace
}  // namespace nibora::bench

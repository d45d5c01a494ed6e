// B2: display blend of layers over a 4096 x 4096 canvas, against pixman's OVER of a solid
// colour through an a8 mask onto x8r8g8b8. B0: a plain memcpy of the canvas, the rate
// that bounds any pass that reads and writes every pixel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "doc/document.h"
#include "image/rgb_image.h"
#include "image/blend.h"
#include "doc/compose.h"
#include "image/rgb_image.h"
#include "image/tile_image.h"

#ifdef HAVE_PIXMAN_1
#include <pixman.h>
#endif

namespace nibora::bench {
namespace {

// Times blending tinted coverage planes onto a white 4096 x 4096 canvas. Each variant is a list of
// placed layers sharing one plane and one opacity, and it goes through the tiled compositor and,
// when built in, through pixman. Before timing, both composite once and are compared with the same
// slow per-pixel blend: the compositor has to match it exactly, while pixman reports its largest
// deviation. A static initialiser registers the runs, and each run builds its own canvases.
constexpr int kSide = 4096;
constexpr uint32_t kPaper = 0xFFFFFF;
constexpr uint32_t kColours[] = {0xC81E1E, 0x000000, 0x1E3CC8};  // (200,30,30) first

// One layer of a variant: the plane placed at (dx, dy) on the canvas.
struct Placement {
    // Offsets may be negative; whatever then falls outside the canvas is clipped, not wrapped
    // round.
    int dx = 0, dy = 0;
    uint32_t colour = kColours[0];
};

struct Variant {
    const char* name;
    // A function and not the data, so registering a variant does not build its plane; the first
    // run that calls it does.
    const std::vector<uint8_t>& (*plane)();
    // On a scale where 128 is opaque, not 255.
    int opacity;
    std::vector<Placement> layers;
};

std::vector<Variant> Variants() {
    std::vector<Placement> stack;
    // Fixed pseudo-random offsets, dx in -350..349 and dy in -250..249, the same on every run.
    // Layer 0 lands at (-350, -250), layer 1 at (39, -17), layer 2 at (-272, 216), so the layers
    // overlap without lining up on tile borders.
    for (int i = 0; i < 8; ++i)
        stack.push_back({(i * 389) % 700 - 350, (i * 233) % 500 - 250, kColours[i % 3]});
    return {
        {"plane_op128", &Plane4096, 128, {Placement{}}},
        {"plane_op64", &Plane4096, 64, {Placement{}}},
        {"dense_op128", &Dense4096, 128, {Placement{}}},
        {"dense_op64", &Dense4096, 64, {Placement{}}},
        {"stack8_op128", &Plane4096, 128, stack},
    };
}

RgbImage PaperCanvas() {
    RgbImage canvas;
    if (!canvas.Create(kSide, kSide)) std::abort();
    canvas.Fill(kPaper);
    return canvas;
}

// The display blend pixel by pixel from the plain plane: what the tiled blend must give.
RgbImage Reference(const Variant& v) {
    RgbImage canvas = PaperCanvas();
    const std::vector<uint8_t>& plane = v.plane();
    // Layers are blended in list order, which matters where different colours overlap. The loop
    // bounds keep both the canvas and the plane index in range: with dy = -250, y runs from 0 to
    // 3845 and reads plane rows 250 to 4095.
    for (const Placement& p : v.layers)
        for (int y = std::max(0, p.dy); y < std::min(kSide, kSide + p.dy); ++y) {
            uint32_t* row = canvas.Row(y);
            const uint8_t* src = plane.data() + static_cast<size_t>(y - p.dy) * kSide;
            for (int x = std::max(0, p.dx); x < std::min(kSide, kSide + p.dx); ++x) {
                // Coverage 255 gives 255 at opacity 128 and 16320 >> 7 = 127 at opacity 64.
                const int t = (src[x - p.dx] * v.opacity) >> 7;
                row[x] = BlendDisplayPixel(row[x], p.colour, t);
            }
        }
    return canvas;
}

void SetRate(benchmark::State& state, const Variant& v) {
    // Counts the full canvas for each layer, including what an offset pushes outside, so eight
    // layers count as 134217728 pixels.
    const int64_t pixels = static_cast<int64_t>(kSide) * kSide * static_cast<int64_t>(v.layers.size());
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["GPix/s"] = benchmark::Counter(static_cast<double>(state.iterations() * pixels) * 1e-9,
                                                  benchmark::Counter::kIsRate);
}

void NiboraComposite(benchmark::State& state, const Variant& v) {
    Document doc;
    doc.width = doc.height = kSide;
    for (const Placement& p : v.layers) {
        Layer* layer = doc.layers.CreateLayer(kSide, kSide);
        // The plane is turned into tiles here, before the timed loop, so the rate covers
        // compositing alone.
        if (!layer || !layer->image.FromBytes(v.plane().data(), kSide, kSide, false)) {
            state.SkipWithError("layer could not be built");
            return;
        }
        // Follows the import because the offset moves an already filled layer; the plane itself is
        // shared by the variants and stays unshifted.
        layer->image.MoveOrigin(p.dx, p.dy, false);
        layer->colour = p.colour;
        layer->opacity = static_cast<uint8_t>(v.opacity);
    }
    RgbImage canvas = PaperCanvas();
    const Rect all{0, 0, kSide, kSide};
    ComposeLayers(doc, canvas, all);
    const RgbImage want = Reference(v);
    // Compares whole 32-bit pixels, the unused top byte included, and relies on rows lying without
    // gaps. A mismatch ends the run with an error, so no rate is reported for a wrong picture.
    if (std::memcmp(canvas.Bits(), want.Bits(), static_cast<size_t>(kSide) * kSide * 4) != 0) {
        state.SkipWithError("composed canvas differs from the per-pixel display blend");
        return;
    }
    for (auto _ : state) {
        ComposeLayers(doc, canvas, all);
        benchmark::ClobberMemory();
    }
    SetRate(state, v);
}

#ifdef HAVE_PIXMAN_1
struct PixmanImageDeleter {
    void operator()(pixman_image_t* img) const { pixman_image_unref(img); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageDeleter>;

// Premultiplied 16-bit solid colour with alpha = opacity on the 0..128 scale.
pixman_color_t SolidColour(uint32_t colour, int opacity) {
    // Opacity 128 becomes 65535 and 64 becomes 32767; the min caps anything above 128.
    const uint32_t alpha = std::min<uint32_t>(65535, static_cast<uint32_t>(opacity) * 65535 / 128);
    auto channel = [&](int shift) {
        // Times 257 widens 8 bits to 16, so 255 becomes 65535. At opacity 64, red 200 gives 51400
        // * 32767 / 65535 = 25699. The largest product, 65535 * 65535, still fits in 32 bits
        // unsigned.
        return static_cast<uint16_t>(((colour >> shift) & 0xFF) * 257 * alpha / 65535);
    };
    return pixman_color_t{channel(16), channel(8), channel(0), static_cast<uint16_t>(alpha)};
}

void PixmanComposite(benchmark::State& state, const Variant& v) {
    RgbImage canvas = PaperCanvas();
    // Pixman's interface takes a non-const pointer, but a mask is just read, so the shared plane
    // stays unchanged.
    auto* planeBytes = const_cast<uint8_t*>(v.plane().data());
    // Pixman draws straight into the canvas memory and does not own it. The canvas is declared
    // first and is therefore destroyed after this wrapper.
    PixmanImage dst(pixman_image_create_bits(PIXMAN_x8r8g8b8, kSide, kSide, canvas.Bits(), canvas.StrideBytes()));
    PixmanImage mask(pixman_image_create_bits(PIXMAN_a8, kSide, kSide, reinterpret_cast<uint32_t*>(planeBytes), kSide));
    std::vector<PixmanImage> sources;
    for (const Placement& p : v.layers) {
        const pixman_color_t c = SolidColour(p.colour, v.opacity);
        sources.emplace_back(pixman_image_create_solid_fill(&c));
    }
    auto composeOnce = [&] {
        for (size_t i = 0; i < v.layers.size(); ++i) {
            // A negative offset skips into the mask, a positive one into the canvas: dx = -350
            // reads the mask from column 350 into column 0 for 3746 columns, dx = 39 reads from
            // column 0 into column 39 for 4057.
            const Placement& p = v.layers[i];
            pixman_image_composite32(PIXMAN_OP_OVER, sources[i].get(), mask.get(), dst.get(), 0, 0,
                                     std::max(0, -p.dx), std::max(0, -p.dy), std::max(0, p.dx),
                                     std::max(0, p.dy), kSide - std::abs(p.dx), kSide - std::abs(p.dy));
        }
    };
    // Exactly one pass on fresh paper before the comparison; further passes blend over the earlier
    // result and would no longer correspond to the reference.
    composeOnce();
    // Pixman rounds its own way; how far from the display blend it lands, for the record.
    const RgbImage want = Reference(v);
    int worst = 0;
    // Looks at the three colour bytes separately and leaves out the top byte, which x8r8g8b8 does
    // not define.
    for (size_t i = 0; i < static_cast<size_t>(kSide) * kSide; ++i)
        for (int s = 0; s < 24; s += 8)
            worst = std::max(worst, std::abs(static_cast<int>((canvas.Bits()[i] >> s) & 0xFF) -
                                             static_cast<int>((want.Bits()[i] >> s) & 0xFF)));
    for (auto _ : state) {
        composeOnce();
        benchmark::ClobberMemory();
    }
    state.counters["max_diff"] = worst;
    SetRate(state, v);
}
#endif

void Memcpy(benchmark::State& state) {
    // Filling both canvases writes their memory before the clock starts, so first-touch page
    // faults stay out of the copy rate.
    RgbImage a = PaperCanvas();
    RgbImage b = PaperCanvas();
    const size_t bytes = static_cast<size_t>(kSide) * kSide * 4;
    for (auto _ : state) {
        std::memcpy(b.Bits(), a.Bits(), bytes);
        benchmark::ClobberMemory();
    }
    const double pixels = static_cast<double>(state.iterations()) * kSide * kSide;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["GPix/s"] = benchmark::Counter(pixels * 1e-9, benchmark::Counter::kIsRate);
}

// Runs during static initialisation, since the names are put together from the variant table. The
// table is gone after the loop, so each registered benchmark works on its own copy of the variant.
const bool registered = [] {
    for (const Variant& v : Variants()) {
        const std::string base = std::string("B2_composite/") + v.name;
        benchmark::RegisterBenchmark((base + "/nibora").c_str(), NiboraComposite, v)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef HAVE_PIXMAN_1
        benchmark::RegisterBenchmark((base + "/pixman").c_str(), PixmanComposite, v)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
    }
    benchmark::RegisterBenchmark("B0_memcpy/4096x4096/nibora", Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
    return true;
}();

}  // namespace
}  // namespace nibora::bench

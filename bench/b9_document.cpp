// B9: saving and loading a 4096 x 4096 document of 10 layers in the native format, each
// layer plane4096 placed at its own offset (10 x 3469 tiles). Saving includes the
// temporary file, its flush to disk and the rename; loading reads the whole file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench_inputs.h"
#include "session/canvas_redraw.h"
#include "session/canvas_state.h"
#include "doc/document_ops.h"
#include "format/nbd_format.h"
#include "image/layer.h"
#include "image/layer_list.h"
#include "util/progress.h"

namespace nibora::bench {
namespace {

constexpr int kSide = 4096;
constexpr int kLayers = 10;

std::unique_ptr<CanvasState> MakeDocument() {
    auto s = std::make_unique<CanvasState>();
    if (!NewCanvas(*s, kSide, kSide, 350, false)) std::abort();
    const auto& plane = Plane4096();
    for (int i = 0; i < kLayers; ++i) {
        Layer* l = s->doc.layers.CreateLayer(kSide, kSide);
        if (!l) std::abort();
        for (int ty = 0; ty < kSide / 64; ++ty) {
            for (int tx = 0; tx < kSide / 64; ++tx) {
                bool any = false;
                for (int r = 0; r < 64 && !any; ++r) {
                    const uint8_t* src = plane.data() + static_cast<size_t>(ty * 64 + r) * kSide + tx * 64;
                    for (int c = 0; c < 64; ++c) any |= src[c] != 0;
                }
                if (!any) continue;
                uint8_t* tile = l->image.AllocTile(tx, ty);
                for (int r = 0; r < 64; ++r) {
                    std::memcpy(tile + r * 64, plane.data() + static_cast<size_t>(ty * 64 + r) * kSide + tx * 64, 64);
                }
            }
        }
        l->image.MoveOrigin((i * 389) % 700 - 350, (i * 233) % 500 - 250, true);
        l->colour = static_cast<uint32_t>(i) * 0x102030u;
    }
    SetCurrent(s->doc, 0, false);
    RecomposeAll(*s);
    return s;
}

const CanvasState& TestDocument() {
    static const std::unique_ptr<CanvasState> doc = MakeDocument();
    return *doc;
}

std::filesystem::path FilePath() {
    static const std::filesystem::path p =
        std::filesystem::temp_directory_path() / ("nibora_b9_" + std::to_string(::getpid()) + ".nbd");
    return p;
}

void Save(benchmark::State& state) {
    const CanvasState& doc = TestDocument();
    NullProgress progress;
    for (auto _ : state) {
        if (!WriteDocument(doc.doc, doc.canvasImage, FilePath(), progress)) std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kLayers * 3469);
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(FilePath()));
}

void Load(benchmark::State& state) {
    NullProgress progress;
    if (!std::filesystem::exists(FilePath()) && !WriteDocument(TestDocument().doc, TestDocument().canvasImage, FilePath(), progress)) std::abort();
    for (auto _ : state) {
        CanvasState doc;
        if (ReadDocument(doc.doc, FilePath(), progress) != ReadResult::Ok) std::abort();
        benchmark::DoNotOptimize(doc.doc.layers.Count());
    }
    state.SetItemsProcessed(state.iterations() * kLayers * 3469);
}

BENCHMARK(Save)->Name("B9_document/save/nibora")->Unit(benchmark::kMillisecond);
BENCHMARK(Load)->Name("B9_document/load/nibora")->Unit(benchmark::kMillisecond);

// Leaves no file behind in the temporary folder.
struct Cleanup {
    Cleanup() { FilePath(); }  // made first, so it outlives this object
    ~Cleanup() {
        std::error_code ec;
        std::filesystem::remove(FilePath(), ec);
    }
} cleanup;

}  // namespace
}  // namespace nibora::bench

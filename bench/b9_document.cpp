// B9: saving and loading a 4096 x 4096 document of 10 layers in the native format, each
// layer plane4096 placed at its own offset (10 x 3469 tiles). Saving includes the
// temporary file, its flush to disk and the rename; loading reads the whole file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench_document.h"
#include "session/canvas_state.h"
#include "format/nbd_format.h"
#include "util/progress.h"

namespace nibora::bench {
namespace {

constexpr int kLayers = kDocumentLayers;

const CanvasState& TestDocument() { return TenLayerDocument(); }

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
    state.SetItemsProcessed(state.iterations() * kLayers * kDocumentTilesPerLayer);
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
    state.SetItemsProcessed(state.iterations() * kLayers * kDocumentTilesPerLayer);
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

// B10: saving and loading the document of B9 (4096 x 4096, 10 layers) as a layered PSD,
// with the native format's save and load of the same document in the same run as the
// peer ("native"), so the ratio line reads native time / PSD time. Both include the
// temporary file, its flush and the rename; loading reads the whole file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench_document.h"
#include "format/nbd_format.h"
#include "format/psd_reader.h"
#include "format/psd_writer.h"
#include "session/canvas_state.h"
#include "util/progress.h"

namespace nibora::bench {
namespace {

std::filesystem::path FilePath(const char* extension) {
    return std::filesystem::temp_directory_path() /
           ("nibora_b10_" + std::to_string(::getpid()) + extension);
}

bool WritePsdFile(const std::filesystem::path& path) {
    NullProgress progress;
    return WritePsd(TenLayerDocument().doc, TenLayerDocument().canvasImage, path, progress);
}
bool WriteNativeFile(const std::filesystem::path& path) {
    NullProgress progress;
    return WriteDocument(TenLayerDocument().doc, TenLayerDocument().canvasImage, path, progress);
}

void Save(benchmark::State& state, bool (*write)(const std::filesystem::path&), const char* extension) {
    const std::filesystem::path path = FilePath(extension);
    TenLayerDocument();
    for (auto _ : state) {
        if (!write(path)) std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kDocumentLayers * kDocumentTilesPerLayer);
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

void LoadPsd(benchmark::State& state) {
    const std::filesystem::path path = FilePath(".psd");
    if (!WritePsdFile(path)) std::abort();
    NullProgress progress;
    for (auto _ : state) {
        CanvasState doc;
        if (ReadPsd(doc.doc, path, progress) != ReadResult::Ok) std::abort();
        benchmark::DoNotOptimize(doc.doc.layers.Count());
    }
    state.SetItemsProcessed(state.iterations() * kDocumentLayers * kDocumentTilesPerLayer);
    std::filesystem::remove(path);
}

void LoadNative(benchmark::State& state) {
    const std::filesystem::path path = FilePath(".nbd");
    if (!WriteNativeFile(path)) std::abort();
    NullProgress progress;
    for (auto _ : state) {
        CanvasState doc;
        if (ReadDocument(doc.doc, path, progress) != ReadResult::Ok) std::abort();
        benchmark::DoNotOptimize(doc.doc.layers.Count());
    }
    state.SetItemsProcessed(state.iterations() * kDocumentLayers * kDocumentTilesPerLayer);
    std::filesystem::remove(path);
}

void SavePsd(benchmark::State& state) { Save(state, WritePsdFile, ".psd"); }
void SaveNative(benchmark::State& state) { Save(state, WriteNativeFile, ".nbd"); }

BENCHMARK(SavePsd)->Name("B10_psd/save/nibora")->Unit(benchmark::kMillisecond);
BENCHMARK(SaveNative)->Name("B10_psd/save/native")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadPsd)->Name("B10_psd/load/nibora")->Unit(benchmark::kMillisecond);
BENCHMARK(LoadNative)->Name("B10_psd/load/native")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nibora::bench

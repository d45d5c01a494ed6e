// B11: LZW encoding of an animated GIF, 24 frames of 1000 x 1000 line art (make_strokes
// seeds 1..24) thresholded to a two-colour ramp, written to memory, against giflib's
// EGifPutLine on the same indexed frames.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench_inputs.h"
#include "format/gif_writer.h"

#ifdef HAVE_GIFLIB
#include <gif_lib.h>
#endif

namespace nibora::bench {
namespace {

constexpr int kSide = 1000;
constexpr int kFrames = 24;
constexpr int kDelay = 10;

// Index 0 (background) below coverage 128, 1 (line) from 128 on, as the export's shift
// gives for two colours.
const std::vector<std::vector<uint8_t>>& Frames() {
    static const std::vector<std::vector<uint8_t>> frames = [] {
        std::vector<std::vector<uint8_t>> f;
        for (int seed = 1; seed <= kFrames; ++seed) {
            std::vector<uint8_t> plane = MakePlane(kSide, kSide, static_cast<uint64_t>(seed));
            for (uint8_t& v : plane) v = static_cast<uint8_t>(v >> 7);
            f.push_back(std::move(plane));
        }
        return f;
    }();
    return frames;
}

void Report(benchmark::State& state, size_t bytes) {
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide * kFrames);
    state.counters["bytes"] = static_cast<double>(bytes);
}

void EncodeNibora(benchmark::State& state) {
    const auto& frames = Frames();
    const GifScreen screen{kSide, kSide, 0, GifRamp(0, 0x000000, 0xFFFFFF)};
    std::vector<uint8_t> out;
    for (auto _ : state) {
        out.clear();
        AppendGifHeader(screen, out);
        for (const auto& f : frames) AppendGifFrame(screen, f.data(), kDelay, out);
        AppendGifEnd(out);
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, out.size());
}
BENCHMARK(EncodeNibora)->Name("B11_gif/lzw24/nibora")->Unit(benchmark::kMillisecond);

#ifdef HAVE_GIFLIB
int Append(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

void EncodeGiflib(benchmark::State& state) {
    const auto& frames = Frames();
    GifColorType colours[2] = {{255, 255, 255}, {0, 0, 0}};
    std::vector<uint8_t> out;
    for (auto _ : state) {
        out.clear();
        int err = 0;
        GifFileType* gif = EGifOpen(&out, Append, &err);
        ColorMapObject* map = GifMakeMapObject(2, colours);
        if (!gif || !map || EGifPutScreenDesc(gif, kSide, kSide, 1, 0, map) != GIF_OK) std::abort();
        GifFreeMapObject(map);
        EGifSetGifVersion(gif, true);
        for (const auto& f : frames) {
            GraphicsControlBlock gcb{1, false, kDelay, NO_TRANSPARENT_COLOR};
            GifByteType ext[4];
            const size_t n = EGifGCBToExtension(&gcb, ext);
            if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext) != GIF_OK ||
                EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr) != GIF_OK) {
                std::abort();
            }
            // giflib masks the line in place; the indices are already below 2, so the
            // frame stays as it is.
            auto* pixels = const_cast<GifPixelType*>(f.data());
            for (int y = 0; y < kSide; ++y) {
                if (EGifPutLine(gif, pixels + static_cast<size_t>(y) * kSide, kSide) != GIF_OK) std::abort();
            }
        }
        if (EGifCloseFile(gif, &err) != GIF_OK) std::abort();
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, out.size());
}
BENCHMARK(EncodeGiflib)->Name("B11_gif/lzw24/giflib")->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace nibora::bench

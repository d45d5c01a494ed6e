// B5: JPEG encoding of rgb4000 at quality 85 with 4:2:0 chroma into memory, against
// libjpeg-turbo's floating-point DCT encoder at the same quality and subsampling, both
// reading the same 32-bit pixels. The counters give each file's size and its PSNR against
// the source (decoded by libjpeg-turbo). The decode figure is libjpeg-turbo reading our
// file, which is what the program's JPEG reader does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "bench_inputs.h"
#include "format/jpeg_writer.h"
#include "image/rgb_image.h"

namespace nibora::bench {
namespace {

// Times two JPEG encoders on one picture and then judges their output. After each encoder's loop,
// Psnr decodes the last file through Decode and compares it with the source, so the quality check
// costs no measured time. Decode is also the timed body of DecodeOurFile, so a change to it
// affects both the decode figure and the quality counters. libjpeg's standard error handler ends
// the process on a fatal error, which is why its calls are not checked one by one.
constexpr int kSide = 4000;
constexpr int kQuality = 85;

void Pixels(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide); }

// Returns false only when the image cannot be created.
bool Decode(const std::vector<uint8_t>& file, RgbImage& image) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The handler must be in place before jpeg_create_decompress, which can already report errors.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // jpeg_read_header chooses a default output format, so this has to follow it, and
    // jpeg_start_decompress fixes the choice.
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    const bool ok = image.Create(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    if (ok) {
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(image.Row(static_cast<int>(cinfo.output_scanline)));
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        // Finishing is allowed only once every row has been read. When the image could not be
        // created, the destroy call alone releases the decoder.
        jpeg_finish_decompress(&cinfo);
    }
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

// The mean squared error is taken over 48,000,000 colour samples. If each differs by 1, the error
// is 1 and the result 10 * log10(65025), about 48.13 dB; identical images give infinity. The file
// must decode to kSide x kSide, as the loops take their bounds from there.
double Psnr(const std::vector<uint8_t>& file) {
    RgbImage back;
    if (!Decode(file, back)) std::abort();
    const RgbImage& src = Rgb4000Image();
    double sum = 0;
    for (int y = 0; y < kSide; ++y) {
        const uint32_t* a = src.Row(y);
        const uint32_t* b = back.Row(y);
        for (int x = 0; x < kSide; ++x) {
            // Shifts 0, 8 and 16 pick the three colours; the unused top byte is left out.
            for (int s = 0; s < 24; s += 8) {
                // Converted before subtracting, since an unsigned 3 - 5 would wrap to a huge
                // value.
                const double d = static_cast<double>((a[x] >> s) & 0xFF) - static_cast<double>((b[x] >> s) & 0xFF);
                sum += d * d;
            }
        }
    }
    return 10.0 * std::log10(255.0 * 255.0 / (sum / (3.0 * kSide * kSide)));
}

void EncodeNibora(benchmark::State& state) {
    const RgbImage& img = Rgb4000Image();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        out.clear();
        if (!EncodeJpeg(img, kQuality, 96, out)) std::abort();
        benchmark::DoNotOptimize(out.data());
    }
    Pixels(state);
    state.counters["bytes"] = static_cast<double>(out.size());
    state.counters["psnr"] = Psnr(out);
}

void EncodeLibjpegTurbo(benchmark::State& state) {
    const RgbImage& img = Rgb4000Image();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        // A null buffer makes jpeg_mem_dest allocate and grow one itself. The pointer and size are
        // final only after jpeg_finish_compress, and the caller must free the memory.
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest(&cinfo, &buffer, &size);
        cinfo.image_width = kSide;
        cinfo.image_height = kSide;
        cinfo.input_components = 4;
        // Must be set before jpeg_set_defaults, which derives the file's colour space from it.
        cinfo.in_color_space = JCS_EXT_BGRX;
        jpeg_set_defaults(&cinfo);  // YCbCr with 2 x 2 luma sampling: 4:2:0
        jpeg_set_quality(&cinfo, kQuality, TRUE);
        // Must follow jpeg_set_defaults, which would reset it.
        cinfo.dct_method = JDCT_FLOAT;
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(img.Row(static_cast<int>(cinfo.next_scanline))));
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        // This copy is inside the loop and counts towards the encoder's time.
        out.assign(buffer, buffer + size);
        std::free(buffer);
        benchmark::DoNotOptimize(out.data());
    }
    Pixels(state);
    state.counters["bytes"] = static_cast<double>(out.size());
    state.counters["psnr"] = Psnr(out);
}

void DecodeOurFile(benchmark::State& state) {
    std::vector<uint8_t> file;
    if (!EncodeJpeg(Rgb4000Image(), kQuality, 96, file)) std::abort();
    RgbImage img;
    for (auto _ : state) {
        if (!Decode(file, img)) std::abort();
        benchmark::DoNotOptimize(img.Bits());
    }
    Pixels(state);
}

BENCHMARK(EncodeNibora)->Name("B5_jpeg/q85/nibora")->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeLibjpegTurbo)->Name("B5_jpeg/q85/libjpeg-turbo")->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeOurFile)->Name("B5_jpeg_decode/q85/nibora")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace nibora::bench

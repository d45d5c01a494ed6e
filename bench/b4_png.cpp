// B4: PNG encoding of rgb4000 to memory and decoding it, against libpng and libspng at
// the same deflate level with filter None. The decoders read the same file (the one nibora
// writes) into the same 32-bit blue-green-red-alpha pixels the program uses.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "bench_inputs.h"
#include "format/png_codec.h"
#include "image/rgb_image.h"

#ifdef HAVE_LIBPNG
#include <png.h>
#endif
#ifdef HAVE_SPNG
#include <spng.h>
#endif

namespace nibora::bench {
namespace {

// Measures PNG writing and reading in memory, one benchmark per codec and direction. Each body
// prepares its input before the loop, aborts on a reported failure so that a broken run yields no
// figure, and ends in Pixels for the rate. The decoders take the bytes that File4000 caches, and
// the encoders also report the size of their last output. The peer codecs are built only when
// their HAVE_ macro is defined, and they create and destroy their context inside the loop, so that
// setup is part of their time.
constexpr int kSide = 4000;
constexpr int kLevel = 6;

const RgbImage& Image4000() { return Rgb4000Image(); }

// Encoded on the first call and kept for the life of the process. The decoders call it before
// their loop, so this encoding is not in their times.
const std::vector<uint8_t>& File4000() {
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> out;
        if (!EncodePng(Image4000(), kLevel, false, -1, out)) std::abort();
        return out;
    }();
    return file;
}

void Pixels(benchmark::State& state) {
    // The product has to be 64-bit: one image is 16,000,000 pixels, so 135 iterations already
    // exceed a 32-bit int. Call this after the loop, when the iteration count is final.
    state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}

void EncodeNibora(benchmark::State& state) {
    const RgbImage& img = Image4000();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        if (!EncodePng(img, kLevel, false, -1, out)) std::abort();
        benchmark::DoNotOptimize(out.data());
    }
    Pixels(state);
    state.counters["bytes"] = static_cast<double>(out.size());
}

void DecodeNibora(benchmark::State& state) {
    const auto& file = File4000();
    RgbImage img;
    for (auto _ : state) {
        bool alpha = false;
        int dpi = 0;
        if (DecodePng(file.data(), file.size(), img, alpha, dpi) != PngStatus::Ok) std::abort();
        benchmark::DoNotOptimize(img.Bits());
    }
    Pixels(state);
}

BENCHMARK(EncodeNibora)->Name("B4_png/encode/nibora")->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeNibora)->Name("B4_png/decode/nibora")->Unit(benchmark::kMillisecond);

#ifdef HAVE_LIBPNG
// libpng hands over the file in many consecutive pieces, so each one is appended. The io pointer
// is the vector given to png_set_write_fn, which must outlive the write struct.
void WriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Reading position in a borrowed buffer. pos never exceeds size, which keeps the unsigned
// subtraction in ReadFromMemory from wrapping.
struct ReadCursor {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* c = static_cast<ReadCursor*>(png_get_io_ptr(png));
    // With size 100 and pos 96, a request for 8 bytes finds 4 and fails. png_error does not
    // return: it jumps to the setjmp point in DecodeLibpng, which aborts, so the copy below is
    // never reached with too few bytes.
    if (c->size - c->pos < length) png_error(png, "short");
    std::memcpy(out, c->data + c->pos, length);
    c->pos += length;
}

void EncodeLibpng(benchmark::State& state) {
    const auto& rgb = Rgb4000();
    std::vector<png_bytep> rows(kSide);
    // Row y starts at byte y * 12000, as the source has three bytes per pixel. The cast is needed
    // because libpng takes non-const row pointers even for writing, where it only reads through
    // them.
    for (int y = 0; y < kSide; ++y) rows[y] = const_cast<png_bytep>(rgb.data() + static_cast<size_t>(y) * kSide * 3);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        // WriteToVector only appends, so without this the files would pile up. The capacity stays,
        // which spares later iterations the regrowth.
        out.clear();
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports errors by longjmp, so the jump target must be set before the calls below.
        if (setjmp(png_jmpbuf(png))) std::abort();
        png_set_write_fn(png, &out, WriteToVector, nullptr);
        png_set_compression_level(png, kLevel);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(out.data());
    }
    Pixels(state);
    state.counters["bytes"] = static_cast<double>(out.size());
}

// Decodes into 32-bit pixels in the program's byte order (blue, green, red, alpha), the
// same output as nibora's reader.
void DecodeLibpng(benchmark::State& state) {
    const auto& file = File4000();
    RgbImage img;
    if (!img.Create(kSide, kSide)) std::abort();
    std::vector<png_bytep> rows(kSide);
    // The pointers stay valid for all iterations because img is not created again inside the loop.
    for (int y = 0; y < kSide; ++y) rows[y] = reinterpret_cast<png_bytep>(img.Row(y));
    for (auto _ : state) {
        // A new cursor each time, so that every iteration reads from the start of the file.
        ReadCursor cursor{file.data(), file.size(), 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) std::abort();
        png_set_read_fn(png, &cursor, ReadFromMemory);
        png_read_info(png, info);
        // The transforms must be set after png_read_info and before png_read_update_info, which
        // applies them to the row layout. An RGB pixel 10, 20, 30 is then stored as 30, 20, 10,
        // 255, which fills the four bytes per pixel that the rows provide.
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_read_update_info(png, info);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(img.Bits());
    }
    Pixels(state);
}

BENCHMARK(EncodeLibpng)->Name("B4_png/encode/libpng")->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeLibpng)->Name("B4_png/decode/libpng")->Unit(benchmark::kMillisecond);
#endif

#ifdef HAVE_SPNG
void EncodeSpng(benchmark::State& state) {
    const auto& rgb = Rgb4000();
    size_t bytes = 0;
    for (auto _ : state) {
        spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
        spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
        spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, kLevel);
        spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
        spng_ihdr ihdr{};
        ihdr.width = kSide;
        ihdr.height = kSide;
        ihdr.bit_depth = 8;
        ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
        spng_set_ihdr(ctx, &ihdr);
        // SPNG_FMT_PNG means that the input has the layout of the header, here three bytes per
        // pixel, so the length must be exactly 48,000,000. SPNG_ENCODE_FINALIZE also writes the
        // end of the file; without it the buffer would be incomplete.
        if (spng_encode_image(ctx, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) != 0) std::abort();
        int err = 0;
        void* png = spng_get_png_buffer(ctx, &bytes, &err);
        if (!png || err != 0) std::abort();
        benchmark::DoNotOptimize(png);
        // spng_get_png_buffer passes ownership to the caller, so freeing the context does not
        // release this buffer.
        std::free(png);
        spng_ctx_free(ctx);
    }
    Pixels(state);
    state.counters["bytes"] = static_cast<double>(bytes);
}

// Row by row into the 32-bit pixels, red and blue swapped in each row while it is in the
// cache (libspng has no blue-first output format).
void DecodeSpng(benchmark::State& state) {
    const auto& file = File4000();
    RgbImage img;
    if (!img.Create(kSide, kSide)) std::abort();
    for (auto _ : state) {
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, file.data(), file.size());
        // Progressive mode takes no output buffer and only prepares the decoding; the pixels come
        // from spng_decode_row below.
        if (spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_PROGRESSIVE) != 0) std::abort();
        for (int y = 0; y < kSide; ++y) {
            uint8_t* row = reinterpret_cast<uint8_t*>(img.Row(y));
            const int rc = spng_decode_row(ctx, row, size_t{kSide} * 4);
            // The last row is reported with SPNG_EOI instead of 0. The same code on row 3998 or
            // earlier would mean a file that ended too soon, and aborts.
            if (rc != 0 && !(rc == SPNG_EOI && y == kSide - 1)) std::abort();
            for (int x = 0; x < kSide; ++x) std::swap(row[4 * x], row[4 * x + 2]);
        }
        spng_ctx_free(ctx);
        benchmark::DoNotOptimize(img.Bits());
    }
    Pixels(state);
}

BENCHMARK(EncodeSpng)->Name("B4_png/encode/spng")->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeSpng)->Name("B4_png/decode/spng")->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace nibora::bench

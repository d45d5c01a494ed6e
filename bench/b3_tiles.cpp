// B3: compressing and decompressing the non-empty 64 x 64 tiles of plane4096 one by one,
// as the document writer and reader do, against zlib (level 6, window bits 12) and
// libdeflate (level 6), and for decompression ISA-L's isal_inflate. Every implementation
// decompresses the same streams (the ones the document writer produces).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_inputs.h"
#include "util/deflate_encoder.h"
#include "util/inflate_decoder.h"

#ifdef HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif
#ifdef HAVE_LIBISAL
#include <isa-l/igzip_lib.h>
#endif

namespace nibora::bench {
namespace {

// Times compression and decompression of a plane cut into 64 x 64 tiles, each tile being its own
// zlib stream. The tiles and their compressed streams are built once, on first use, and shared by
// the benchmarks; each fetches them ahead of its loop, so building them is not timed. Compressors
// sum the bytes a tile would occupy, counting it as 4096 raw bytes when compression does not help.
// Decompressors abort on a failed stream, so a broken decoder yields no figure. Codec state is set
// up once per run and reused from tile to tile.
constexpr int kSide = 4096;
constexpr int kTile = 64;

// The non-empty tiles of plane4096, 4096 bytes each, in table order.
const std::vector<std::vector<uint8_t>>& Tiles() {
    // Initialised on the first call; later calls return the same vector, so references into it
    // stay valid for the rest of the program.
    static const std::vector<std::vector<uint8_t>> tiles = [] {
        const auto& plane = Plane4096();
        std::vector<std::vector<uint8_t>> out;
        for (int ty = 0; ty < kSide / kTile; ++ty) {
            for (int tx = 0; tx < kSide / kTile; ++tx) {
                std::vector<uint8_t> t(kTile * kTile);
                bool any = false;
                for (int r = 0; r < kTile; ++r) {
                    // Tile rows are not adjacent in the plane: tile (3, 1), row 2 starts at plane
                    // row 66, column 192.
                    const uint8_t* src = plane.data() + static_cast<size_t>(ty * kTile + r) * kSide + tx * kTile;
                    std::memcpy(t.data() + r * kTile, src, kTile);
                    // One non-zero byte is enough to keep the tile. Blank tiles would compress to
                    // almost nothing and distort both the time and the bytes per tile.
                    for (int c = 0; c < kTile; ++c) any |= src[c] != 0;
                }
                if (any) out.push_back(std::move(t));
            }
        }
        return out;
    }();
    return tiles;
}

// The streams the document writer stores (nibora's encoder, level 6, 4 KB window).
const std::vector<std::vector<uint8_t>>& Streams() {
    static const std::vector<std::vector<uint8_t>> streams = [] {
        // A window of 2^12 = 4096 bytes spans a whole tile, so a match can reach back to the
        // tile's first byte.
        DeflateEncoder enc(6, 12);
        std::vector<std::vector<uint8_t>> out;
        for (const auto& t : Tiles()) {
            std::vector<uint8_t> s;
            // A stream is kept here whatever its length, without the raw fallback the compression
            // benchmarks count, so the decompressors have a real stream for each tile.
            if (!enc.Compress(t.data(), t.size(), s)) std::abort();
            out.push_back(std::move(s));
        }
        return out;
    }();
    return streams;
}

// The bytes are those of a single pass, which is why the callers reset their total at the start of
// each pass. For compression they are stored sizes, for decompression the sizes of the streams
// read.
void Report(benchmark::State& state, size_t bytes) {
    const double tiles = static_cast<double>(Tiles().size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Tiles().size()));
    state.counters["B_per_tile"] = static_cast<double>(bytes) / tiles;
    state.counters["tiles"] = tiles;
}

void CompressNibora(benchmark::State& state) {
    const auto& tiles = Tiles();
    DeflateEncoder enc(6, 12);
    // The 64 spare bytes let a stream slightly longer than its tile still be finished; the size
    // check below then counts it as raw.
    std::vector<uint8_t> out(kTile * kTile + 64);
    size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const auto& t : tiles) {
            size_t n = enc.Compress(t.data(), t.size(), out.data(), out.size());
            // A result of 0 counts as raw as well. A length of 4095 is kept, while 4096 or 4130
            // becomes 4096, so no tile costs more than its own pixels.
            if (n == 0 || n > 4095) n = 4096;  // stored raw
            total += n;
        }
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, total);
}

void CompressZlib(benchmark::State& state) {
    const auto& tiles = Tiles();
    z_stream z{};
    // Same level and window as nibora's encoder; 8 is zlib's default memory level.
    if (deflateInit2(&z, 6, Z_DEFLATED, 12, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
    std::vector<uint8_t> out(kTile * kTile + 64);
    size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const auto& t : tiles) {
            // Starts a new stream and zeroes total_out while keeping the allocated tables, so the
            // loop does not time allocation.
            deflateReset(&z);
            z.next_in = const_cast<Bytef*>(t.data());
            z.avail_in = static_cast<uInt>(t.size());
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            // With the whole tile as input and Z_FINISH, one call suffices. Z_STREAM_END means the
            // stream fitted into the buffer; any other result is counted as 4096 raw bytes.
            const int rc = deflate(&z, Z_FINISH);
            total += (rc == Z_STREAM_END && z.total_out < 4096) ? z.total_out : 4096;
        }
        benchmark::DoNotOptimize(out.data());
    }
    deflateEnd(&z);
    Report(state, total);
}

void DecompressNibora(benchmark::State& state) {
    const auto& streams = Streams();
    std::vector<uint8_t> out(kTile * kTile);
    size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const auto& s : streams) {
            const auto r = ZlibInflate(s.data(), s.size(), out.data(), out.size());
            // A good status alone is not enough: the tile must also come out at its full 4096
            // bytes.
            if (r.status != InflateStatus::Ok || r.produced != out.size()) std::abort();
            total += s.size();
        }
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, total);
}

void DecompressZlib(benchmark::State& state) {
    const auto& streams = Streams();
    z_stream z{};
    // A positive window size makes zlib expect its own header and checksum. It refuses a stream
    // that declares a larger window than given here, so this 12 must not drop below the one used
    // in Streams.
    if (inflateInit2(&z, 12) != Z_OK) std::abort();
    std::vector<uint8_t> out(kTile * kTile);
    size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const auto& s : streams) {
            inflateReset(&z);
            z.next_in = const_cast<Bytef*>(s.data());
            z.avail_in = static_cast<uInt>(s.size());
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            // Z_STREAM_END is returned once the last block is decoded and the Adler-32 matches, so
            // this also rejects damaged data.
            if (inflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
            total += s.size();
        }
        benchmark::DoNotOptimize(out.data());
    }
    inflateEnd(&z);
    Report(state, total);
}

BENCHMARK(CompressNibora)->Name("B3_tiles/compress/nibora")->Unit(benchmark::kMillisecond);
BENCHMARK(CompressZlib)->Name("B3_tiles/compress/zlib")->Unit(benchmark::kMillisecond);
BENCHMARK(DecompressNibora)->Name("B3_tiles/decompress/nibora")->Unit(benchmark::kMillisecond);
BENCHMARK(DecompressZlib)->Name("B3_tiles/decompress/zlib")->Unit(benchmark::kMillisecond);

#ifdef HAVE_LIBDEFLATE
void CompressLibdeflate(benchmark::State& state) {
    const auto& tiles = Tiles();
    // Allocated once outside the loop and reused, like the zlib state, so that setup is not part
    // of the time.
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    std::vector<uint8_t> out(kTile * kTile + 64);
    size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const auto& t : tiles) {
            // Limiting the output to 4095 applies the raw rule directly: libdeflate returns 0 when
            // the stream does not fit, and the next line counts that as 4096.
            const size_t n = libdeflate_zlib_compress(c, t.data(), t.size(), out.data(), 4095);
            total += n == 0 ? 4096 : n;
        }
        benchmark::DoNotOptimize(out.data());
    }
    libdeflate_free_compressor(c);
    Report(state, total);
}

void DecompressLibdeflate(benchmark::State& state) {
    const auto& streams = Streams();
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::vector<uint8_t> out(kTile * kTile);
    size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const auto& s : streams) {
            // With a null pointer for the actual size, libdeflate demands exactly out.size() bytes
            // and reports a shorter result as an error, so no separate length check is needed.
            if (libdeflate_zlib_decompress(d, s.data(), s.size(), out.data(), out.size(), nullptr) !=
                LIBDEFLATE_SUCCESS) {
                std::abort();
            }
            total += s.size();
        }
        benchmark::DoNotOptimize(out.data());
    }
    libdeflate_free_decompressor(d);
    Report(state, total);
}

BENCHMARK(CompressLibdeflate)->Name("B3_tiles/compress/libdeflate")->Unit(benchmark::kMillisecond);
BENCHMARK(DecompressLibdeflate)->Name("B3_tiles/decompress/libdeflate")->Unit(benchmark::kMillisecond);
#endif

#ifdef HAVE_LIBISAL
// The zlib wrapper is parsed and its Adler-32 checked, as by the others.
void DecompressIsal(benchmark::State& state) {
    const auto& streams = Streams();
    // The state embeds its decoding tables and an output buffer, which makes it large for the
    // stack.
    auto st = std::make_unique<inflate_state>();
    std::vector<uint8_t> out(kTile * kTile);
    size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const auto& s : streams) {
            isal_inflate_init(st.get());
            // Has to follow the init call, which resets this field to plain deflate without a
            // wrapper.
            st->crc_flag = ISAL_ZLIB;
            st->next_in = const_cast<uint8_t*>(s.data());
            st->avail_in = static_cast<uint32_t>(s.size());
            st->next_out = out.data();
            st->avail_out = static_cast<uint32_t>(out.size());
            // ISA-L also returns ISAL_DECOMP_OK when it merely runs out of input or output space,
            // so the finished state and the full length are checked too.
            if (isal_inflate(st.get()) != ISAL_DECOMP_OK || st->block_state != ISAL_BLOCK_FINISH ||
                st->total_out != out.size()) {
                std::abort();
            }
            total += s.size();
        }
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, total);
}

BENCHMARK(DecompressIsal)->Name("B3_tiles/decompress/isal")->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace nibora::bench

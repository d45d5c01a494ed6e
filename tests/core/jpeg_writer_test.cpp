// JPEG writer: the header segments and tables, decoding by libjpeg-turbo within the usual
// JPEG error, the SIMD and portable paths giving the same bytes, and writing into an open
// file or a new one.
#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "format/jpeg_writer.h"
#include "image/rgb_image.h"
#include "scratch_dir.h"
#include "util/atomic_file.h"
#include "util/byte_io.h"
#include "util/whole_file.h"

#include <jpeglib.h>

namespace nibora {
namespace {

// Natural position of each zigzag position, as written out in the standard.
constexpr int kNaturalOrder[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                   12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                   35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                   58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

struct ErrorExit {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// libjpeg does not allow error_exit to return, and its default ends the process. longjmp skips
// destructors, so no local that needs one may be created between setjmp and the libjpeg calls.
void OnError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorExit*>(cinfo->err)->jump, 1); }
void Quiet(j_common_ptr, int) {}

// Decodes with libjpeg-turbo into a 32-bit image; false on any error or warning.
bool DecodeWithLibjpeg(const std::vector<uint8_t>& file, RgbImage& image, int* densityUnits = nullptr,
                       int* xDensity = nullptr) {
    jpeg_decompress_struct cinfo;
    ErrorExit err;
    // Fills in the default handlers, so the replacements have to come after it, and before the
    // first call that can report an error.
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = Quiet;
    // A libjpeg error further down resumes here with a nonzero value, frees the decoder and gives
    // up.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // Blue, green, red, filler in memory is a 0xXXRRGGBB word on a little-endian machine, so rows
    // decode straight into the image. It must be set after the header is read, which chooses a
    // default, and before decompression starts.
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    // The output size is computed by jpeg_start_decompress, so the image cannot be made earlier.
    if (!image.Create(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height))) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(image.Row(static_cast<int>(cinfo.output_scanline)));
        // Each call moves output_scanline on, which is what ends the loop.
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    if (densityUnits) *densityUnits = cinfo.density_unit;
    if (xDensity) *xDensity = cinfo.X_density;
    jpeg_finish_decompress(&cinfo);
    const bool clean = err.pub.num_warnings == 0;
    jpeg_destroy_decompress(&cinfo);
    return clean;
}

// Peak signal-to-noise ratio in decibels over the three colour channels; bits 24 to 31 are
// ignored. Both images must have the same size. A mean squared error of 1 gives 10 * log10(65025),
// about 48.1; identical images give 99 in place of a division by zero.
double Psnr(const RgbImage& a, const RgbImage& b) {
    double sum = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            const uint32_t p = a.Row(y)[x], q = b.Row(y)[x];
            for (int s = 0; s < 24; s += 8) {
                const double d = static_cast<double>((p >> s) & 0xFF) - static_cast<double>((q >> s) & 0xFF);
                sum += d * d;
            }
        }
    }
    const double mse = sum / (3.0 * a.Width() * a.Height());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Line art on white paper with a soft colour wash: what the program saves.
RgbImage Drawing(int w, int h) {
    RgbImage img;
    EXPECT_TRUE(img.Create(w, h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Red stays between 216 and 255 and green between 221 and 250, so the shifts below
            // need no clamping.
            const int r = 255 - (x * 40) / std::max(w, 1);
            const int g = 250 - (y * 30) / std::max(h, 1);
            const int b = 235;
            img.Row(y)[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    for (int i = 0; i < 12; ++i) {
        // The largest step, i = 11, gives 0x8E5741: no channel carries into the next.
        img.Line(i * w / 12, 0, w - 1 - i * w / 24, h - 1, 0x202020 + i * 0x0A0503);
        img.Line(0, i * h / 12, w - 1, h - 1 - i * h / 16, 0x402010);
    }
    return img;
}

RgbImage Noise(int w, int h, uint32_t seed) {
    RgbImage img;
    EXPECT_TRUE(img.Create(w, h));
    // The C++ standard fixes this generator's sequence, so a seed gives the same picture with any
    // library. The top byte is random too.
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) img.Row(y)[x] = rng();
    }
    return img;
}

std::vector<uint8_t> Encode(const RgbImage& img, int quality, int dpi = 96) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(EncodeJpeg(img, quality, dpi, out));
    return out;
}

// Offset of the first marker segment with this code, or 0.
size_t FindSegment(const std::vector<uint8_t>& file, uint8_t marker) {
    // Skips the two-byte start marker, which has no length. Since a segment can therefore never be
    // at 0, that value is free to mean not found.
    size_t pos = 2;
    while (pos + 4 <= file.size() && file[pos] == 0xFF) {
        if (file[pos + 1] == marker) return pos;
        // Compressed data follows the scan header without lengths, so the walk cannot go beyond
        // it.
        if (file[pos + 1] == 0xDA) break;
        // The length counts itself but not the marker: the 16-byte JFIF segment at 2 leads to 2 +
        // 2 + 16 = 20.
        pos += 2 + LoadU16BE(file.data() + pos + 2);
    }
    return 0;
}

TEST(JpegWriter, WritesTheBaselineHeaderSegments) {
    // 300 is 0x012C, used for both the height and the density, so swapped bytes would show.
    const auto file = Encode(Drawing(17, 300), 85, 300);
    // The header segments, including 420 bytes of Huffman tables, take 607 bytes, and the end
    // marker 2 more.
    ASSERT_GT(file.size(), 620u);
    const uint8_t head[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 1, 0x01, 0x2C, 0x01, 0x2C, 0, 0};
    EXPECT_EQ(0, std::memcmp(file.data(), head, sizeof head));

    const size_t dqt = FindSegment(file, 0xDB);
    ASSERT_NE(dqt, 0u);
    // The length itself (2) plus two tables of one id byte and 64 entries, which puts the second
    // id at 4 + 65 = 69.
    EXPECT_EQ(LoadU16BE(file.data() + dqt + 2), 132);
    const JpegQuantTables q = MakeJpegQuantTables(85);
    EXPECT_EQ(file[dqt + 4], 0);
    EXPECT_EQ(0, std::memcmp(file.data() + dqt + 5, q.luma, 64));
    EXPECT_EQ(file[dqt + 69], 1);
    EXPECT_EQ(0, std::memcmp(file.data() + dqt + 70, q.chroma, 64));

    const size_t sof = FindSegment(file, 0xC0);
    ASSERT_NE(sof, 0u);
    // Height comes before width. 0x22 against 0x11 samples luma twice as densely in both
    // directions, which makes units of 16 x 16 pixels. The last byte of each component names its
    // quantisation table: 0 for luma, 1 for both chroma components.
    const uint8_t frame[] = {0, 17, 8, 0x01, 0x2C, 0, 17, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
    EXPECT_EQ(0, std::memcmp(file.data() + sof + 2, frame, sizeof frame));

    const size_t sos = FindSegment(file, 0xDA);
    ASSERT_NE(sos, 0u);
    // 0x00 and 0x11 select the DC and AC Huffman tables of each component; 0, 63, 0 covers all
    // coefficients in a single pass, as baseline requires.
    const uint8_t scan[] = {0, 12, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
    EXPECT_EQ(0, std::memcmp(file.data() + sos + 2, scan, sizeof scan));
    EXPECT_EQ(file[file.size() - 2], 0xFF);
    EXPECT_EQ(file[file.size() - 1], 0xD9);
    EXPECT_EQ(FindSegment(file, 0xDD), 0u);  // no restart interval
}

// The Huffman tables are the example tables of the standard, which libjpeg-turbo also
// installs by default; the quantisation tables follow the usual quality scaling.
TEST(JpegWriter, TablesMatchTheStandardOnes) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // jpeg_set_defaults reads the colour space, so it must be set first. Nothing is compressed
    // with this object; it only supplies the tables to compare with.
    cinfo.in_color_space = JCS_RGB;
    cinfo.input_components = 3;
    jpeg_set_defaults(&cinfo);

    const auto file = Encode(Drawing(8, 8), 75);
    const size_t dht = FindSegment(file, 0xC4);
    ASSERT_NE(dht, 0u);
    // 2 for the length, 4 x 17 for ids and counts, and 12 + 162 + 12 + 162 values.
    EXPECT_EQ(LoadU16BE(file.data() + dht + 2), 418);
    size_t at = dht + 4;
    const JHUFF_TBL* expected[4] = {cinfo.dc_huff_tbl_ptrs[0], cinfo.ac_huff_tbl_ptrs[0], cinfo.dc_huff_tbl_ptrs[1],
                                    cinfo.ac_huff_tbl_ptrs[1]};
    // The high digit is the class (0 DC, 1 AC) and the low digit the table id, in the same order
    // as expected.
    const uint8_t classIds[4] = {0x00, 0x10, 0x01, 0x11};
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(file[at], classIds[t]);
        int count = 0;
        for (int i = 0; i < 16; ++i) {
            // libjpeg leaves bits[0] unused and counts codes of length n in bits[n], while the
            // file starts with length 1.
            EXPECT_EQ(file[at + 1 + i], expected[t]->bits[i + 1]);
            count += file[at + 1 + i];
        }
        EXPECT_EQ(0, std::memcmp(file.data() + at + 17, expected[t]->huffval, count));
        // One id byte, 16 counts, then as many values as the counts add up to.
        at += 17 + count;
    }
    EXPECT_EQ(at, dht + 4 + 416);

    // Qualities where the rounding of both scalings agrees; 0 and 101 are clamped.
    const struct {
        int ours, libjpeg;
    } qualities[] = {{1, 1}, {10, 10}, {25, 25}, {50, 50}, {75, 75}, {90, 90}, {100, 100}, {0, 1}, {101, 100}, {-5, 1}};
    for (const auto& qc : qualities) {
        SCOPED_TRACE(qc.ours);
        // TRUE limits the entries to 255, the most a baseline table can hold.
        jpeg_set_quality(&cinfo, qc.libjpeg, TRUE);
        const JpegQuantTables q = MakeJpegQuantTables(qc.ours);
        for (int k = 0; k < 64; ++k) {
            // Our tables are in zigzag order, as stored in the file; libjpeg keeps quantval in
            // natural order, hence the lookup.
            EXPECT_EQ(q.luma[k], cinfo.quant_tbl_ptrs[0]->quantval[kNaturalOrder[k]]) << k;
            EXPECT_EQ(q.chroma[k], cinfo.quant_tbl_ptrs[1]->quantval[kNaturalOrder[k]]) << k;
        }
    }
    jpeg_destroy_compress(&cinfo);
    const JpegQuantTables best = MakeJpegQuantTables(100);
    // At quality 100 every divisor is 1, in both tables.
    for (int k = 0; k < 64; ++k) EXPECT_EQ(best.luma[k] + best.chroma[k], 2);
}

// libjpeg-turbo's own floating-point encoder with the same tables and subsampling.
std::vector<uint8_t> EncodeWithLibjpeg(const RgbImage& img, int quality) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    // Given a null buffer, jpeg_mem_dest allocates one itself and replaces it as the data grows.
    // The caller owns the result and must release it with free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(img.Width());
    cinfo.image_height = static_cast<JDIMENSION>(img.Height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    // Resets the parameters, so quality and DCT method are set afterwards. It also chooses the 2 x
    // 2 chroma subsampling that our writer uses.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.dct_method = JDCT_FLOAT;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The interface takes non-const rows, although the compressor only reads them.
        JSAMPROW row = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(img.Row(static_cast<int>(cinfo.next_scanline))));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Writes out what is still buffered; buffer and size are final only after this.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// As good as libjpeg-turbo's encoder at the same settings, for sizes around the 16-pixel
// units (edge pixels repeat into the partial ones).
TEST(JpegWriter, DecodesWithinTheUsualError) {
    // 17 and 33 reach one pixel into another unit, 16 fills one exactly, and 250 x 130 is tried at
    // three qualities.
    const struct {
        int w, h, quality;
    } cases[] = {{17, 17, 85}, {16, 16, 85}, {33, 9, 85}, {250, 130, 85}, {250, 130, 100}, {250, 130, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " q" << c.quality);
        const RgbImage src = Drawing(c.w, c.h);
        RgbImage back, peer;
        int units = -1, density = -1;
        const auto ours = Encode(src, c.quality, 144);
        ASSERT_TRUE(DecodeWithLibjpeg(ours, back, &units, &density));
        ASSERT_EQ(back.Width(), c.w);
        ASSERT_EQ(back.Height(), c.h);
        EXPECT_EQ(units, 1);
        EXPECT_EQ(density, 144);
        const auto theirs = EncodeWithLibjpeg(src, c.quality);
        ASSERT_TRUE(DecodeWithLibjpeg(theirs, peer));
        // The encoder is measured against a peer and not a fixed figure, because the loss depends
        // on the picture. Half a decibel is the allowance.
        EXPECT_GT(Psnr(src, back), Psnr(src, peer) - 0.5);
        // Bounding the size as well keeps accuracy from being bought with more bytes.
        EXPECT_LT(ours.size(), theirs.size() * 103 / 100);
    }
    // Flat colours survive almost exactly, including across a 1 x 1 image's repeated unit.
    for (uint32_t colour : {0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808080u}) {
        RgbImage flat;
        ASSERT_TRUE(flat.Create(1, 1));
        flat.Fill(colour);
        RgbImage back;
        ASSERT_TRUE(DecodeWithLibjpeg(Encode(flat, 100), back));
        for (int s = 0; s < 24; s += 8) {
            // The margin of 3 covers rounding in the conversion to luma and chroma and back.
            EXPECT_NEAR(static_cast<int>((back.Row(0)[0] >> s) & 0xFF), static_cast<int>((colour >> s) & 0xFF), 3)
                << std::hex << colour;
        }
    }
}

// Noise at quality 100 gives the largest categories and many 0xFF bytes to stuff. Every
// kernel set this processor runs gives the portable bytes.
TEST(JpegWriter, SimdAndPortablePathsGiveTheSameBytes) {
    using jpeg_detail::JpegKernels;
    // 61 x 47 and 300 x 40 end in partial units, and 16 x 16 is exactly one.
    const RgbImage images[] = {Noise(61, 47, 1), Drawing(250, 130), Noise(16, 16, 2), Noise(300, 40, 3)};
    for (const RgbImage& img : images) {
        for (int quality : {1, 50, 85, 100}) {
            SCOPED_TRACE(testing::Message() << img.Width() << " q" << quality);
            std::vector<uint8_t> portable;
            ASSERT_TRUE(jpeg_detail::EncodeJpegWith(JpegKernels::Portable, img, quality, 96, portable));
            // Encode goes through the public entry point, which is not told which kernel set to
            // use.
            EXPECT_EQ(Encode(img, quality), portable);
            for (JpegKernels set : {JpegKernels::Sse2, JpegKernels::Avx2}) {
                std::vector<uint8_t> out;
                if (jpeg_detail::EncodeJpegWith(set, img, quality, 96, out)) {
                    EXPECT_EQ(out, portable) << static_cast<int>(set);
                }
            }
            RgbImage back;
            // Equal bytes could still be equally wrong, so the shared result must decode as well.
            EXPECT_TRUE(DecodeWithLibjpeg(portable, back));
        }
    }
}

TEST(JpegWriter, RefusesImagesItCannotStoreAndLeavesTheOutputAlone) {
    // Three bytes of earlier content, so that a refusal which cleared the buffer or left a partial
    // header would be noticed.
    std::vector<uint8_t> out = {1, 2, 3};
    RgbImage empty;
    EXPECT_FALSE(EncodeJpeg(empty, 85, 96, out));
    RgbImage wide;
    // One more than the 16-bit width field can hold.
    ASSERT_TRUE(wide.Create(65536, 1));
    EXPECT_FALSE(EncodeJpeg(wide, 85, 96, out));
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
    // Appends after what is there.
    ASSERT_TRUE(EncodeJpeg(Drawing(5, 5), 85, 70000, out));
    EXPECT_EQ(out[3], 0xFF);
    EXPECT_EQ(out[4], 0xD8);
    // 3 skips the earlier content; 14 is the offset of the horizontal density within a JPEG file.
    EXPECT_EQ(LoadU16BE(out.data() + 3 + 14), 65535);  // density clamped
}

class JpegWriterFile : public ScratchDirTest {};

TEST_F(JpegWriterFile, WritesIntoAnOpenFileAtItsPosition) {
    const RgbImage img = Drawing(40, 30);
    const auto expected = Encode(img, 85, 96);
    const auto path = dir_ / "embedded.bin";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("head", f);
    ASSERT_TRUE(WriteJpeg(img, 85, 96, f));
    // The position must be right behind the image, so that the caller can carry on from there.
    EXPECT_EQ(std::ftell(f), static_cast<long>(4 + expected.size()));
    EXPECT_EQ(std::fputs("tail", f), 1);  // still open for writing
    // Closing flushes stdio's buffer, which the read below depends on.
    std::fclose(f);

    AtomicFile atomic(dir_ / "atomic.bin");
    ASSERT_TRUE(atomic.Open());
    ASSERT_TRUE(atomic.Write("head", 4));
    ASSERT_TRUE(WriteJpeg(img, 85, 96, atomic));
    EXPECT_EQ(atomic.Size(), 4 + expected.size());
    ASSERT_TRUE(atomic.Write("tail", 4));
    ASSERT_TRUE(atomic.Commit());

    for (const auto& name : {"embedded.bin", "atomic.bin"}) {
        std::vector<uint8_t> bytes;
        ASSERT_EQ(ReadWholeFile(dir_ / name, bytes), FileReadResult::Ok);
        // The 8 are "head" and "tail". Checking the size first keeps the comparison within the
        // buffer.
        ASSERT_EQ(bytes.size(), expected.size() + 8);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 4)) << name;
    }
}

TEST_F(JpegWriterFile, SaveReplacesOnlyOnSuccess) {
    const auto path = dir_ / "picture.jpg";
    ASSERT_TRUE(saveJpeg(Drawing(20, 10), path, 85, 96));
    std::vector<uint8_t> first;
    ASSERT_EQ(ReadWholeFile(path, first), FileReadResult::Ok);
    // Saving gives the same bytes as encoding in memory.
    EXPECT_EQ(first, Encode(Drawing(20, 10), 85, 96));
    RgbImage empty;
    EXPECT_FALSE(saveJpeg(empty, path, 85, 96));
    // The parent folder does not exist, and the save fails.
    EXPECT_FALSE(saveJpeg(Drawing(4, 4), dir_ / "missing" / "x.jpg", 85, 96));
    std::vector<uint8_t> after;
    ASSERT_EQ(ReadWholeFile(path, after), FileReadResult::Ok);
    // The file from the first save survives the failed save to the same path byte for byte.
    EXPECT_EQ(after, first);
}

}  // namespace
}  // namespace nibora

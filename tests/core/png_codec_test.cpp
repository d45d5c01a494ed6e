// PNG reading and writing: depth choice and palette order, pHYs, one IDAT, round trips,
// PngSuite against libpng, and damaged or oversized files failing cleanly.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "format/png_codec.h"
#include "image/rgb_image.h"
#include "util/byte_io.h"
#include "util/checksum.h"
#include "util/whole_file.h"

#include <png.h>

namespace nibora {
namespace {

namespace fs = std::filesystem;

// Checks the PNG encoder and decoder from several sides. Encoded images are split into chunks, so
// that header, palette, resolution and image data can be checked byte by byte, then decoded again
// and compared pixel by pixel. Hand-built files cover kinds the encoder does not produce,
// single-bit damage and shortened files check that errors are noticed, and libpng serves as an
// independent reference for the PngSuite files. Pixels are 32-bit values with alpha in the top
// byte, then red, green and blue.
struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// Walks the chunks after the 8-byte signature. Each has 12 bytes besides its data: length, type
// and CRC, the last skipped unchecked. A length is used as it stands, so the file must be well
// formed.
std::vector<Chunk> Chunks(const std::vector<uint8_t>& file) {
    std::vector<Chunk> out;
    size_t pos = 8;
    while (pos + 12 <= file.size()) {
        const uint32_t len = LoadU32BE(file.data() + pos);
        Chunk c;
        c.type.assign(reinterpret_cast<const char*>(file.data() + pos + 4), 4);
        c.data.assign(file.begin() + pos + 8, file.begin() + pos + 8 + len);
        out.push_back(std::move(c));
        pos += 12 + len;
    }
    return out;
}

// Returns the first chunk of that type, or null. The pointer leads into the given vector and is
// valid only as long as that vector lives unchanged.
const Chunk* Find(const std::vector<Chunk>& chunks, const std::string& type) {
    for (const auto& c : chunks) {
        if (c.type == type) return &c;
    }
    return nullptr;
}

// A failed Create is recorded as a test failure but does not stop the caller.
RgbImage Filled(int w, int h, uint32_t colour) {
    RgbImage img;
    EXPECT_TRUE(img.Create(w, h));
    img.Fill(colour);
    return img;
}

// For files that must decode: any other status is a test failure, yet the image is still returned.
// The alpha flag and DPI are handed out only where a pointer is given.
RgbImage Decode(const std::vector<uint8_t>& file, bool* alpha = nullptr, int* dpiOut = nullptr) {
    RgbImage img;
    bool hasAlpha = false;
    int dpi = 0;
    EXPECT_EQ(DecodePng(file.data(), file.size(), img, hasAlpha, dpi), PngStatus::Ok);
    if (alpha) *alpha = hasAlpha;
    if (dpiOut) *dpiOut = dpi;
    return img;
}

// Sizes must match as well. The mask selects the bits compared: 0xFFFFFF leaves out alpha, for
// files written without it.
bool SamePixels(const RgbImage& a, const RgbImage& b, uint32_t mask = 0xFFFFFFFFu) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if ((a.Row(y)[x] & mask) != (b.Row(y)[x] & mask)) return false;
        }
    }
    return true;
}

TEST(PngCodecTest, DepthAndPaletteOrder) {
    // Two colours: an 8-bit palette whose first entry is the bottom-left pixel's colour.
    RgbImage two = Filled(5, 4, 0xFF112233);
    // Row 3 is the bottom row of the four, so this pixel decides the palette order: AA BB CC must
    // come before the fill colour 11 22 33.
    two.Row(3)[0] = 0xFFAABBCC;
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodePng(two, 6, false, -1, file));
    auto chunks = Chunks(file);
    // Byte 9 of IHDR, after width, height and depth, is the colour type: 3 is palette, 2 RGB and 6
    // RGBA.
    EXPECT_EQ(Find(chunks, "IHDR")->data[9], 3);
    ASSERT_NE(Find(chunks, "PLTE"), nullptr);
    EXPECT_EQ(Find(chunks, "PLTE")->data, (std::vector<uint8_t>{0xAA, 0xBB, 0xCC, 0x11, 0x22, 0x33}));
    // A DPI of -1 asks for no pHYs chunk.
    EXPECT_EQ(Find(chunks, "pHYs"), nullptr);
    // Starts as the opposite of the expected result, so the check below fails if the decoder
    // leaves it unset.
    bool alpha = true;
    EXPECT_TRUE(SamePixels(Decode(file, &alpha), two));
    EXPECT_FALSE(alpha);

    // 257 colours: 24-bit RGB; alpha is ignored when counting and not written.
    RgbImage many = Filled(257, 2, 0);
    // x * 1021 gives 257 different colours, one more than a palette can hold. The largest, 256 *
    // 1021 = 261376, stays within 24 bits and so does not reach the alpha, which varies separately
    // from 0x00 to 0x70.
    for (int x = 0; x < 257; ++x) many.Row(0)[x] = many.Row(1)[x] = 0x10000000u * (x & 7) | static_cast<uint32_t>(x * 1021);
    ASSERT_TRUE(EncodePng(many, 6, false, -1, file));
    chunks = Chunks(file);
    EXPECT_EQ(Find(chunks, "IHDR")->data[9], 2);
    EXPECT_EQ(Find(chunks, "PLTE"), nullptr);
    EXPECT_TRUE(SamePixels(Decode(file), many, 0xFFFFFF));
    // The source alpha here was 0; a file without alpha reads back as opaque.
    EXPECT_EQ(Decode(file).Row(0)[0] >> 24, 255u);

    // want32: RGBA even for one colour, and the alpha comes back.
    RgbImage one = Filled(3, 3, 0x80FF0000);
    ASSERT_TRUE(EncodePng(one, 6, true, -1, file));
    // The temporary chunk list lives until the end of this statement, so the pointer from Find is
    // still valid here.
    EXPECT_EQ(Find(Chunks(file), "IHDR")->data[9], 6);
    EXPECT_TRUE(SamePixels(Decode(file, &alpha), one));
    EXPECT_TRUE(alpha);
}

TEST(PngCodecTest, DpiAndSingleIdat) {
    // A fixed seed makes every run test the same picture.
    std::mt19937 rng(3);
    RgbImage noisy = Filled(700, 300, 0);
    for (int y = 0; y < 300; ++y) {
        // Noise hardly compresses: 700 x 300 x 3 = 630000 bytes of colour keep the image data
        // above the 600000 expected below, a size at which a writer with a small output buffer
        // would have split it.
        for (int x = 0; x < 700; ++x) noisy.Row(y)[x] = rng();
    }
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodePng(noisy, 6, false, 350, file));
    const auto chunks = Chunks(file);
    const Chunk* phys = Find(chunks, "pHYs");
    ASSERT_NE(phys, nullptr);
    // pHYs counts pixels per metre: 350 / 0.0254 = 13779.5, rounded to 13780. Unit 1 in byte 8
    // means metres.
    EXPECT_EQ(LoadU32BE(phys->data.data()), 13780u);
    EXPECT_EQ(LoadU32BE(phys->data.data() + 4), 13780u);
    EXPECT_EQ(phys->data[8], 1);
    int idats = 0;
    for (const auto& c : chunks) idats += c.type == "IDAT";
    EXPECT_EQ(idats, 1);
    EXPECT_GT(Find(chunks, "IDAT")->data.size(), 600000u);
    EXPECT_EQ(chunks.back().type, "IEND");
    // IEND has no data, so the whole chunk is 12 bytes.
    EXPECT_EQ(std::vector<uint8_t>(file.end() - 12, file.end()), std::vector<uint8_t>(kPngEnd, kPngEnd + 12));
    int dpi = 0;
    EXPECT_TRUE(SamePixels(Decode(file, nullptr, &dpi), noisy, 0xFFFFFF));
    EXPECT_EQ(dpi, 350);
    // A DPI of 0 must come back as 0, distinct from the -1 reported for a file without pHYs.
    ASSERT_TRUE(EncodePng(noisy, 6, false, 0, file));
    Decode(file, nullptr, &dpi);
    EXPECT_EQ(dpi, 0);
}

TEST(PngCodecTest, RoundTripsAtEveryLevel) {
    std::mt19937 rng(7);
    RgbImage art = Filled(123, 77, 0xFFFFFFFF);
    // Every pixel stays opaque, so the files written without alpha also match under the full mask.
    for (int i = 0; i < 2000; ++i) art.Row(rng() % 77)[rng() % 123] = 0xFF000000u | (rng() & 0xFFFFFF);
    for (int level = 0; level <= 9; ++level) {
        for (bool want32 : {false, true}) {
            std::vector<uint8_t> file;
            ASSERT_TRUE(EncodePng(art, level, want32, 72, file));
            EXPECT_TRUE(SamePixels(Decode(file), art)) << level << want32;
        }
    }
    // Through a file, replacing an existing one.
    const fs::path dir = fs::path(::testing::TempDir()) / "png_codec_test";
    fs::create_directories(dir);
    const fs::path path = dir / "art.png";
    // The first picture has another size and colour, so the load below succeeds only if the second
    // save really replaced it.
    ASSERT_TRUE(savePng(Filled(2, 2, 0xFF0000FF), path, 6, false, -1));
    ASSERT_TRUE(savePng(art, path, 6, false, 96));
    RgbImage back;
    bool alpha = true;
    int dpi = 0;
    ASSERT_TRUE(loadPng(path, back, alpha, dpi));
    EXPECT_TRUE(SamePixels(back, art));
    EXPECT_EQ(dpi, 96);
    fs::remove_all(dir);
}

// A minimal PNG from raw rows (filter bytes included), for the cases the writer never
// makes.
std::vector<uint8_t> MakePng(uint32_t w, uint32_t h, int depth, int colourType, int interlace,
                             const std::vector<uint8_t>& rows, const std::vector<uint8_t>& plte = {}) {
    std::vector<uint8_t> out(kPngSignature, kPngSignature + 8);
    ByteWriter wr(out);
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        wr.U32BE(static_cast<uint32_t>(data.size()));
        // Taken after the length field, because a chunk's CRC covers its type and data but not its
        // length; hence the 4 added to the size below.
        const size_t start = out.size();
        wr.Bytes(type, 4);
        wr.Bytes(data.data(), data.size());
        wr.U32BE(static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(data.size() + 4))));
    };
    // Bytes 10 and 11, compression and filter method, stay 0, the only values PNG defines.
    std::vector<uint8_t> ihdr(13);
    StoreU32BE(ihdr.data(), w);
    StoreU32BE(ihdr.data() + 4, h);
    ihdr[8] = static_cast<uint8_t>(depth);
    ihdr[9] = static_cast<uint8_t>(colourType);
    ihdr[12] = static_cast<uint8_t>(interlace);
    chunk("IHDR", ihdr);
    // The palette has to come before the image data that refers to it.
    if (!plte.empty()) chunk("PLTE", plte);
    std::vector<uint8_t> z(compressBound(static_cast<uLong>(rows.size())));
    // compress reads the buffer's capacity from zlen and stores the real length there, to which
    // the buffer is then cut.
    uLongf zlen = static_cast<uLongf>(z.size());
    compress(z.data(), &zlen, rows.data(), static_cast<uLong>(rows.size()));
    z.resize(zlen);
    chunk("IDAT", z);
    chunk("IEND", {});
    return out;
}

TEST(PngCodecTest, ReaderCases) {
    RgbImage img;
    bool alpha = false;
    int dpi = 0;
    // Interlaced 1 x 1 (six of the seven passes are empty).
    auto file = MakePng(1, 1, 8, 2, 1, {0, 10, 20, 30});
    ASSERT_EQ(DecodePng(file.data(), file.size(), img, alpha, dpi), PngStatus::Ok);
    // The row's leading 0 is its filter byte; 10, 20, 30 are 0A, 14, 1E in hexadecimal.
    EXPECT_EQ(img.GetPixel(0, 0), 0xFF0A141Eu);
    EXPECT_EQ(dpi, -1);
    // Palette index beyond the palette: transparent black; 2-bit samples, high bits first.
    file = MakePng(4, 1, 2, 3, 0, {0, 0b00011011}, {1, 2, 3, 4, 5, 6});
    // The byte 00011011 holds the indices 0, 1, 2 and 3, while the six palette bytes make only two
    // entries.
    ASSERT_EQ(DecodePng(file.data(), file.size(), img, alpha, dpi), PngStatus::Ok);
    EXPECT_EQ(img.GetPixel(0, 0), 0xFF010203u);
    EXPECT_EQ(img.GetPixel(1, 0), 0xFF040506u);
    EXPECT_EQ(img.GetPixel(2, 0), 0u);
    EXPECT_EQ(img.GetPixel(3, 0), 0u);
    // Grey 4-bit ramp: i * 255 / 15.
    file = MakePng(2, 1, 4, 0, 0, {0, 0x3F});
    ASSERT_EQ(DecodePng(file.data(), file.size(), img, alpha, dpi), PngStatus::Ok);
    // 0x3F holds the samples 3 and 15: 3 * 255 / 15 = 51, which is 0x33.
    EXPECT_EQ(img.GetPixel(0, 0), 0xFF333333u);
    EXPECT_EQ(img.GetPixel(1, 0), 0xFFFFFFFFu);
    // Refused kinds: 16-bit, grey with alpha, interlace 2, unknown filter type.
    for (const auto& bad : {MakePng(1, 1, 16, 0, 0, {0, 1, 2}), MakePng(1, 1, 8, 4, 0, {0, 1, 2}),
                            MakePng(1, 1, 8, 0, 2, {0, 1}), MakePng(1, 1, 8, 0, 0, {5, 1})}) {
        EXPECT_EQ(DecodePng(bad.data(), bad.size(), img, alpha, dpi), PngStatus::Failed);
        // img still held the picture of the previous case, so a failed decode must also clear its
        // output.
        EXPECT_TRUE(img.Empty());
    }
    // Too little image data: refused (a few bytes claiming a huge image allocate nothing).
    file = MakePng(9999, 9999, 8, 6, 0, {0, 1, 2, 3, 4});
    EXPECT_EQ(DecodePng(file.data(), file.size(), img, alpha, dpi), PngStatus::Failed);
    // Two rows of three RGB pixels need 2 * (1 + 9) = 20 bytes; ten cover just the first row.
    file = MakePng(3, 2, 8, 2, 0, std::vector<uint8_t>(10, 0));
    EXPECT_EQ(DecodePng(file.data(), file.size(), img, alpha, dpi), PngStatus::Failed);
    // The size limit is checked before anything else.
    file = MakePng(10000, 5, 8, 2, 0, {0});
    // The width is one above the limit of 9999. The image data is too short as well, yet the
    // answer must be TooLarge, not Failed.
    EXPECT_EQ(DecodePng(file.data(), file.size(), img, alpha, dpi, 9999), PngStatus::TooLarge);
}

TEST(PngCodecTest, DamagedFilesFailCleanly) {
    std::mt19937 rng(11);
    RgbImage art = Filled(40, 30, 0xFFFFFFFF);
    for (int i = 0; i < 300; ++i) art.Row(rng() % 30)[rng() % 40] = 0xFF000000u | (rng() & 0xFFFFFF);
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodePng(art, 6, false, 96, file));
    RgbImage img;
    bool alpha = false;
    int dpi = 0;
    // Every cut before IEND loses image data or a checksum: never a success.
    for (size_t cut = 0; cut + 12 < file.size(); ++cut) {
        // Even the longest cut lacks the last byte before the 12-byte IEND chunk.
        EXPECT_NE(DecodePng(file.data(), cut, img, alpha, dpi), PngStatus::Ok) << cut;
    }
    // Damage anywhere in the critical chunks is caught by their CRC.
    for (int i = 0; i < 500; ++i) {
        auto bad = file;
        // Flips one bit anywhere after the signature.
        bad[8 + rng() % (bad.size() - 8)] ^= static_cast<uint8_t>(1u << (rng() % 8));
        const auto st = DecodePng(bad.data(), bad.size(), img, alpha, dpi);
        // Success is still possible, for instance when the bit lies in pHYs, which is skipped if
        // damaged; the pixels must then be unchanged.
        if (st == PngStatus::Ok) {
            EXPECT_TRUE(SamePixels(img, art));
        }
    }
}

TEST(PngCodecTest, ChecksumsAreVerified) {
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    GTEST_SKIP() << "fuzz builds accept any checksum";
#endif
    RgbImage art = Filled(5, 4, 0xFF102030u);
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodePng(art, 6, false, 96, file));
    RgbImage img;
    bool alpha = false;
    int dpi = 0;
    bool sawIdat = false;
    // Steps by the lengths in the intact file, since each round damages a fresh copy.
    for (size_t pos = 8; pos + 12 <= file.size(); pos += 12 + LoadU32BE(file.data() + pos)) {
        const std::string type(reinterpret_cast<const char*>(file.data() + pos + 4), 4);
        const size_t length = LoadU32BE(file.data() + pos), crcAt = pos + 8 + length;
        if (type == "IEND") continue;  // read no further than the image data
        SCOPED_TRACE(type);
        auto bad = file;
        // Changes the lowest byte of the big-endian CRC and leaves the chunk's data intact.
        bad[crcAt + 3] ^= 1;
        // A critical chunk with a wrong CRC fails the file; pHYs is skipped (no DPI).
        const PngStatus st = DecodePng(bad.data(), bad.size(), img, alpha, dpi);
        if (type == "pHYs") {
            ASSERT_EQ(st, PngStatus::Ok);
            EXPECT_EQ(dpi, -1);
        } else {
            EXPECT_EQ(st, PngStatus::Failed);
        }
        if (type != "IDAT") continue;
        // The image data's Adler-32 (its last byte changed, the chunk's CRC made right).
        sawIdat = true;
        bad = file;
        // The zlib stream ends with its Adler-32, so the byte just before the chunk's CRC belongs
        // to that checksum.
        bad[crcAt - 1] ^= 1;
        // With the CRC recomputed over type and data, only the Adler-32 can still give the damage
        // away.
        StoreU32BE(bad.data() + crcAt, Crc32(0, bad.data() + pos + 4, length + 4));
        EXPECT_EQ(DecodePng(bad.data(), bad.size(), img, alpha, dpi), PngStatus::Failed);
    }
    // Without an IDAT chunk the Adler-32 check would have been passed over unnoticed.
    EXPECT_TRUE(sawIdat);
}

// libpng's 8-bit RGBA for a file, without gamma or background handling.
bool LibpngDecode(const fs::path& path, int& w, int& h, std::vector<uint8_t>& rgba, bool& hasTrns) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Declared before setjmp, because a longjmp must not leave the scope of an object whose
    // destructor would then be skipped.
    std::vector<png_bytep> rows;
    // libpng reports errors by jumping back here with a nonzero value, so both its structures and
    // the file are released in this branch.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // Asked before the transformations below, as png_set_expand turns tRNS into real alpha.
    hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_strip_16(png);
    // Adds an opaque fourth byte where the file has no alpha, so every pixel takes four bytes as
    // the row pointers assume.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    w = static_cast<int>(png_get_image_width(png, info));
    h = static_cast<int>(png_get_image_height(png, info));
    rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    rows.resize(h);
    for (int y = 0; y < h; ++y) rows[y] = rgba.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

TEST(PngCodecTest, PngSuiteMatchesLibpng) {
    // The suite is part of the test set-up: without it this test must fail, not pass unseen.
    const fs::path dir = fs::path(NIBORA_CORPORA_DIR) / "png";
    ASSERT_TRUE(fs::is_directory(dir)) << "PngSuite folder " << dir << " is absent";
    int decoded = 0, refused = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".png") continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(ReadWholeFile(entry.path(), bytes), FileReadResult::Ok);
        RgbImage img;
        bool alpha = false;
        int dpi = 0;
        const PngStatus st = DecodePng(bytes.data(), bytes.size(), img, alpha, dpi);
        // PngSuite names carry colour type and depth: basn0g16 is 16-bit grey and basn4a08 grey
        // with alpha, two kinds the decoder refuses. A leading x marks the deliberately corrupt
        // files.
        const bool mustFail = name[0] == 'x' || name.find("16") != std::string::npos ||
                              name.find("4a") != std::string::npos;
        if (mustFail) {
            EXPECT_EQ(st, PngStatus::Failed);
            EXPECT_TRUE(img.Empty());
            ++refused;
            continue;
        }
        ASSERT_EQ(st, PngStatus::Ok);
        ++decoded;
        int w = 0, h = 0;
        std::vector<uint8_t> ref;
        bool trns = false;
        ASSERT_TRUE(LibpngDecode(entry.path(), w, h, ref, trns));
        ASSERT_EQ(img.Width(), w);
        ASSERT_EQ(img.Height(), h);
        // Only 8-bit RGBA files report alpha; a file with tRNS must not.
        EXPECT_EQ(alpha, name.find("6a08") != std::string::npos);
        int mismatches = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* r = ref.data() + (static_cast<size_t>(y) * w + x) * 4;
                // Reorders libpng's R, G, B, A bytes into the image's layout. Widening before the
                // shift keeps an alpha of 255 from overflowing a signed int.
                const uint32_t want = (uint32_t{r[3]} << 24) | (uint32_t{r[0]} << 16) | (uint32_t{r[1]} << 8) | r[2];
                // tRNS is not applied here, so only the colour must agree for those files.
                const uint32_t mask = trns ? 0xFFFFFFu : 0xFFFFFFFFu;
                // Counted and checked once per file, so a bad picture gives one failure instead of
                // one per pixel.
                mismatches += (img.Row(y)[x] & mask) != (want & mask);
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
    // Lower bounds, so that an empty or half-filled folder cannot pass.
    EXPECT_GT(decoded, 100);
    EXPECT_GT(refused, 40);
}

}  // namespace
}  // namespace nibora

// BMP reading and writing: the BMP Suite against ImageMagick's pixels, questionable and
// bad files failing cleanly, damaged headers and RLE data, and the 24-bit writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "format/bmp_codec.h"
#include "image/rgb_image.h"
#include "scratch_dir.h"
#include "util/byte_io.h"
#include "util/whole_file.h"

namespace nibora {
namespace {

namespace fs = std::filesystem;

// FNV-1a 64 of the red, green, blue bytes of every pixel, rows top-down: the hash of
// ImageMagick's `convert FILE -depth 8 rgb:-` output.
uint64_t RgbHash(const RgbImage& img) {
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < img.Height(); ++y) {
        for (int x = 0; x < img.Width(); ++x) {
            const uint32_t p = img.Row(y)[x];
            // The shifts take red, green and blue from a 0xAARRGGBB value and leave alpha out:
            // 0xFF112233 feeds 0x11, 0x22, 0x33.
            for (int s : {16, 8, 0}) {
                // The xor has to come before the multiplication; the other order is plain FNV-1
                // and would not match the stored hashes.
                h ^= (p >> s) & 0xFF;
                h *= 1099511628211ull;
            }
        }
    }
    return h;
}

// EXPECT is used since the fatal ASSERT form needs a void function; an absent folder is reported
// and the path still goes back to the caller.
fs::path SuiteDir(const char* sub) {
    const fs::path dir = fs::path(NIBORA_CORPORA_DIR) / "bmp" / sub;
    EXPECT_TRUE(fs::is_directory(dir)) << "BMP Suite folder " << dir << " is absent";
    return dir;
}

BmpStatus Decode(const std::vector<uint8_t>& bytes, RgbImage& img, int& dpi, int maxSide = 9999) {
    return DecodeBmp(bytes.data(), bytes.size(), img, dpi, maxSide);
}

TEST(BmpCodec, GoodSuiteFilesMatchImageMagick) {
    const struct {
        const char* name;
        int w, h;
        uint64_t hash;
    } files[] = {
        {"pal1.bmp", 127, 64, 0xa6452b7eee738babull},      {"pal1bg.bmp", 127, 64, 0x8cc9951f61c27043ull},
        {"pal1wb.bmp", 127, 64, 0xa6452b7eee738babull},    {"pal4.bmp", 127, 64, 0x660ce4369fb25a67ull},
        {"pal4gs.bmp", 127, 64, 0xf308c97cc43bcb62ull},    {"pal4rle.bmp", 127, 64, 0x660ce4369fb25a67ull},
        {"pal8-0.bmp", 127, 64, 0x8836a99ccd190b9eull},    {"pal8.bmp", 127, 64, 0x8836a99ccd190b9eull},
        {"pal8gs.bmp", 127, 64, 0x7c698e5f553cbe69ull},    {"pal8nonsquare.bmp", 127, 32, 0x71562f4814661f62ull},
        {"pal8os2.bmp", 127, 64, 0x8836a99ccd190b9eull},   {"pal8rle.bmp", 127, 64, 0x8836a99ccd190b9eull},
        {"pal8topdown.bmp", 127, 64, 0x8836a99ccd190b9eull}, {"pal8v4.bmp", 127, 64, 0x8836a99ccd190b9eull},
        {"pal8v5.bmp", 127, 64, 0x8836a99ccd190b9eull},    {"pal8w124.bmp", 124, 61, 0x31397923c26d75efull},
        {"pal8w125.bmp", 125, 62, 0x572054e71fdcfc41ull},  {"pal8w126.bmp", 126, 63, 0x18f0efc8968f472bull},
        {"rgb16-565.bmp", 127, 64, 0x06246a56cf9fdcd0ull}, {"rgb16-565pal.bmp", 127, 64, 0x06246a56cf9fdcd0ull},
        {"rgb16.bmp", 127, 64, 0xc11f749887834906ull},     {"rgb16bfdef.bmp", 127, 64, 0xc11f749887834906ull},
        {"rgb24.bmp", 127, 64, 0xa17916bb30da7bc9ull},     {"rgb24pal.bmp", 127, 64, 0xa17916bb30da7bc9ull},
        {"rgb32.bmp", 127, 64, 0xa17916bb30da7bc9ull},     {"rgb32bf.bmp", 127, 64, 0xa17916bb30da7bc9ull},
        {"rgb32bfdef.bmp", 127, 64, 0xa17916bb30da7bc9ull},
    };
    const fs::path dir = SuiteDir("g");
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(ReadWholeFile(dir / f.name, bytes), FileReadResult::Ok);
        RgbImage img;
        int dpi = 0;
        ASSERT_EQ(Decode(bytes, img, dpi), BmpStatus::Ok);
        EXPECT_EQ(img.Width(), f.w);
        EXPECT_EQ(img.Height(), f.h);
        // Files storing one picture in different ways share a hash: pal8, pal8rle and pal8topdown
        // must give the same pixels whatever their packing or row order.
        EXPECT_EQ(RgbHash(img), f.hash);
        // RgbHash skips alpha, so the opaque top byte is looked at separately, on the first pixel.
        EXPECT_EQ(img.Row(0)[0] >> 24, 0xFFu);
        // 2835 pixels per metre is 72 DPI; the core header states none.
        EXPECT_EQ(dpi, std::string(f.name) == "pal8os2.bmp" ? 96 : (std::string(f.name) == "pal8-0.bmp" ? 0 : 72));
    }
}

// Questionable and bad files decode or fail, never reading outside their bytes (the
// sanitizers watch); a failure leaves no picture. A cut copy of each file must fail or
// decode the same way.
TEST(BmpCodec, QuestionableAndBadFilesFailCleanly) {
    for (const char* sub : {"q", "b"}) {
        for (const auto& entry : fs::directory_iterator(SuiteDir(sub))) {
            SCOPED_TRACE(entry.path().filename().string());
            std::vector<uint8_t> bytes;
            ASSERT_EQ(ReadWholeFile(entry.path(), bytes), FileReadResult::Ok);
            // The 60-byte cut has room for the 14-byte file header and a 40-byte info header and
            // leaves 6 bytes for whatever follows them.
            for (size_t cut : {bytes.size(), bytes.size() / 2, size_t{60}}) {
                // The part is copied into its own vector so that its data ends at the cut and a
                // read past it leaves the vector's contents; min covers files shorter than 60
                // bytes.
                const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + std::min(cut, bytes.size()));
                RgbImage img;
                int dpi = 0;
                const BmpStatus st = Decode(part, img, dpi);
                // Both outcomes pass, but status and image must agree: a picture with Ok, an empty
                // image with a failure.
                EXPECT_EQ(st == BmpStatus::Ok, !img.Empty());
            }
        }
    }
    const std::vector<std::string> mustFail = {"badbitcount.bmp", "badheadersize.bmp", "badplanes.bmp",
                                               "badwidth.bmp",    "reallybig.bmp",     "rletopdown.bmp",
                                               "shortfile.bmp",   "badrle.bmp",        "badrle4.bmp"};
    for (const auto& name : mustFail) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(ReadWholeFile(SuiteDir("b") / name, bytes), FileReadResult::Ok);
        RgbImage img;
        int dpi = 0;
        // The loop above also accepts success; these files must not decode. Either failure status
        // will do here, Failed or TooLarge.
        EXPECT_NE(Decode(bytes, img, dpi), BmpStatus::Ok);
    }
}

// A 40-byte-header file: w x h, bits, compression, palette entries, then data.
std::vector<uint8_t> MakeBmp(int32_t w, int32_t h, int bits, uint32_t compression, int paletteCount,
                             const std::vector<uint8_t>& data, uint32_t claimedColours = 0) {
    std::vector<uint8_t> out;
    ByteWriter wr(out);
    // 14 bytes of file header, 40 of info header and 4 per palette entry: with 4 entries the data
    // starts at 70.
    const uint32_t off = 54 + 4 * paletteCount;
    wr.Bytes("BM", 2);
    wr.U32LE(off + static_cast<uint32_t>(data.size()));
    wr.U32LE(0);
    wr.U32LE(off);
    wr.U32LE(40);
    wr.U32LE(static_cast<uint32_t>(w));
    // A negative height keeps its two's complement bits through the cast: -2 is stored as
    // 0xFFFFFFFE, which marks rows stored top-down.
    wr.U32LE(static_cast<uint32_t>(h));
    wr.U16LE(1);
    wr.U16LE(static_cast<uint16_t>(bits));
    wr.U32LE(compression);
    wr.U32LE(0);
    wr.U32LE(3780);
    wr.U32LE(3780);
    // Written independently of paletteCount, so a file can claim 256 colours and store none.
    wr.U32LE(claimedColours);
    wr.U32LE(0);
    // Entry i is the grey with all three bytes i, so a decoded pixel shows its index: 2 becomes
    // 0xFF020202.
    for (int i = 0; i < paletteCount; ++i) wr.U32LE(static_cast<uint32_t>(i * 0x010101));
    wr.Bytes(data.data(), data.size());
    return out;
}

// Several cases miss by little: four 24-bit rows of 4 pixels need 48 bytes and get 47, and a run
// of 5 is put into a row of 4. The jump {0, 2, 1, 5} moves 5 rows up in a 2-row image.
TEST(BmpCodec, DamagedHeadersAndRleDataAreRefused) {
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        // With 0 the 65535-pixel file must come back as Failed; with 9999 the same bytes must give
        // TooLarge.
        int maxSide;
        BmpStatus expected;
    } cases[] = {
        {"65535 x 65535 with a 100-byte body", MakeBmp(65535, 65535, 24, 0, 0, std::vector<uint8_t>(100)), 0,
         BmpStatus::Failed},
        {"the same above the callers' limit", MakeBmp(65535, 65535, 24, 0, 0, std::vector<uint8_t>(100)), 9999,
         BmpStatus::TooLarge},
        {"rows cut short", MakeBmp(4, 4, 24, 0, 0, std::vector<uint8_t>(47)), 0, BmpStatus::Failed},
        {"palette past the end", MakeBmp(2, 2, 8, 0, 0, {}, 256), 0, BmpStatus::Failed},
        {"RLE8 run over the row", MakeBmp(4, 2, 8, 1, 4, {5, 1, 0, 1}), 0, BmpStatus::Failed},
        {"RLE8 literal over the row", MakeBmp(4, 2, 8, 1, 4, {0, 6, 1, 2, 3, 1, 2, 3, 0, 1}), 0, BmpStatus::Failed},
        {"RLE8 literal past the data", MakeBmp(4, 2, 8, 1, 4, {0, 4, 1, 2}), 0, BmpStatus::Failed},
        {"RLE8 jump past the image", MakeBmp(4, 2, 8, 1, 4, {0, 2, 1, 5, 1, 1}), 0, BmpStatus::Failed},
        {"RLE4 run over the row", MakeBmp(3, 1, 4, 2, 4, {4, 0x12, 0, 1}), 0, BmpStatus::Failed},
        {"RLE8 rows, a jump and the end", MakeBmp(4, 2, 8, 1, 4, {4, 2, 0, 0, 0, 2, 1, 0, 2, 3, 0, 1}), 0, BmpStatus::Ok},
        {"RLE top-down", MakeBmp(4, -2, 8, 1, 4, {0, 1}), 0, BmpStatus::Failed},
        {"a 2-bit image", MakeBmp(4, 1, 2, 0, 4, {0, 0, 0, 0}), 0, BmpStatus::Failed},
        {"zero height", MakeBmp(4, 0, 24, 0, 0, std::vector<uint8_t>(16)), 0, BmpStatus::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RgbImage img;
        int dpi = 0;
        EXPECT_EQ(DecodeBmp(c.file.data(), c.file.size(), img, dpi, c.maxSide), c.expected);
        EXPECT_EQ(img.Empty(), c.expected != BmpStatus::Ok);
    }
    // The good RLE case: row 0 of the file is the bottom row; skipped pixels are black.
    RgbImage img;
    int dpi = 0;
    // {4, 2} fills the bottom row with index 2, {0, 0} ends the row, {0, 2, 1, 0} moves one pixel
    // right, {2, 3} puts index 3 in columns 1 and 2, and {0, 1} ends the picture.
    const auto rle = MakeBmp(4, 2, 8, 1, 4, {4, 2, 0, 0, 0, 2, 1, 0, 2, 3, 0, 1});
    ASSERT_EQ(DecodeBmp(rle.data(), rle.size(), img, dpi), BmpStatus::Ok);
    EXPECT_EQ(img.Row(1)[3], 0xFF020202u);
    EXPECT_EQ(img.Row(0)[1], 0xFF030303u);
    EXPECT_EQ(img.Row(0)[0], 0xFF000000u);
    EXPECT_EQ(dpi, 96);
}

class BmpWriter : public ScratchDirTest {};

TEST_F(BmpWriter, WritesBottomUpRowsPaddedToFourBytes) {
    RgbImage img;
    ASSERT_TRUE(img.Create(3, 2));
    img.Row(0)[0] = 0x80112233;  // alpha dropped
    img.Row(1)[2] = 0xFFA0B0C0;
    std::vector<uint8_t> file;
    ASSERT_TRUE(EncodeBmp(img, 300, file));
    // Three pixels take 9 bytes, padded to 12 per row.
    ASSERT_EQ(file.size(), 54u + 2 * 12);
    EXPECT_EQ(LoadU32LE(file.data() + 2), file.size());
    EXPECT_EQ(LoadU32LE(file.data() + 10), 54u);
    EXPECT_EQ(LoadU32LE(file.data() + 14), 40u);
    EXPECT_EQ(LoadU32LE(file.data() + 22), 2u);  // positive height: bottom-up
    EXPECT_EQ(LoadU16LE(file.data() + 28), 24);
    // 300 / 0.0254 = 11811.02; the way back gives 299.9994, so the reader has to round, not cut,
    // to return 300 below.
    EXPECT_EQ(LoadU32LE(file.data() + 38), 11811u);  // 300 DPI
    EXPECT_EQ(LoadU32LE(file.data() + 42), 11811u);
    // Row 1 comes first in the file: two black pixels, then 0xA0B0C0 as blue, green, red, then
    // three padding bytes.
    const uint8_t bottom[12] = {0, 0, 0, 0, 0, 0, 0xC0, 0xB0, 0xA0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(file.data() + 54, bottom, 12));
    // Byte 66 is 54 + 12, the start of the second stored row, which is Row(0); its first byte is
    // the blue 0x33.
    EXPECT_EQ(file[66], 0x33);

    RgbImage back;
    int dpi = 0;
    ASSERT_EQ(DecodeBmp(file.data(), file.size(), back, dpi), BmpStatus::Ok);
    EXPECT_EQ(dpi, 300);
    EXPECT_EQ(back.Row(0)[0], 0xFF112233u);
    EXPECT_EQ(back.Row(1)[2], 0xFFA0B0C0u);

    const fs::path path = dir_ / "a.bmp";
    ASSERT_TRUE(saveBmp(img, path, 96));
    std::vector<uint8_t> saved;
    ASSERT_EQ(ReadWholeFile(path, saved), FileReadResult::Ok);
    // 96 / 0.0254 = 3779.5, rounded up; cutting would give 3779.
    EXPECT_EQ(LoadU32LE(saved.data() + 38), 3780u);
    RgbImage empty;
    // The path still holds the good file, so the byte comparison after this shows that a refused
    // save leaves an existing file untouched.
    EXPECT_FALSE(saveBmp(empty, path, 96));
    std::vector<uint8_t> after;
    ASSERT_EQ(ReadWholeFile(path, after), FileReadResult::Ok);
    EXPECT_EQ(after, saved);
}

}  // namespace
}  // namespace nibora

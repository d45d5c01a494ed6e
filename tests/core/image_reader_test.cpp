// The generic image reader: the first bytes choose the decoder whatever the name says,
// the JPEG reader's DPI rule, and damaged or oversized JPEG files.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "format/bmp_codec.h"
#include "format/image_reader.h"
#include "format/jpeg_writer.h"
#include "format/png_codec.h"
#include "image/rgb_image.h"
#include "scratch_dir.h"
#include "util/atomic_file.h"
#include "util/byte_io.h"

namespace nibora {
namespace {

namespace fs = std::filesystem;

// Feeds files and byte buffers to the reader and checks the result code, size, DPI and whether a
// picture is left behind. Picture makes the pixels that the PNG, BMP and JPEG encoders turn into
// input, while the GIF is spelled out in bytes. The JPEG tests then patch or cut an encoded file
// at offsets fixed by the format.
RgbImage Picture(int w, int h) {
    RgbImage img;
    EXPECT_TRUE(img.Create(w, h));
    for (int y = 0; y < h; ++y) {
        // Red wraps in wide pictures: at x = 39, 351 spills into bit 24, which the opaque alpha
        // has already set, and leaves red at 95.
        for (int x = 0; x < w; ++x) img.Row(y)[x] = 0xFF000000u | ((x * 9) << 16) | ((y * 7) << 8) | 0x60;
    }
    return img;
}

// A one-pixel-high GIF of w pixels of colour 1 (red), written by hand.
std::vector<uint8_t> RedGif() {
    // The data bytes 0x4C, 0x00 hold 3-bit codes from the low bit up: 4 (clear), 1, 1, so two
    // pixels of palette entry 1.
    return {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0x2C, 0, 0, 0, 0,
            2,   0,   1,   0,   0,   2,   2, 0x4C, 0x00, 0,  0x3B};
}

class ImageReader : public ScratchDirTest {
protected:
    fs::path Write(const char* name, const std::vector<uint8_t>& bytes) {
        const fs::path p = dir_ / name;
        EXPECT_TRUE(WriteFileAtomic(p, bytes));
        return p;
    }
};

TEST_F(ImageReader, FirstBytesDecideTheFormat) {
    const RgbImage pic = Picture(9, 5);
    std::vector<uint8_t> png, bmp, jpeg;
    ASSERT_TRUE(EncodePng(pic, 6, false, 72, png));
    ASSERT_TRUE(EncodeBmp(pic, 200, bmp));
    ASSERT_TRUE(EncodeJpeg(pic, 90, 150, jpeg));
    // Each name carries the extension of another format. The DPI is the one handed to the encoder;
    // the GIF states none and comes out as 96.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int w, h, dpi;
    } cases[] = {
        {"png.jpg", png, 9, 5, 72},
        {"bmp.png", bmp, 9, 5, 200},
        {"jpeg.gif", jpeg, 9, 5, 150},
        {"gif.bmp", RedGif(), 2, 1, 96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadedImage loaded;
        ASSERT_EQ(loadImage(Write(c.name, c.bytes), loaded), ReadResult::Ok);
        EXPECT_EQ(loaded.image.Width(), c.w);
        EXPECT_EQ(loaded.image.Height(), c.h);
        EXPECT_EQ(loaded.dpi, c.dpi);
        EXPECT_FALSE(loaded.hasAlpha);
        EXPECT_EQ(loaded.image.Row(0)[0] >> 24, 0xFFu);
    }
    // The file is still there from the loop. The second pixel shows that both codes were decoded
    // and that red lands in bits 16 to 23.
    LoadedImage gif;
    ASSERT_EQ(loadImage(dir_ / "gif.bmp", gif), ReadResult::Ok);
    EXPECT_EQ(gif.image.Row(0)[1], 0xFFFF0000u);

    // Half of the 8-byte PNG signature. The other inputs are bare beginnings of formats, and forty
    // times 'B', which starts like a BMP but lacks the 'M'.
    const std::vector<uint8_t> cutPng(png.begin(), png.begin() + 4);
    for (const auto& bytes : {cutPng, std::vector<uint8_t>{'G', 'I'}, std::vector<uint8_t>{'B'},
                              std::vector<uint8_t>{0xFF, 0xD8, 0xFF}, std::vector<uint8_t>(40, 0x42)}) {
        LoadedImage loaded;
        EXPECT_EQ(loadImage(Write("bad.img", bytes), loaded), ReadResult::LoadFailed);
        EXPECT_TRUE(loaded.image.Empty());
    }
    LoadedImage missing;
    // A file that cannot be opened is told apart from one that cannot be decoded.
    EXPECT_EQ(loadImage(dir_ / "missing.png", missing), ReadResult::CannotOpen);
}

TEST(JpegReader, DpiComesOnlyFromAJfifSegmentFirst) {
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(EncodeJpeg(Picture(16, 8), 85, 96, jpeg));
    auto withDensity = [&](uint8_t units, uint16_t density) {
        std::vector<uint8_t> f = jpeg;
        // Start marker (2), segment marker (2), length (2), "JFIF" with its zero (5) and version
        // (2) put the units at 13 and the horizontal density at 14. The vertical one keeps 96.
        f[13] = units;
        StoreU16BE(f.data() + 14, density);
        return f;
    };
    // The length 8 counts itself and six bytes of content. The start marker is written here, so
    // the copy skips the one in jpeg.
    std::vector<uint8_t> exifFirst = {0xFF, 0xD8, 0xFF, 0xE1, 0, 8, 'E', 'x', 'i', 'f', 0, 0};
    exifFirst.insert(exifFirst.end(), jpeg.begin() + 2, jpeg.end());
    // 118 per centimetre is 299.72 per inch, rounded to 300. Without units the 72 is ignored in
    // favour of 96, but a stated 0 is kept.
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        int dpi;
    } cases[] = {
        {"dots per inch", withDensity(1, 350), 350},
        {"dots per centimetre", withDensity(2, 118), 300},
        {"no units", withDensity(0, 72), 96},
        {"a stated 0", withDensity(1, 0), 0},
        {"Exif before JFIF", exifFirst, 96},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedImage loaded;
        ASSERT_EQ(LoadImageBytes(c.file.data(), c.file.size(), loaded), ReadResult::Ok);
        EXPECT_EQ(loaded.dpi, c.dpi);
        EXPECT_EQ(loaded.image.Width(), 16);
    }
}

TEST(JpegReader, OversizedAndDamagedFilesFailCleanly) {
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(EncodeJpeg(Picture(40, 24), 85, 96, jpeg));
    // The frame header's height and width follow FF C0, its length and the precision.
    size_t sof = 2;
    while (!(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC0)) sof += 2 + LoadU16BE(jpeg.data() + sof + 2);
    std::vector<uint8_t> huge = jpeg;
    // Only the stated size changes. Each side fits the 16-bit field, but together they ask for 400
    // million pixels, 1.6 GB at four bytes each.
    StoreU16BE(huge.data() + sof + 5, 20000);
    StoreU16BE(huge.data() + sof + 7, 20000);
    LoadedImage loaded;
    EXPECT_EQ(LoadImageBytes(huge.data(), huge.size(), loaded), ReadResult::TooLarge);
    EXPECT_TRUE(loaded.image.Empty());

    // Ends just before the frame header, so the file never states a size.
    std::vector<uint8_t> noFrame(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(sof));
    EXPECT_EQ(LoadImageBytes(noFrame.data(), noFrame.size(), loaded), ReadResult::LoadFailed);
    EXPECT_TRUE(loaded.image.Empty());

    // Cut inside the scan: the picture comes out at full size (the decoder fills the
    // rest) or fails; nothing is read past the bytes.
    for (size_t cut : {jpeg.size() - 2, jpeg.size() / 2, sof + 40}) {
        const std::vector<uint8_t> part(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(cut));
        const ReadResult r = LoadImageBytes(part.data(), part.size(), loaded);
        // Either outcome is accepted, but result and picture must agree. loaded is reused, so a
        // picture left from an earlier pass would show up after a failure.
        EXPECT_EQ(r == ReadResult::Ok, !loaded.image.Empty());
    }
}

}  // namespace
}  // namespace nibora

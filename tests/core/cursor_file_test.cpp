// Cursor files: bitmaps of every depth with their AND masks, 32-bit alpha, PNG entries,
// the entry chosen among several, and damaged or foreign input failing with its status.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "format/cursor_file.h"
#include "format/png_codec.h"
#include "scratch_dir.h"
#include "util/atomic_file.h"
#include "util/byte_io.h"

namespace nibora {
namespace {

// The value (palette index or 0xAARRGGBB) and the AND bit of pixel (x, y), y from the top.
using PixelFn = std::function<uint32_t(int x, int y)>;

// A device-independent bitmap entry as cursor files hold it: rows bottom-up, the colour
// rows then the AND mask, each padded to 4 bytes; the header gives twice the height.
std::vector<uint8_t> Bitmap(int w, int h, int bits, const std::vector<uint32_t>& palette, const PixelFn& value,
                            const PixelFn& andBit, bool withMask = true) {
    std::vector<uint8_t> out;
    ByteWriter b(out);
    b.U32LE(40);
    b.U32LE(static_cast<uint32_t>(w));
    b.U32LE(static_cast<uint32_t>(2 * h));
    b.U16LE(1);
    b.U16LE(static_cast<uint16_t>(bits));
    b.Zeros(16);  // compression, image size, resolution
    b.U32LE(static_cast<uint32_t>(palette.size()));
    b.U32LE(0);
    for (uint32_t c : palette) b.U32LE(c);
    const size_t colourStride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
    const size_t maskStride = (static_cast<size_t>(w) + 31) / 32 * 4;
    for (int y = h - 1; y >= 0; --y) {
        uint8_t* row = b.Extend(colourStride);
        std::fill(row, row + colourStride, 0);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = value(x, y);
            switch (bits) {
                case 1: row[x / 8] |= static_cast<uint8_t>(v << (7 - x % 8)); break;
                case 4: row[x / 2] |= static_cast<uint8_t>(v << (x % 2 ? 0 : 4)); break;
                case 8: row[x] = static_cast<uint8_t>(v); break;
                case 24: for (int i = 0; i < 3; ++i) row[3 * x + i] = static_cast<uint8_t>(v >> (8 * i)); break;
                default: StoreU32LE(row + 4 * x, v); break;
            }
        }
    }
    for (int y = h - 1; withMask && y >= 0; --y) {
        uint8_t* row = b.Extend(maskStride);
        std::fill(row, row + maskStride, 0);
        for (int x = 0; x < w; ++x) row[x / 8] |= static_cast<uint8_t>((andBit(x, y) & 1) << (7 - x % 8));
    }
    return out;
}

struct EntryData {
    int width, height;  // as the directory gives them (256 written as 0)
    int hotX, hotY;
    std::vector<uint8_t> data;
};

std::vector<uint8_t> CursorFile(const std::vector<EntryData>& entries, uint16_t type = 2) {
    std::vector<uint8_t> out;
    ByteWriter b(out);
    b.U16LE(0);
    b.U16LE(type);
    b.U16LE(static_cast<uint16_t>(entries.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
    for (const EntryData& e : entries) {
        b.U8(static_cast<uint8_t>(e.width));
        b.U8(static_cast<uint8_t>(e.height));
        b.U16LE(0);
        b.U16LE(static_cast<uint16_t>(e.hotX));
        b.U16LE(static_cast<uint16_t>(e.hotY));
        b.U32LE(static_cast<uint32_t>(e.data.size()));
        b.U32LE(offset);
        offset += static_cast<uint32_t>(e.data.size());
    }
    for (const EntryData& e : entries) b.Bytes(e.data.data(), e.data.size());
    return out;
}

CursorStatus Decode(const std::vector<uint8_t>& bytes, CursorImage& cursor) {
    return DecodeCursor(bytes.data(), bytes.size(), cursor);
}

// A 1-bit arrow-like cursor of 32 x 32: the four kinds of pixel a monochrome cursor has,
// each in one quarter, and a marker pixel at the top-left to catch a flipped row order.
// AND 0 gives the colour; AND 1 with black is transparent; AND 1 with white would invert
// the screen and shows black.
uint32_t MonoValue(int x, int y) { return (x == 0 && y == 0) ? 1 : (x >= 16 ? 1u : 0u); }
uint32_t MonoMask(int x, int y) { return (x == 0 && y == 0) ? 0 : (y >= 16 ? 1u : 0u); }

TEST(CursorFile, BitmapsOfEveryDepthWithTheirMask) {
    const std::vector<uint32_t> mono = {0x000000, 0xFFFFFF};
    std::vector<uint32_t> pal16(16), pal256(256);
    for (uint32_t i = 0; i < 16; ++i) pal16[i] = i * 0x111111u;
    for (uint32_t i = 0; i < 256; ++i) pal256[i] = i * 0x010101u;
    // Per depth: palette and the stored value of a white pixel (or its index).
    const struct {
        int bits;
        std::vector<uint32_t> palette;
        uint32_t white;
    } depths[] = {
        {1, mono, 1}, {4, pal16, 15}, {8, pal256, 255}, {24, {}, 0xFFFFFF}, {32, {}, 0xFFFFFF},
    };
    for (const auto& d : depths) {
        SCOPED_TRACE(d.bits);
        const auto value = [&](int x, int y) { return MonoValue(x, y) ? d.white : 0u; };
        const std::vector<uint8_t> file = CursorFile({{32, 32, 3, 5, Bitmap(32, 32, d.bits, d.palette, value, MonoMask)}});
        CursorImage c;
        ASSERT_EQ(Decode(file, c), CursorStatus::Ok);
        ASSERT_EQ(c.image.Width(), 32);
        ASSERT_EQ(c.image.Height(), 32);
        EXPECT_EQ(c.hotX, 3);
        EXPECT_EQ(c.hotY, 5);
        EXPECT_EQ(c.image.GetPixel(0, 0), 0xFFFFFFFFu);   // the marker: opaque white, top row
        EXPECT_EQ(c.image.GetPixel(1, 0), 0xFF000000u);   // AND 0, black
        EXPECT_EQ(c.image.GetPixel(20, 3), 0xFFFFFFFFu);  // AND 0, white
        EXPECT_EQ(c.image.GetPixel(3, 20), 0x00000000u);  // AND 1, black: transparent
        EXPECT_EQ(c.image.GetPixel(20, 20), 0xFF000000u); // AND 1, white: inverting, shown black
    }
}

TEST(CursorFile, ThirtyTwoBitAlphaOverridesTheMaskWhichMayBeMissing) {
    // Alpha 0x80 red everywhere except a transparent column; the AND mask says "all
    // transparent" and must be ignored since the image has alpha.
    const auto value = [](int x, int) { return x == 2 ? 0u : 0x80FF0000u; };
    const auto allMasked = [](int, int) { return 1u; };
    for (bool withMask : {true, false}) {
        SCOPED_TRACE(withMask);
        CursorImage c;
        ASSERT_EQ(Decode(CursorFile({{5, 3, 4, 1, Bitmap(5, 3, 32, {}, value, allMasked, withMask)}}), c),
                  CursorStatus::Ok);
        EXPECT_EQ(c.image.GetPixel(0, 0), 0x80FF0000u);
        EXPECT_EQ(c.image.GetPixel(2, 1), 0u);
        EXPECT_EQ(c.image.GetPixel(4, 2), 0x80FF0000u);
    }
}

TEST(CursorFile, PngEntryKeepsItsAlphaAndTheDirectoryHotSpot) {
    RgbImage picture;
    ASSERT_TRUE(picture.Create(24, 20));
    picture.Fill(0x00000000u);
    picture.FillRect(10, 8, 4, 4, 0xC0123456u);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePng(picture, 6, true, -1, png));
    CursorImage c;
    ASSERT_EQ(Decode(CursorFile({{24, 20, 11, 9, png}}), c), CursorStatus::Ok);
    EXPECT_EQ(c.image.Width(), 24);
    EXPECT_EQ(c.image.Height(), 20);
    EXPECT_EQ(c.image.GetPixel(11, 9), 0xC0123456u);
    EXPECT_EQ(c.image.GetPixel(0, 0), 0u);
    EXPECT_EQ(c.hotX, 11);
    EXPECT_EQ(c.hotY, 9);
}

TEST(CursorFile, ChoosesTheEntryNearestThirtyTwoAndKeepsTheHotSpotInside) {
    const auto white = [](int, int) { return 0xFFFFFFu; };
    const auto opaque = [](int, int) { return 0u; };
    const std::vector<uint8_t> file = CursorFile({
        {8, 8, 1, 1, Bitmap(8, 8, 24, {}, white, opaque)},
        {48, 48, 100, 2, Bitmap(48, 48, 24, {}, white, opaque)},  // hot spot x past the edge
        {0, 0, 3, 3, Bitmap(256, 256, 24, {}, white, opaque)},    // 0 stands for 256
    });
    CursorImage c;
    ASSERT_EQ(Decode(file, c), CursorStatus::Ok);
    EXPECT_EQ(c.image.Width(), 48);
    EXPECT_EQ(c.hotX, 47);
    EXPECT_EQ(c.hotY, 2);
}

TEST(CursorFile, BadInputFailsWithItsStatus) {
    const auto black = [](int, int) { return 0u; };
    const std::vector<uint8_t> good = CursorFile({{8, 8, 0, 0, Bitmap(8, 8, 1, {0, 0xFFFFFF}, black, black)}});
    const auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> f = good;
        std::copy(bytes.begin(), bytes.end(), f.begin() + static_cast<ptrdiff_t>(at));
        return f;
    };
    const auto header = [&](size_t field, uint32_t v) {  // a field of the entry's bitmap header
        std::vector<uint8_t> f = good;
        StoreU32LE(f.data() + 22 + field, v);
        return f;
    };
    constexpr size_t kEntry = 6, kBitmap = 22;
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        CursorStatus status;
    } cases[] = {
        {"empty", {}, CursorStatus::NotCursor},
        {"an icon", CursorFile({{8, 8, 0, 0, {}}}, 1), CursorStatus::NotCursor},
        {"reserved word set", patched(0, {1, 0}), CursorStatus::NotCursor},
        {"no entries", patched(4, {0, 0}), CursorStatus::NotCursor},
        {"more entries than bytes", patched(4, {0xFF, 0xFF}), CursorStatus::Damaged},
        {"entry past the end", patched(kEntry + 12, {0xF0, 0xFF, 0xFF, 0xFF}), CursorStatus::Damaged},
        {"entry size past the end", patched(kEntry + 8, {0xFF, 0xFF, 0xFF, 0xFF}), CursorStatus::Damaged},
        {"header size past the entry", header(0, 4000), CursorStatus::Damaged},
        {"core header", header(0, 12), CursorStatus::Damaged},
        {"odd height", header(8, 15), CursorStatus::Damaged},
        {"top-down", header(8, static_cast<uint32_t>(-16)), CursorStatus::Damaged},
        {"zero width", header(4, 0), CursorStatus::Damaged},
        {"wider than 256", header(4, 257), CursorStatus::TooLarge},
        {"huge width", header(4, 0x7FFFFFFF), CursorStatus::TooLarge},
        {"16 bits", patched(kBitmap + 14, {16, 0}), CursorStatus::Unsupported},
        {"run-length coded", header(16, 2), CursorStatus::Unsupported},
        {"palette larger than the depth allows", header(32, 3), CursorStatus::Damaged},
        {"damaged PNG", CursorFile({{8, 8, 0, 0, {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0}}}), CursorStatus::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CursorImage cursor;
        cursor.hotX = 7;
        EXPECT_EQ(Decode(c.bytes, cursor), c.status);
        EXPECT_TRUE(cursor.image.Empty());
        EXPECT_EQ(cursor.hotX, 0);
    }
    // Every file cut short fails cleanly (the directory still claims the whole entry).
    for (size_t n = 0; n < good.size(); ++n) {
        CursorImage cursor;
        EXPECT_NE(DecodeCursor(good.data(), n, cursor), CursorStatus::Ok) << n;
    }
}

class CursorFileLoad : public ScratchDirTest {};

TEST_F(CursorFileLoad, ReadsAFileAndReportsOneThatCannotBeRead) {
    const auto black = [](int, int) { return 0u; };
    const std::vector<uint8_t> file = CursorFile({{8, 8, 2, 2, Bitmap(8, 8, 1, {0, 0xFFFFFF}, black, black)}});
    ASSERT_TRUE(WriteFileAtomic(dir_ / "a.cur", file));
    CursorImage c;
    EXPECT_EQ(LoadCursorFile(dir_ / "a.cur", c), CursorStatus::Ok);
    EXPECT_EQ(c.image.Width(), 8);
    EXPECT_EQ(LoadCursorFile(dir_ / "missing.cur", c), CursorStatus::CannotOpen);
    EXPECT_TRUE(c.image.Empty());
}

}  // namespace
}  // namespace nibora

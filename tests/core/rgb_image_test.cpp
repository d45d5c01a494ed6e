// RgbImage, GreyImage and BitImage: pixel addressing, drawing helpers and resampling.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "image/bit_image.h"
#include "image/grey_image.h"
#include "image/rgb_image.h"

namespace nibora {
namespace {

using Points = std::set<std::pair<int, int>>;

// Matches all 32 bits, fourth byte included. The set is sorted and holds no duplicates, so tests
// can list the expected points in any order.
Points PixelsOf(const RgbImage& img, uint32_t value) {
    Points p;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            if (img.GetPixel(x, y) == value) p.insert({x, y});
    return p;
}

TEST(RgbImage, CreateRefusesBadSizesAndStaysEmpty) {
    RgbImage img;
    ASSERT_TRUE(img.Create(3, 2));
    EXPECT_EQ(img.StrideBytes(), 12);
    EXPECT_EQ(img.GetPixel(2, 1), 0u);
    // The first pass starts from the 3 x 2 image, so it shows that a refused size also drops the
    // pixels held before. The last two have positive sides but overflow 32 bits: one row of 1 <<
    // 30 pixels takes 2^32 bytes.
    for (auto [w, h] : {std::pair{0, 5}, {5, -1}, {100000, 100000}, {1 << 30, 2}}) {
        EXPECT_FALSE(img.Create(w, h)) << w << "x" << h;
        EXPECT_TRUE(img.Empty());
        EXPECT_EQ(img.PixelAddress(0, 0), nullptr);
    }
}

TEST(RgbImage, RowsRunTopDownWithoutPadding) {
    RgbImage img;
    ASSERT_TRUE(img.Create(5, 3));
    img.SetPixel(4, 0, 0x11);
    img.SetPixel(0, 1, 0x22);
    EXPECT_EQ(img.Bits()[4], 0x11u);
    EXPECT_EQ(img.Bits()[5], 0x22u);
    EXPECT_EQ(img.PixelAddress(0, 2), img.Bits() + 10);
    // Column 5 of row 0 would still land inside the buffer, on the first pixel of row 1, so x must
    // be checked by itself and not just the final offset.
    EXPECT_EQ(img.PixelAddress(5, 0), nullptr);
    EXPECT_EQ(img.GetPixel(-1, 0), 0u);
}

TEST(RgbImage, SetPixelMinusOneInvertsColourBytesOnly) {
    RgbImage img;
    ASSERT_TRUE(img.Create(2, 2));
    img.SetPixel(1, 1, 0xAB123456);
    img.SetPixel(1, 1, kInvertPixel);
    // Inverting is an XOR with 0xFFFFFF: 0x123456 becomes 0xEDCBA9 while 0xAB stays, so doing it
    // twice restores the pixel.
    EXPECT_EQ(img.GetPixel(1, 1), 0xABEDCBA9u);
    img.SetPixel(1, 1, kInvertPixel);
    EXPECT_EQ(img.GetPixel(1, 1), 0xAB123456u);
    img.SetPixel(2, 0, 0xFFFFFF);  // outside: ignored
    img.SetGrey(0, 0, 55);
    // The grey value is stored inverted: 255 - 55 = 200 = 0xC8 in each colour byte.
    EXPECT_EQ(img.GetPixel(0, 0), 0xC8C8C8u);
}

// A one-row or one-column inverted frame must not invert its pixels twice.
TEST(RgbImage, FrameClippedInvertsEachOutlinePixelOnce) {
    struct Case { int x, y, w, h; size_t count; };
    // A 5 x 4 outline has 2 * 5 + 2 * 4 - 4 = 14 pixels, the corners counted once. The frame at
    // (-2, -2) covers -2 to 1 on both axes, so what remains inside is (1, 0), (0, 1) and (1, 1).
    for (const Case& c : {Case{1, 1, 5, 4, 14}, Case{1, 1, 5, 1, 5}, Case{2, 0, 1, 4, 4},
                          Case{-2, -2, 4, 4, 3}}) {
        RgbImage img;
        ASSERT_TRUE(img.Create(8, 8));
        img.FrameClipped(c.x, c.y, c.w, c.h, kInvertPixel);
        EXPECT_EQ(PixelsOf(img, 0xFFFFFF).size(), c.count) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        // The image starts at 0, so a pixel inverted twice would be back at 0 and make this count
        // too high.
        EXPECT_EQ(PixelsOf(img, 0).size(), 64 - c.count);
    }
}

TEST(RgbImage, LineStepsWithHalfPixelStartAndEndsOnLastPoint) {
    struct Case { int x1, y1, x2, y2; Points want; };
    // The longer axis moves one pixel at a time and the other starts half a pixel in, then
    // truncates. From (0, 0) to (4, 2), y runs 0.5, 1.0, 1.5, 2.0, 2.5, which gives rows 0, 1, 1,
    // 2, 2.
    const Case cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},  // not the same pixels reversed
        {1, 0, 2, 4, {{1, 0}, {1, 1}, {2, 2}, {2, 3}, {2, 4}}},
        {3, 3, 3, 3, {{3, 3}}},
        {-3, 1, 2, 1, {{0, 1}, {1, 1}, {2, 1}}},  // clipped
    };
    for (const Case& c : cases) {
        RgbImage img;
        ASSERT_TRUE(img.Create(6, 6));
        img.Line(c.x1, c.y1, c.x2, c.y2, 0x00FF00);
        EXPECT_EQ(PixelsOf(img, 0x00FF00), c.want) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

TEST(RgbImage, CheckerSquaresAnchoredAtImageOrigin) {
    RgbImage img;
    ASSERT_TRUE(img.Create(16, 12));
    img.Fill(0x123456);
    img.Checker(2, 3, 12, 8, 0xFFFFFF, 0xC0C0C0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 2 && x < 14 && y >= 3 && y < 11;
            // Squares are 4 pixels wide and counted from (0, 0), not from the rectangle: (2, 3) is
            // in square (0, 0) and white, while (4, 3) is already in the next one.
            const uint32_t want = !inside ? 0x123456u : (((x / 4) + (y / 4)) % 2 == 0 ? 0xFFFFFFu : 0xC0C0C0u);
            ASSERT_EQ(img.GetPixel(x, y), want) << x << "," << y;
        }
}

TEST(RgbImage, CopyRectClipsAndHandlesOverlap) {
    RgbImage img;
    ASSERT_TRUE(img.Create(4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) img.SetPixel(x, y, static_cast<uint32_t>(y * 4 + x));
    // Each row moves down by one, so copying from the top would read rows that were already
    // overwritten and spread row 0 over the whole image.
    img.CopyRect(0, 1, img, 0, 0, 4, 4);  // downwards onto itself, bottom row clipped
    for (int y = 1; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(img.GetPixel(x, y), static_cast<uint32_t>((y - 1) * 4 + x));
    RgbImage small;
    ASSERT_TRUE(small.Create(2, 2));
    small.CopyRect(-1, -1, img, 0, 0, 4, 4);
    // Clipping one pixel off the left and top of the target must move the source start by the same
    // amount, to (1, 1).
    EXPECT_EQ(small.GetPixel(0, 0), img.GetPixel(1, 1));
    EXPECT_EQ(small.GetPixel(1, 1), img.GetPixel(2, 2));
}

TEST(RgbImage, StretchAveragesAreasAndInterpolatesGrowth) {
    RgbImage src;
    ASSERT_TRUE(src.Create(4, 2));
    // Columns 0 and 1 average to 0x80 (0x00 and 0xFF, rounded), 2 and 3 are equal.
    for (int y = 0; y < 2; ++y) {
        src.SetPixel(0, y, 0x00000000);
        src.SetPixel(1, y, 0xFFFFFFFF);
        src.SetPixel(2, y, 0x40102030);
        src.SetPixel(3, y, 0x40102030);
    }
    RgbImage half;
    ASSERT_TRUE(half.Create(2, 1));
    ASSERT_TRUE(half.StretchFrom(src));
    // Each target pixel covers 2 x 2 source pixels: (0 + 255 + 0 + 255) / 4 = 127.5, rounded up to
    // 0x80. The fourth byte is averaged as well.
    EXPECT_EQ(half.GetPixel(0, 0), 0x80808080u);
    EXPECT_EQ(half.GetPixel(1, 0), 0x40102030u);

    RgbImage flat, big;
    ASSERT_TRUE(flat.Create(3, 7));
    flat.Fill(0x00ABCDEF);
    ASSERT_TRUE(big.Create(11, 2));  // grows in x, shrinks in y
    ASSERT_TRUE(big.StretchFrom(flat));
    // A flat colour must come through exactly in all 11 * 2 pixels, so the weights may not lose
    // anything to rounding.
    EXPECT_EQ(PixelsOf(big, 0x00ABCDEF).size(), 22u);

    RgbImage ramp, wide;
    ASSERT_TRUE(ramp.Create(2, 1));
    ramp.SetPixel(1, 0, 0xFF);
    ASSERT_TRUE(wide.Create(8, 1));
    ASSERT_TRUE(wide.StretchFrom(ramp));
    EXPECT_EQ(wide.GetPixel(0, 0), 0u);      // edges keep the end pixels
    EXPECT_EQ(wide.GetPixel(7, 0), 0xFFu);
    for (int x = 1; x < 8; ++x) EXPECT_GE(wide.GetPixel(x, 0), wide.GetPixel(x - 1, 0));
    RgbImage empty;
    EXPECT_FALSE(wide.StretchFrom(empty));
}

TEST(RgbImage, PaintMaskReplaceColourAndGreyConversion) {
    RgbImage img;
    ASSERT_TRUE(img.Create(10, 2));
    // The highest bit is the leftmost pixel: 0x81 sets x = 0 and 7, and 0x40 in the second byte
    // sets x = 9. The low six bits of each second byte are padding.
    const uint8_t mask[] = {0x81, 0x40, 0xFF, 0xC0};  // 10 x 2, two bytes a row
    img.PaintMask(0, 0, mask, 10, 2, 0x0000FF);
    EXPECT_EQ(PixelsOf(img, 0x0000FF),
              (Points{{0, 0}, {7, 0}, {9, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1},
                      {7, 1}, {8, 1}, {9, 1}}));
    img.SetPixel(9, 1, 0x7F0000FF);
    // The match ignores the fourth byte of both the pixel and the searched colour, but the new
    // value is written whole, so (9, 1) loses its 0x7F.
    img.ReplaceColour(0, 0, 10, 2, 0xFF0000FF, 0x00FF00);
    EXPECT_EQ(PixelsOf(img, 0x00FF00).size(), 13u);  // the fourth byte plays no part

    GreyImage g;
    img.SetPixel(0, 0, 0x7F000010);
    ASSERT_TRUE(img.ToGreyImage(g, false));
    // With false the colour is inverted, 255 - 16 = 239; with true the fourth byte is taken as it
    // is.
    EXPECT_EQ(g.Data()[0], 255 - 0x10);
    ASSERT_TRUE(img.ToGreyImage(g, true));
    EXPECT_EQ(g.Data()[0], 0x7F);
    EXPECT_EQ(g.Width(), 10);
}

TEST(RgbImage, PreviewsOfGreyImages) {
    GreyImage tex;
    ASSERT_TRUE(tex.Create(2, 2));
    tex.Data()[1] = 255;  // (1, 0)
    RgbImage img;
    ASSERT_TRUE(img.Create(6, 4));
    img.PreviewTexture(tex, 1, 1, 4, 2);
    EXPECT_EQ(img.GetPixel(1, 1), 0xFFFFFFu);
    EXPECT_EQ(img.GetPixel(2, 1), 0x000000u);
    // Texture column (4 - 1) % 2 = 1, which holds 255; a texture value of 255 shows as black and 0
    // as white.
    EXPECT_EQ(img.GetPixel(4, 1), 0x000000u);  // repeated from the rect's corner
    EXPECT_EQ(img.GetPixel(0, 0), 0u);
    // An empty texture greys the whole 6 x 4 image, not just the 1 x 1 rectangle passed in.
    img.PreviewTexture(GreyImage(), 0, 0, 1, 1);
    EXPECT_EQ(PixelsOf(img, 0x808080).size(), 24u);

    GreyImage shape = GreyImage::Disc(4);
    img.PreviewBytesScaled(shape);  // 4 x 4 shape over the 4 x 4 left square
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(img.GetPixel(x, y), x < 4 ? (255u - shape.Row(y)[x]) * 0x010101u : 0x808080u);
}

TEST(GreyImage, SampleWrappedRepeatsInBothDirections) {
    GreyImage g;
    ASSERT_TRUE(g.Create(10, 10));
    for (int i = 0; i < 100; ++i) g.Data()[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(g.SampleWrapped(-1, -1), 99);
    EXPECT_EQ(g.SampleWrapped(10, 0), 0);
    // -21 wraps to column 9 and 13 to row 3, hence 39. A plain C++ remainder would give -1 for the
    // column.
    EXPECT_EQ(g.SampleWrapped(-21, 13), 39);
    EXPECT_EQ(GreyImage().SampleWrapped(0, 0), 0);
}

TEST(GreyImage, HalveInPlaceAndShiftRight) {
    GreyImage g;
    ASSERT_TRUE(g.Create(5, 3));  // odd sizes: the last column and row are dropped
    for (int i = 0; i < 15; ++i) g.Data()[i] = static_cast<uint8_t>(i * 10);
    g.HalveInPlace();
    EXPECT_EQ(g.Width(), 5);
    EXPECT_EQ(g.Data()[0], (0 + 10 + 50 + 60) >> 2);
    EXPECT_EQ(g.Data()[1], (20 + 30 + 70 + 80) >> 2);
    g.ShiftRight(2);
    EXPECT_EQ(g.Data()[1], ((20 + 30 + 70 + 80) >> 2) >> 2);
    // Rows are packed at 5 bytes, so the 15 pixels alone would leave a remainder of 3; the total
    // size is padded.
    EXPECT_EQ(g.Size() % 4, 0u);
}

TEST(GreyImage, Disc) {
    const GreyImage one = GreyImage::Disc(1);
    ASSERT_EQ(one.Width(), 1);
    EXPECT_EQ(one.Data()[0], 0);  // radius 0: no sample is strictly inside

    const GreyImage d = GreyImage::Disc(400);
    ASSERT_EQ(d.Width(), 400);
    EXPECT_EQ(d.Row(200)[200], 255);
    EXPECT_EQ(d.Row(199)[199], 255);
    EXPECT_EQ(d.Row(0)[0], 0);
    // Each pixel takes 5 x 5 samples, so two rows inside give 10 of 25, or 102 after scaling to
    // 255.
    EXPECT_EQ(d.Row(0)[200], 10 * 255 / 25);  // rows -996 and -997 of the grid are inside
    // The sample grid is the same in both directions, so the disc is symmetric about its
    // diagonal; its left-right mirror is offset by one sample, so it differs by at most one
    // column of five samples.
    int worst = 0;
    for (int i = 0; i < 400; ++i)
        for (int j = 0; j < 400; ++j) {
            ASSERT_EQ(d.Row(i)[j], d.Row(j)[i]);
            worst = std::max(worst, std::abs(d.Row(i)[j] - d.Row(i)[399 - j]));
        }
    EXPECT_LE(worst, 5 * 255 / 25);
    EXPECT_TRUE(GreyImage::Disc(0).Empty());
}

TEST(BitImage, StrideAndBitOrder) {
    for (auto [w, stride] : {std::pair{1, 4}, {32, 4}, {33, 8}, {64, 8}, {65, 12}})
        EXPECT_EQ(BitImage::StrideFor(w), stride) << w;
    BitImage b;
    ASSERT_TRUE(b.Create(40, 3));
    EXPECT_EQ(b.Stride(), 8);
    b.SetBit(9, 1, true);
    EXPECT_EQ(b.Data()[8 + 1], 0x40);
    // The 8-byte stride has room for 64 bits, so x = 40 would fall in the row's padding. The loop
    // below checks all 24 bytes, padding included, to catch such a write.
    b.SetBit(40, 1, true);  // outside
    b.SetBit(9, 1, false);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(b.Data()[i], 0);
}

TEST(BitImage, BitLineAndFrame) {
    BitImage b;
    ASSERT_TRUE(b.Create(6, 6));
    b.BitLine(0, 0, 4, 2);
    Points set;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            if (b.GetBit(x, y)) set.insert({x, y});
    EXPECT_EQ(set, (Points{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
    b.Clear();
    b.BitFrame(1, 1, 3, 3);
    int count = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) count += b.GetBit(x, y);
    EXPECT_EQ(count, 8);
    EXPECT_FALSE(b.GetBit(2, 2));
}

}  // namespace
}  // namespace nibora

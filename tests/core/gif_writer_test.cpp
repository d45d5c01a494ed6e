// The animated GIF writer: the bytes around the frames, the colour ramp, and LZW data that
// a decoder reads back to the pixels we meant.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "format/gif_writer.h"
#include "gif_decode.h"

namespace nibora {
namespace {

// Tests the GIF writer at two levels: exact bytes for the header, the frame start and the end, and
// round trips in which generated pixels are encoded and read back. Noise supplies the pixels,
// seeded so that a failure repeats, with values below 2^bits so that they fit the code size or
// palette in use. Whole files are built by appending to one growing buffer, header first and end
// last, with the same GifScreen for the header and its frames.
std::vector<uint8_t> Noise(size_t n, int bits, uint64_t seed) {
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a power-of-two generator repeat after short periods, so the value
        // is taken from bit 33 up.
        b = static_cast<uint8_t>((seed >> 33) & ((1u << bits) - 1));
    }
    return v;
}

TEST(GifRamp, RunsFromBackgroundToLineColourTruncating) {
    const std::vector<uint32_t> two = GifRamp(0, 0x000000, 0xFFFFFF);
    EXPECT_EQ(two, (std::vector<uint32_t>{0xFFFFFF, 0x000000}));
    const std::vector<uint32_t> r = GifRamp(1, 0x10FF00, 0x00000A);
    // Channels: red 0 -> 16, green 0 -> 255, blue 10 -> 0 (10 - 10/3 is 7, not 6: the
    // division truncates toward zero).
    EXPECT_EQ(r, (std::vector<uint32_t>{0x00000A, 0x055507, 0x0AAA04, 0x10FF00}));
    // The first argument n gives 2^(n+1) colours: 2 for 0, 4 for 1, 256 for 7.
    EXPECT_EQ(GifRamp(7, 0, 0xFFFFFF).size(), 256u);
}

TEST(GifWriter, HeaderFramesAndLoopExtensionAreWhereTheyBelong) {
    GifScreen screen{3, 2, 0, GifRamp(0, 0x000000, 0xFFFFFF)};
    std::vector<uint8_t> out;
    AppendGifHeader(screen, out);
    // Sizes are stored low byte first; 0x80 announces a global colour table, here of two R, G, B
    // entries.
    const std::vector<uint8_t> header = {'G', 'I', 'F', '8', '9', 'a', 3, 0, 2, 0, 0x80, 0, 0,
                                         0xFF, 0xFF, 0xFF, 0, 0, 0};
    EXPECT_EQ(out, header);
    const uint8_t pixels[6] = {0, 1, 1, 0, 0, 1};
    AppendGifFrame(screen, pixels, 30, out);
    // The packed 4 is disposal method 1 (leave the frame in place). The last byte is the LZW
    // minimum code size, which GIF keeps at 2 or more even for one-bit pixels.
    const std::vector<uint8_t> frameStart = {0x21, 0xF9, 4, 4, 30, 0, 0, 0, 0x2C, 0, 0, 0, 0, 3, 0, 2, 0, 0, 2};
    // std::equal gets no end for its second range, so the length has to be settled first.
    ASSERT_GT(out.size(), header.size() + frameStart.size());
    EXPECT_TRUE(std::equal(frameStart.begin(), frameStart.end(), out.begin() + static_cast<long>(header.size())));
    const size_t frameEnd = out.size();
    AppendGifEnd(out);
    // The loop extension follows the frames; its count of 0 means repeat for ever. 0x3B is the
    // trailer.
    const std::vector<uint8_t> end = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',
                                      3, 1, 0, 0, 0, 0x3B};
    EXPECT_TRUE(std::equal(end.begin(), end.end(), out.begin() + static_cast<long>(frameEnd)));
    EXPECT_EQ(out.size(), frameEnd + end.size());
}

TEST(GifLzw, DecodesBackToThePixels) {
    const struct {
        const char* what;
        std::vector<uint8_t> pixels;
        int minCodeSize;
    } cases[] = {
        {"one pixel", {1}, 2},
        {"empty", {}, 2},
        {"long run (deep strings, no reset)", std::vector<uint8_t>(300000, 1), 2},
        {"two-colour noise (table resets)", Noise(200000, 1, 1), 2},
        {"16-colour noise", Noise(100000, 4, 2), 4},
        {"256-colour noise (the hashed table)", Noise(150000, 8, 3), 8},
        {"32-colour noise", Noise(50000, 5, 4), 5},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> data;
        EncodeGifLzw(c.pixels.data(), c.pixels.size(), c.minCodeSize, data);
        ASSERT_GE(data.size(), 3u) << c.what;
        EXPECT_EQ(data[0], c.minCodeSize) << c.what;
        EXPECT_EQ(data.back(), 0) << c.what;  // the terminator
        // Sub-blocks of 255 bytes except the last.
        size_t at = 1;
        // at stands on a length byte: a block of 255 at offset 1 puts the next length at 257. The
        // bound is checked before that byte is read.
        while (data[at] != 0) {
            const size_t len = data[at];
            at += len + 1;
            ASSERT_LT(at, data.size()) << c.what;
            if (data[at] != 0) {
                EXPECT_EQ(len, 255u) << c.what;
            }
        }
        // The first zero length must also be the last byte, so nothing trails the terminator.
        EXPECT_EQ(at, data.size() - 1) << c.what;
        std::vector<uint8_t> decoded;
        ASSERT_TRUE(DecodeGifLzw(data, c.pixels.size(), decoded)) << c.what;
        EXPECT_EQ(decoded, c.pixels) << c.what;
    }
}

TEST(GifWriter, GiflibReadsTheFramesDelaysPaletteAndSize) {
    GifScreen screen{37, 29, 2, GifRamp(2, 0x102030, 0xF0E0D0)};
    std::vector<uint8_t> out;
    AppendGifHeader(screen, out);
    // Three bits cover the 2^(2+1) = 8 palette entries; two seeds make swapped or repeated frames
    // show.
    const std::vector<uint8_t> a = Noise(37 * 29, 3, 7), b = Noise(37 * 29, 3, 8);
    AppendGifFrame(screen, a.data(), 30, out);
    AppendGifFrame(screen, b.data(), 3, out);
    AppendGifEnd(out);
    GiflibImage g;
    ASSERT_TRUE(ReadWithGiflib(out, g)) << g.error;
    EXPECT_EQ(g.width, 37);
    EXPECT_EQ(g.height, 29);
    EXPECT_EQ(g.palette, screen.palette);
    ASSERT_EQ(g.frames.size(), 2u);
    EXPECT_EQ(g.frames[0], a);
    EXPECT_EQ(g.frames[1], b);
    EXPECT_EQ(g.delays, (std::vector<int>{30, 3}));
    EXPECT_TRUE(g.loops);
}

}  // namespace
}  // namespace nibora

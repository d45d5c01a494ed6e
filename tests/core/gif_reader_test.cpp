// GIF reading: the sample pictures against giflib's first frame, the malformed ones
// failing, and hand-made code streams for interlacing, the screen outside the frame,
// transparency, local palettes and damaged data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "format/gif_reader.h"
#include "image/rgb_image.h"
#include "util/whole_file.h"

namespace nibora {
namespace {

namespace fs = std::filesystem;

// The reader's output is a whole screen while giflib keeps the frame's own rectangle, so each
// frame pixel is looked up at its screen position. Pixels of the screen outside the frame are not
// compared here.
TEST(GifReader, SamplePicturesGiveGiflibsFirstFrame) {
    const fs::path dir = fs::path(NIBORA_CORPORA_DIR) / "gif";
    ASSERT_TRUE(fs::is_directory(dir)) << "GIF samples folder " << dir << " is absent";
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(ReadWholeFile(entry.path(), bytes), FileReadResult::Ok);
        RgbImage img;
        const GifStatus st = DecodeGif(bytes.data(), bytes.size(), img, 9999);
        // Files with this prefix must be refused, and a refused file must leave no partial picture
        // behind.
        if (name.rfind("safe_tests_malformed", 0) == 0) {
            EXPECT_EQ(st, GifStatus::Failed);
            EXPECT_TRUE(img.Empty());
            continue;
        }
        ASSERT_EQ(st, GifStatus::Ok);
        int err = 0;
        GifFileType* gif = DGifOpenFileName(entry.path().c_str(), &err);
        ASSERT_NE(gif, nullptr);
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        ASSERT_GT(gif->ImageCount, 0);
        EXPECT_EQ(img.Width(), gif->SWidth);
        EXPECT_EQ(img.Height(), gif->SHeight);
        const SavedImage& frame = gif->SavedImages[0];
        const GifImageDesc& d = frame.ImageDesc;
        // A frame's own palette takes precedence over the screen's.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        ASSERT_NE(map, nullptr);
        // Counted rather than expected one by one, so a bad file gives one failure instead of one
        // per pixel.
        int mismatches = 0;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int sx = d.Left + x, sy = d.Top + y;
                const int index = frame.RasterBits[y * d.Width + x];
                // Frame pixels past the screen have no place in the image, and an index past the
                // palette has no giflib colour to compare with; the hand-made streams cover both.
                if (sx >= img.Width() || sy >= img.Height() || index >= map->ColorCount) continue;
                const GifColorType c = map->Colors[index];
                const uint32_t want = 0xFF000000u | (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
                mismatches += img.Row(sy)[sx] != want;
            }
        }
        EXPECT_EQ(mismatches, 0);
        DGifCloseFile(gif, &err);
        ++compared;
    }
    // Keeps the test from passing on a folder that has lost its samples.
    EXPECT_GE(compared, 20);
}

// Codes of the given widths, least significant bit first, as data sub-blocks.
std::vector<uint8_t> PackCodes(const std::vector<std::pair<int, int>>& codes) {
    // Only one sub-block is written, so the codes may fill at most 255 bytes. The six codes of
    // kFourPixels take 20 bits and become 3, 0x8C, 0x06, 0x05, 0: length, three bytes, terminator.
    std::vector<uint8_t> bytes;
    uint32_t acc = 0;
    int bits = 0;
    for (auto [code, width] : codes) {
        acc |= static_cast<uint32_t>(code) << bits;
        bits += width;
        // At most 7 bits stay behind after this loop, so the next code of up to 12 bits fits in
        // acc.
        while (bits >= 8) {
            bytes.push_back(static_cast<uint8_t>(acc));
            acc >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0) bytes.push_back(static_cast<uint8_t>(acc));
    std::vector<uint8_t> out = {static_cast<uint8_t>(bytes.size())};
    out.insert(out.end(), bytes.begin(), bytes.end());
    out.push_back(0);
    return out;
}

// Opaque black, red, green and blue in the 0xAARRGGBB form of the image's pixels.
constexpr uint32_t kColours[4] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

// The defaults describe a 2 x 2 frame that fills its screen; a case changes just the fields it is
// about.
struct GifSpec {
    int screenW = 2, screenH = 2, background = 0;
    bool global = true;
    std::vector<uint8_t> extensions;
    int left = 0, top = 0, w = 2, h = 2;
    bool interlaced = false;
    bool local = false;  // a local table of four colours in reverse order
    // Written to the file as it stands. It does not repack data, whose codes must already suit it.
    int minCodeSize = 2;
    std::vector<uint8_t> data;
};

std::vector<uint8_t> MakeGif(const GifSpec& s) {
    std::vector<uint8_t> f = {'G', 'I', 'F', '8', '9', 'a'};
    // GIF stores 16-bit numbers low byte first.
    auto u16 = [&](int v) {
        f.push_back(static_cast<uint8_t>(v));
        f.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto table = [&](bool reverse) {
        for (int i = 0; i < 4; ++i) {
            const uint32_t c = kColours[reverse ? 3 - i : i];
            f.insert(f.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
        }
    };
    u16(s.screenW);
    u16(s.screenH);
    // 0x80 announces a table and the low bits n give its length as 2 << n, so 0x81 means the four
    // colours written by table().
    f.push_back(s.global ? 0x81 : 0x00);
    f.push_back(static_cast<uint8_t>(s.background));
    f.push_back(0);
    if (s.global) table(false);
    // Extensions go in as raw bytes, between the global table and the image descriptor, so they
    // must bring their own introducer and terminator.
    f.insert(f.end(), s.extensions.begin(), s.extensions.end());
    f.push_back(0x2C);
    u16(s.left);
    u16(s.top);
    u16(s.w);
    u16(s.h);
    // The same table bits as in the screen's flags, plus 0x40 for interlaced rows.
    f.push_back(static_cast<uint8_t>((s.local ? 0x81 : 0) | (s.interlaced ? 0x40 : 0)));
    if (s.local) table(true);
    f.push_back(static_cast<uint8_t>(s.minCodeSize));
    f.insert(f.end(), s.data.begin(), s.data.end());
    f.push_back(0x3B);
    return f;
}

// Indices 1, 2, 3, 0 with size-2 codes: clear 4, end 5; the width grows to 4 bits once
// code 7 has been added.
const std::vector<uint8_t> kFourPixels = PackCodes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 4}, {5, 4}});

// Row by row from the top, so nothing is assumed about how rows follow each other in memory.
std::vector<uint32_t> Pixels(const RgbImage& img) {
    std::vector<uint32_t> v;
    for (int y = 0; y < img.Height(); ++y) v.insert(v.end(), img.Row(y), img.Row(y) + img.Width());
    return v;
}

TEST(GifReader, HandMadeStreams) {
    const uint32_t K = kColours[0], R = kColours[1], G = kColours[2], B = kColours[3];
    GifSpec plain;
    plain.data = kFourPixels;

    // The stored pixels 1, 2, 3, 0, 1 go to rows 0, 4, 2, 1, 3, which reads from the top as 1, 0,
    // 3, 1, 2.
    GifSpec interlaced;  // one column of five rows, stored in the order 0, 4, 2, 1, 3
    interlaced.screenW = 1, interlaced.screenH = 5, interlaced.w = 1, interlaced.h = 5, interlaced.interlaced = true;
    interlaced.data = PackCodes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 4}, {1, 4}, {5, 4}});

    // Only the frame's first pixel, index 1, lands on the screen, at its bottom right corner; the
    // other three keep the background.
    GifSpec offScreen;  // a 2 x 2 frame at (1, 1) on a 2 x 2 screen with background 2
    offScreen.background = 2, offScreen.left = 1, offScreen.top = 1;
    offScreen.data = kFourPixels;

    // The reader is expected to paint the transparent index in its palette colour, so the result
    // equals the plain case.
    GifSpec transparent = plain;  // graphic control extension: index 1 transparent
    transparent.extensions = {0x21, 0xF9, 4, 0x01, 0, 0, 1, 0};

    // In the reversed table, index i shows colour 3 - i: 1, 2, 3, 0 become green, red, black,
    // blue.
    GifSpec local = plain;
    local.local = true;

    GifSpec noTable = plain;  // indices beyond a palette take the background's colour
    noTable.global = false;

    // The next free code here is 6, so 7 lies beyond it. DecodeGifLzw rejects such a code, while
    // the reader is expected to go on.
    GifSpec unknownCode;  // 1 then code 7 before it exists: 1 again plus its first byte
    unknownCode.screenW = 3, unknownCode.screenH = 1, unknownCode.w = 3, unknownCode.h = 1;
    unknownCode.data = PackCodes({{4, 3}, {1, 3}, {7, 3}, {5, 4}});

    // The 3 x 1 size is inherited from the case above. Code 7 counts as pixel 0, and 2 and 3 then
    // decode normally.
    GifSpec firstOutOfRange = unknownCode;  // the first code after a clear, too large: 0
    firstOutOfRange.data = PackCodes({{4, 3}, {7, 3}, {2, 3}, {3, 3}, {5, 4}});

    const struct {
        const char* what;
        GifSpec spec;
        std::vector<uint32_t> pixels;
    } cases[] = {
        {"plain", plain, {R, G, B, K}},
        {"interlaced", interlaced, {R, K, B, R, G}},
        {"frame past the screen", offScreen, {G, G, G, R}},
        {"transparent colour shown", transparent, {R, G, B, K}},
        {"local palette", local, {G, R, K, B}},
        {"no palette", noTable, {K, K, K, K}},
        {"code not yet in the table", unknownCode, {R, R, R}},
        {"first code out of range", firstOutOfRange, {K, G, B}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = MakeGif(c.spec);
        RgbImage img;
        ASSERT_EQ(DecodeGif(file.data(), file.size(), img), GifStatus::Ok);
        EXPECT_EQ(Pixels(img), c.pixels);
    }
}

// Starts from a file that decodes and damages one thing at a time, so a failure points at that one
// thing.
TEST(GifReader, DamagedStreamsFail) {
    GifSpec base;
    base.data = kFourPixels;
    // Each call works on its own copy of base, so changes do not add up between cases.
    auto with = [&](auto change) {
        GifSpec s = base;
        change(s);
        return MakeGif(s);
    };
    std::vector<uint8_t> cutPalette = MakeGif(base);
    // Header and screen descriptor take 13 bytes and the palette 12 more, so 20 bytes end inside
    // the palette.
    cutPalette.resize(20);
    std::vector<uint8_t> badVersion = MakeGif(base);
    badVersion[4] = '8';
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        GifStatus expected;
    } cases[] = {
        {"code size 1", with([](GifSpec& s) { s.minCodeSize = 1; }), GifStatus::Failed},
        {"code size 10", with([](GifSpec& s) { s.minCodeSize = 10; }), GifStatus::Failed},
        {"data ends before the last row", with([](GifSpec& s) { s.data = PackCodes({{4, 3}, {1, 3}}); }),
         GifStatus::Failed},
        {"no data blocks", with([](GifSpec& s) { s.data = {0}; }), GifStatus::Failed},
        {"empty frame", with([](GifSpec& s) { s.h = 0; }), GifStatus::Failed},
        {"palette past the end", cutPalette, GifStatus::Failed},
        {"unknown version", badVersion, GifStatus::Failed},
        {"65535 x 65535 screen",
         with([](GifSpec& s) { s.screenW = 65535, s.screenH = 65535; }), GifStatus::TooLarge},
        {"trailer before an image", {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}, GifStatus::Failed},
        {"extension cut short", {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0, 0, 0, 0x21, 0xF9, 4, 1}, GifStatus::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RgbImage img;
        // The limit of 9999 is what the 65535 x 65535 screen exceeds, and it has a status of its
        // own, apart from damaged data. The image must be empty for both kinds of failure.
        EXPECT_EQ(DecodeGif(c.file.data(), c.file.size(), img, 9999), c.expected);
        EXPECT_TRUE(img.Empty());
    }
}

}  // namespace
}  // namespace nibora

// The animated GIF export of a document: frames, delays, colours and size as asked, and
// the checks that refuse bad options before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "anim/frame_sequence.h"
#include "anim_stack.h"
#include "app/anim_gif_export.h"
#include "format/gif_reader.h"
#include "format/gif_writer.h"
#include "format/resample.h"
#include "gif_decode.h"
#include "image/grey_image.h"
#include "scratch_dir.h"
#include "util/progress.h"

namespace nibora {
namespace {

// A file that cannot be opened gives an empty vector, not an error, so a missing file shows up as
// a failed comparison or decode.
std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class AnimGifExportTest : public ScratchDirTest {
protected:
    // Six layers: common, normal, sub, normal (3 ticks), hidden, normal; lines off the
    // tile grid and a layer moved to negative coordinates.
    void SetUp() override {
        ScratchDirTest::SetUp();
        // The letters run bottom to top, so layers[i] is the layer of letter i. They make three
        // frames: the first N, S with the N above it, and the last N; C and H make no frame of
        // their own.
        layers = BuildStack(doc, "CNSNHN", 70, 50);
        layers[0]->image.MoveOrigin(-40, -3, true);
        for (int x = 0; x < 70; ++x) layers[0]->image.SetPixelRaw(x, 45, 255);
        for (int i = 0; i < 40; ++i) {
            layers[1]->image.SetPixelRaw(5 + i, 5 + i / 2, 127);
            layers[2]->image.SetPixelRaw(30, i, 128);
            layers[3]->image.SetPixelRaw(60 - i, i, 200);
            layers[4]->image.SetPixelRaw(i, 10, 255);
            layers[5]->image.SetPixelRaw(i + 20, 30, 90);
        }
        layers[3]->frameTicks = 3;
    }

    // The frame planes of the assembly, resampled to the output size when it differs and
    // shifted to indices, as the export does.
    std::vector<std::vector<uint8_t>> ExpectedIndices(int colourBits, int w = 70, int h = 50) {
        GreyImage common, plane, out;
        EXPECT_TRUE(out.Create(w, h));
        EXPECT_TRUE(common.Create(doc.width, doc.height));
        EXPECT_TRUE(plane.Create(doc.width, doc.height));
        std::vector<std::vector<uint8_t>> frames;
        NullProgress progress;
        AssembleFrames(doc.layers, common, plane, progress, [&](const GreyImage& full, const AnimFrame&) {
            const GreyImage* p = &full;
            if (w != doc.width || h != doc.height) {
                EXPECT_TRUE(Resample(out, full, LanczosKernel::Lanczos2));
                p = &out;
            }
            // Takes w * h bytes in one run, which works only while GreyImage stores its rows
            // without padding; pixel (x, y) is then at y * w + x.
            std::vector<uint8_t> v(p->Data(), p->Data() + static_cast<size_t>(w) * h);
            // Keeps the top colourBits + 1 bits: with 2 the shift is 5, so coverage 200 becomes
            // index 6 of 0..7; with 7 the shift is 0 and nothing changes.
            for (uint8_t& b : v) b = static_cast<uint8_t>(b >> (7 - colourBits));
            frames.push_back(std::move(v));
            return true;
        });
        return frames;
    }

    Document doc;
    // Pointers to layers held by doc; another BuildStack on doc clears its list, after which these
    // must not be used.
    std::vector<Layer*> layers;
};

TEST_F(AnimGifExportTest, FrameDelaysFollowFrameCountsAndTheFrameRate) {
    // Delays are in hundredths of a second: 3 ticks at 10 per second last 0.3 s, so 30; one tick
    // at 30 per second is 3.33 and gives 3.
    EXPECT_EQ(GifFrameDelay(3, 10), 30);
    EXPECT_EQ(GifFrameDelay(1, 30), 3);
    EXPECT_EQ(GifFrameDelay(1000, 1), 100000);  // beyond a GIF delay: refused by the check
}

TEST_F(AnimGifExportTest, OptionsComeFromTheSettingsAndTheSizeFieldsAreLinked) {
    ExOutSettings s;  // fps 10, 256 colours, black on white
    AnimGifOptions o = AnimGifOptions::FromSettings(s, 70, 50);
    EXPECT_EQ(o.fps, 10);
    EXPECT_EQ(o.colourBits, 7);
    EXPECT_EQ(o.line, 0u);
    EXPECT_EQ(o.background, 0xFFFFFFu);
    EXPECT_EQ(o.width, 70);
    o.fps = 24;
    o.colourBits = 2;
    o.line = 0x123456;
    o.Store(s);
    EXPECT_EQ(AnimGifOptions::FromSettings(s, 1, 1).fps, 24);
    EXPECT_EQ(AnimGifOptions::FromSettings(s, 1, 1).colourBits, 2);
    EXPECT_EQ(s.animGif2, 0x123456u);
}

// Reads the file with a second decoder, so a mistake shared by the writer and our own reader
// cannot hide.
TEST_F(AnimGifExportTest, GiflibReadsBackTheFramesWeMeant) {
    for (const int k : {0, 2, 7}) {
        AnimGifOptions o;
        o.fps = 10;
        o.colourBits = k;
        o.line = 0x200000;
        o.background = 0xFFFFF0;
        o.width = 70;
        o.height = 50;
        const auto path = dir_ / "anim.gif";
        RecordingProgress progress;
        ASSERT_EQ(WriteAnimatedGif(doc, path, o, progress), AnimGifResult::Ok);
        // One step for each of the six layers, not for each of the three frames.
        EXPECT_EQ(progress.steps, 6);
        GiflibImage g;
        ASSERT_TRUE(ReadWithGiflib(ReadAll(path), g)) << g.error;
        EXPECT_EQ(g.width, 70);
        EXPECT_EQ(g.height, 50);
        EXPECT_EQ(g.palette, GifRamp(k, o.line, o.background));
        // The ticks are 1, 3 and 1 at 10 per second; the 3 is the tick count SetUp gives
        // layers[3], the N that closes the second frame.
        EXPECT_EQ(g.delays, (std::vector<int>{10, 30, 10}));
        EXPECT_TRUE(g.loops);
        const auto expected = ExpectedIndices(k);
        ASSERT_EQ(g.frames.size(), 3u);
        EXPECT_EQ(g.frames, expected) << "k " << k;
        // Our own reader shows the first frame in the ramp's colours.
        const std::vector<uint8_t> bytes = ReadAll(path);
        RgbImage first;
        ASSERT_EQ(DecodeGif(bytes.data(), bytes.size(), first), GifStatus::Ok);
        ASSERT_EQ(first.Width(), 70);
        // The step of 7 divides the width of 70, so the sample is columns 0, 7 and so on to 63 of
        // every row.
        for (int i = 0; i < 70 * 50; i += 7) {
            EXPECT_EQ(first.GetPixel(i % 70, i / 70) & 0xFFFFFF, g.palette[expected[0][static_cast<size_t>(i)]]) << i;
        }
        if (k == 0) {
            // Two colours: coverage 127 is background, 128 line.
            EXPECT_EQ(g.frames[0][static_cast<size_t>(5 * 70 + 5)], 0);
            // Pixel (30, 0) is drawn in the sub layer, layers[2], and must show in the second
            // frame, because a sub layer joins the normal layer above it.
            EXPECT_EQ(g.frames[1][static_cast<size_t>(0 * 70 + 30)], 1);
        }
    }
}

TEST_F(AnimGifExportTest, AReducedSizeIsTheLanczos2ResampleOfEachFrame) {
    AnimGifOptions o;
    // With 7 the indices are the resampled bytes themselves, so a difference of a single level
    // fails the comparison below.
    o.colourBits = 7;
    o.width = 35;
    o.height = 25;
    const auto path = dir_ / "small.gif";
    NullProgress progress;
    ASSERT_EQ(WriteAnimatedGif(doc, path, o, progress), AnimGifResult::Ok);
    GiflibImage g;
    ASSERT_TRUE(ReadWithGiflib(ReadAll(path), g)) << g.error;
    EXPECT_EQ(g.width, 35);
    EXPECT_EQ(g.height, 25);
    EXPECT_EQ(g.frames, ExpectedIndices(7, 35, 25));
}

TEST_F(AnimGifExportTest, AStackWithoutFramesWritesOnlyTheFrame) {
    // No normal layer here, so the sub layer has nothing above it to complete a frame. This
    // replaces the stack from SetUp; layers must not be used from here on.
    BuildStack(doc, "CSH", 4, 3);
    AnimGifOptions o;
    o.colourBits = 0;
    o.width = 4;
    o.height = 3;
    NullProgress progress;
    ASSERT_EQ(WriteAnimatedGif(doc, dir_ / "empty.gif", o, progress), AnimGifResult::Ok);
    const std::vector<uint8_t> expect = {'G', 'I', 'F', '8', '9', 'a', 4, 0, 3, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF,
                                         0, 0, 0, 0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2',
                                         '.', '0', 3, 1, 0, 0, 0, 0x3B};
    EXPECT_EQ(ReadAll(dir_ / "empty.gif"), expect);
}

TEST_F(AnimGifExportTest, BadOptionsAreRefusedBeforeAnythingIsWritten) {
    const auto path = dir_ / "out.gif";
    {
        std::ofstream old(path, std::ios::binary);
        old << "old";
    }
    AnimGifOptions good;
    good.width = 70;
    good.height = 50;
    // A GIF delay has 16 bits, so at most 65535: 1000 ticks at 1 fps make 100000 and are refused,
    // 655 make 65500 and fit, 656 would not. The ticks go to the top layer, which is a frame of
    // its own.
    const struct {
        const char* what;
        int width, height, fps, colourBits, ticks;
        AnimGifResult result;
    } cases[] = {
        {"width 0", 0, 50, 10, 7, 1, AnimGifResult::BadSize},
        {"taller than the canvas", 70, 51, 10, 7, 1, AnimGifResult::BadSize},
        {"fps 31", 70, 50, 31, 7, 1, AnimGifResult::BadOptions},
        {"1000 ticks at 1 fps", 70, 50, 1, 7, 1000, AnimGifResult::DelayTooLong},
        {"655 ticks at 1 fps fit", 70, 50, 1, 7, 655, AnimGifResult::Ok},
    };
    for (const auto& c : cases) {
        AnimGifOptions o = good;
        o.width = c.width;
        o.height = c.height;
        o.fps = c.fps;
        o.colourBits = c.colourBits;
        layers[5]->frameTicks = static_cast<uint16_t>(c.ticks);
        EXPECT_EQ(CheckAnimGif(doc, o), c.result) << c.what;
        // The accepted row stops after the check, since writing it would replace the old bytes
        // that the refusals are compared with.
        if (c.result == AnimGifResult::Ok) continue;
        RecordingProgress progress;
        EXPECT_EQ(WriteAnimatedGif(doc, path, o, progress), c.result) << c.what;
        EXPECT_EQ(progress.steps, 0) << c.what;
        EXPECT_EQ(ReadAll(path), (std::vector<uint8_t>{'o', 'l', 'd'})) << c.what;
        EXPECT_FALSE(AnimGifResultText(c.result).empty());
    }
    layers[5]->frameTicks = 1;

    // A folder that cannot be written (here a path through a plain file): refused before
    // any work.
    {
        // Opening the stream is enough to create the file. A path below a plain file fails even
        // for root, which a folder without write permission would not.
        std::ofstream plain(dir_ / "plain");
    }
    RecordingProgress progress;
    EXPECT_EQ(WriteAnimatedGif(doc, dir_ / "plain" / "a.gif", good, progress), AnimGifResult::CannotCreate);
    EXPECT_EQ(progress.steps, 0);
}

}  // namespace
}  // namespace nibora

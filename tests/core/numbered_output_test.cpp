// Numbered output: file names, which files are written and what they hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <set>
#include <string>

#include "anim_stack.h"
#include "app/numbered_output.h"
#include "format/bmp_codec.h"
#include "format/png_codec.h"
#include "scratch_dir.h"
#include "util/progress.h"

namespace nibora {
namespace {

// Names only, one level deep. A set is used because directory_iterator gives no fixed order, and
// comparing whole sets also catches a file that should not have been written.
std::set<std::string> FilesIn(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// The number is zero-padded to at least the given digits, so 7 with 3 digits becomes 007 and 12
// with 0 digits stays 12. The tick count appears in brackets only when appendFrameCount is set.
TEST(NumberedOutput, FileNames) {
    const struct {
        int digits;
        bool frameCount;
        NumberedFormat format;
        int number, ticks;
        const char* name;
    } cases[] = {
        {3, false, NumberedFormat::Png8, 7, 1, "seq007.png"},
        {3, false, NumberedFormat::Png32, 8, 1, "seq008.png"},
        {0, false, NumberedFormat::Bmp24, 12, 1, "seq12.bmp"},
        {1, false, NumberedFormat::Png8, 123, 1, "seq123.png"},  // padding never cuts
        {4, true, NumberedFormat::Png8, 9999, 2, "seq9999(2).png"},
    };
    for (const auto& c : cases) {
        NumberedOutputOptions o;
        o.prefix = "seq";
        o.digits = c.digits;
        o.appendFrameCount = c.frameCount;
        o.format = c.format;
        EXPECT_EQ(NumberedFileName(o, c.number, c.ticks), c.name);
    }
}

// Length is counted in bytes: 70 ASCII letters come back as 64, while a forbidden character
// empties the whole prefix instead of being dropped from it.
TEST(NumberedOutput, PrefixesAreCutWholeAndForbiddenCharactersClearThem) {
    EXPECT_EQ(CleanPrefix("frame_"), "frame_");
    EXPECT_EQ(CleanPrefix("a/b"), "");
    EXPECT_EQ(CleanPrefix("why?"), "");
    EXPECT_EQ(CleanPrefix(std::string(70, 'x')), std::string(64, 'x'));
    // 21 three-byte characters fill 63 bytes; the 22nd would cross 64: cut before it.
    std::string kana;
    for (int i = 0; i < 25; ++i) kana += "\xE3\x81\x82";
    EXPECT_EQ(CleanPrefix(kana), kana.substr(0, 63));
}

// The upper 16 bits of succ1 hold the first number (7 here) and the lowest bits the digit count
// (3). Store into fresh settings must rebuild the same word bit for bit.
TEST(NumberedOutput, SettingsRoundTrip) {
    ExOutSettings s;
    s.succ1 = 0x00070000u | 3u | (1u << 4) | (1u << 9) | (1u << 10);
    const NumberedOutputOptions o = NumberedOutputOptions::FromSettings(s);
    EXPECT_EQ(o.firstNumber, 7);
    EXPECT_EQ(o.digits, 3);
    EXPECT_EQ(o.format, NumberedFormat::Png8);
    EXPECT_TRUE(o.animationFrames && o.appendFrameCount && !o.overwrite);
    ExOutSettings t;
    o.Store(t);
    EXPECT_EQ(t.succ1, s.succ1);
}

// Gives each test a five-layer document, bottom first: common, normal, sub, normal, hidden. Three
// layers carry one pixel each, side by side in row 1, so the pixels of a written file tell which
// layers went into it. As animation the stack makes two frames.
class NumberedOutputFiles : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        layers = BuildStack(doc, "CNSNH", 70, 40);
        // The common layer's origin is shifted before its pixel is set; the frame tests still
        // expect that pixel at (1, 1) of the output.
        layers[0]->image.MoveOrigin(-10, -7, true);
        layers[0]->image.SetPixelRaw(1, 1, 255);
        layers[1]->colour = 0x336699;
        layers[1]->opacity = 10;  // plays no part
        // A partial coverage shows how it is converted: 128 becomes alpha 0x80 in a 32-bit PNG and
        // grey 255 - 128 = 127 in the other formats.
        layers[1]->image.SetPixelRaw(2, 1, 128);
        layers[3]->image.SetPixelRaw(3, 1, 255);
        layers[3]->frameTicks = 2;
        options.folder = dir_;
        options.prefix = "p";
        options.digits = 3;
        options.firstNumber = 7;
        options.format = NumberedFormat::Png32;
    }

    RgbImage Load(const std::string& name) {
        RgbImage img;
        bool alpha = false;
        int dpi = 0;
        // A failed load is reported with the file name but doesn't stop the test, as ASSERT_TRUE
        // can't be used in a function that returns a value.
        EXPECT_TRUE(loadPng(dir_ / name, img, alpha, dpi)) << name;
        return img;
    }

    Document doc;
    // Points at the layers inside doc, index 0 being the bottom one.
    std::vector<Layer*> layers;
    NumberedOutputOptions options;
};

// Without animationFrames each layer gets its own file, hidden and sub layers included, numbered 7
// to 11 from the bottom. Only layers[3] lasts 2 ticks, hence p010(2).
TEST_F(NumberedOutputFiles, OneFilePerLayerWithTheLayersColourAsAlpha) {
    options.appendFrameCount = true;
    RecordingProgress progress;
    int written = 0;
    ASSERT_EQ(WriteNumberedOutput(doc, options, progress, &written), NumberedResult::Ok);
    EXPECT_EQ(written, 5);
    EXPECT_EQ(progress.steps, 5);
    EXPECT_EQ(FilesIn(dir_), (std::set<std::string>{"p007(1).png", "p008(1).png", "p009(1).png", "p010(2).png",
                                                    "p011(1).png"}));
    const RgbImage img = Load("p008(1).png");
    EXPECT_EQ(img.GetPixel(2, 1), 0x80336699u);
    // The common layer's pixel must not show up in the file of the layer above it.
    EXPECT_EQ(img.GetPixel(1, 1) >> 24, 0u);
}

TEST_F(NumberedOutputFiles, AnimationFramesAsGreyAndExistingFilesKeptButCounted) {
    options.animationFrames = true;
    options.format = NumberedFormat::Png8;
    {
        // The inner block closes the stream, so the four bytes are on disk before the writer looks
        // at the folder.
        std::ofstream keep(dir_ / "p007.png");
        keep << "mine";
    }
    NullProgress progress;
    int written = 0;
    ASSERT_EQ(WriteNumberedOutput(doc, options, progress, &written), NumberedResult::Ok);
    // The kept p007.png isn't counted as written but still uses up number 7, so the second frame
    // stays p008.png.
    EXPECT_EQ(written, 1);
    EXPECT_EQ(FilesIn(dir_), (std::set<std::string>{"p007.png", "p008.png"}));
    EXPECT_EQ(std::filesystem::file_size(dir_ / "p007.png"), 4u);
    const RgbImage second = Load("p008.png");
    EXPECT_EQ(second.GetPixel(1, 1) & 0xFFFFFF, 0x000000u);  // the common layer
    EXPECT_EQ(second.GetPixel(2, 1) & 0xFFFFFF, 0xFFFFFFu);  // the first frame's layer is gone
    EXPECT_EQ(second.GetPixel(3, 1) & 0xFFFFFF, 0x000000u);

    options.overwrite = true;
    ASSERT_EQ(WriteNumberedOutput(doc, options, progress, &written), NumberedResult::Ok);
    // The count starts afresh with each call: 2, not 1 + 2.
    EXPECT_EQ(written, 2);
    EXPECT_EQ(Load("p007.png").GetPixel(2, 1) & 0xFF, 255u - 128u);
}

TEST_F(NumberedOutputFiles, BmpFramesAreGreyOnWhite) {
    options.animationFrames = true;
    options.format = NumberedFormat::Bmp24;
    options.digits = 0;
    NullProgress progress;
    ASSERT_EQ(WriteNumberedOutput(doc, options, progress), NumberedResult::Ok);
    EXPECT_EQ(FilesIn(dir_), (std::set<std::string>{"p7.bmp", "p8.bmp"}));
    std::ifstream in(dir_ / "p7.bmp", std::ios::binary);
    // The empty braces make the end-of-stream iterator, so the whole file is read.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    RgbImage img;
    int dpi = 0;
    ASSERT_EQ(DecodeBmp(bytes.data(), bytes.size(), img, dpi), BmpStatus::Ok);
    EXPECT_EQ(img.Width(), 70);
    EXPECT_EQ(img.GetPixel(2, 1) & 0xFFFFFF, 0x7F7F7Fu);  // coverage 128 of the frame's layer
    EXPECT_EQ(img.GetPixel(1, 1) & 0xFFFFFF, 0x000000u);  // the common layer
    EXPECT_EQ(img.GetPixel(3, 1) & 0xFFFFFF, 0xFFFFFFu);  // the next frame's layer
}

// A missing path and a path naming a plain file both give NoFolder; a folder that exists but can't
// be written to has its own result.
TEST_F(NumberedOutputFiles, AMissingOrLockedFolderIsRefusedFirst) {
    options.folder = dir_ / "nowhere";
    NullProgress progress;
    EXPECT_EQ(WriteNumberedOutput(doc, options, progress), NumberedResult::NoFolder);
    {
        std::ofstream plain(dir_ / "plain");
    }
    options.folder = dir_ / "plain";
    EXPECT_EQ(WriteNumberedOutput(doc, options, progress), NumberedResult::NoFolder);
    options.folder = dir_ / "locked";
    std::filesystem::create_directory(options.folder);
    std::filesystem::permissions(options.folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // A user such as root may write whatever the mode bits say, so the refusal can't be provoked
    // and the rest is skipped.
    if (::access(options.folder.c_str(), W_OK) == 0) GTEST_SKIP() << "running with permission to write anywhere";
    EXPECT_EQ(CheckNumberedOutput(options), NumberedResult::FolderNotWritable);
    EXPECT_FALSE(NumberedResultText(NumberedResult::FolderNotWritable).empty());
}

}  // namespace
}  // namespace nibora

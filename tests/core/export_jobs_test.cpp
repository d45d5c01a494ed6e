// Save reduced: the writer chosen by the extension, the size and resampling of the merged
// picture, and the document left alone.
#include <gtest/gtest.h>

#include "app/export_jobs.h"
#include "doc/document_ops.h"
#include "format/image_reader.h"
#include "image/layer.h"
#include "scratch_dir.h"
#include "session/canvas_state.h"
#include "util/whole_file.h"

namespace nibora {
namespace {

// Saves a drawing at a reduced size and reads each file back, then checks how kernel and format
// share one settings byte. The first test goes through real files in the scratch directory, so
// writer, size and DPI are judged by what a reader gets. The second needs no files and stays
// outside the fixture.
class SaveReduced : public ScratchDirTest {};

TEST_F(SaveReduced, WritesTheMergedPictureAtTheChosenSizeByExtension) {
    CanvasState s;
    ASSERT_TRUE(NewCanvas(s, 120, 80, 300, true));
    Layer& layer = *s.doc.currentLayer;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 60; ++x) layer.image.SetPixelRaw(x, y, 255);  // left half inked
    const struct {
        const char* name;
        // The first two bytes identify the writer: r.PNG shows that letter case is ignored, and
        // r.gif expects the JPEG mark, the fallback for that extension.
        const uint8_t magic[2];
    } cases[] = {{"r.bmp", {'B', 'M'}}, {"r.PNG", {0x89, 'P'}}, {"r.jpg", {0xFF, 0xD8}}, {"r.gif", {0xFF, 0xD8}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NullProgress progress;
        const auto path = dir_ / c.name;
        ASSERT_TRUE(SaveReducedPicture(s.doc, path, 30, 20, LanczosKernel::Lanczos3, {6, 90}, progress));
        std::vector<uint8_t> bytes;
        ASSERT_EQ(ReadWholeFile(path, bytes), FileReadResult::Ok);
        EXPECT_EQ(bytes[0], c.magic[0]);
        EXPECT_EQ(bytes[1], c.magic[1]);
        LoadedImage back;
        ASSERT_EQ(LoadImageBytes(bytes.data(), bytes.size(), back), ReadResult::Ok);
        EXPECT_EQ(back.image.Width(), 30);
        EXPECT_EQ(back.image.Height(), 20);
        EXPECT_EQ(back.dpi, 300);
        // The picture shrinks four times each way, so the ink edge at x 60 lands at 15, well clear
        // of the samples at 5 and 25. The margin of 40 leaves room for JPEG loss.
        EXPECT_LT(back.image.GetPixel(5, 10) & 0xFF, 40u);    // ink
        EXPECT_GT(back.image.GetPixel(25, 10) & 0xFF, 215u);  // paper
    }
    EXPECT_EQ(s.doc.width, 120);
    NullProgress progress;
    EXPECT_FALSE(SaveReducedPicture(s.doc, dir_ / "missing" / "r.png", 30, 20, LanczosKernel::Lanczos2, {}, progress));
}

TEST(ReducedSaveRequest, KernelAndFormatLiveInTheResizeSetting) {
    const struct {
        // The low four bits pick the kernel and the high four the format: 0x20 is kernel 0 with
        // format 2, JPEG.
        uint8_t resize;
        LanczosKernel kernel;
        PictureFormat format;
        uint8_t stored;  // what Store writes back
    } cases[] = {
        {0x00, LanczosKernel::Lanczos2, PictureFormat::Bmp, 0x00},
        {0x11, LanczosKernel::Lanczos3, PictureFormat::Png, 0x11},
        {0x20, LanczosKernel::Lanczos2, PictureFormat::Jpeg, 0x20},
        {0x37, LanczosKernel::Lanczos2, PictureFormat::Bmp, 0x00},  // out of range: the first entries
    };
    for (const auto& c : cases) {
        // Without the cast the byte would be printed as a character.
        SCOPED_TRACE(static_cast<int>(c.resize));
        ExOutSettings settings;
        settings.resize = c.resize;
        const ReducedSaveRequest r = ReducedSaveRequest::FromSettings(settings, 640, 480);
        EXPECT_EQ(r.width, 640);
        EXPECT_EQ(r.height, 480);
        EXPECT_EQ(r.kernel, c.kernel);
        EXPECT_EQ(r.format, c.format);
        r.Store(settings);
        EXPECT_EQ(settings.resize, c.stored);
    }
}

}  // namespace
}  // namespace nibora

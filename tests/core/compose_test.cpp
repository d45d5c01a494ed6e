// Composition of the layer stack: display, export and alpha blends over whole documents.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "doc/document.h"
#include "image/rgb_image.h"
#include "doc/compose.h"
#include "util/progress.h"

namespace nibora {
namespace {

// A small document of paper colour white with layers added bottom first.
class ComposeTest : public ::testing::Test {
protected:
    static constexpr int kW = 70, kH = 66;  // a little more than one tile each way

    void SetUp() override {
        doc.width = kW;
        doc.height = kH;
        ASSERT_TRUE(canvas.Create(kW, kH));
    }

    Layer* AddLayer(uint32_t colour, int opacity, uint8_t value, Rect area = {0, 0, kW, kH}) {
        Layer* l = doc.layers.CreateLayer(kW, kH);
        EXPECT_NE(l, nullptr);
        l->colour = colour;
        l->opacity = static_cast<uint8_t>(opacity);
        for (int y = area.y; y < area.y + area.h; ++y)
            for (int x = area.x; x < area.x + area.w; ++x) l->image.SetPixelRaw(x, y, value);
        return l;
    }

    static std::vector<uint32_t> PixelsOf(const RgbImage& img) {
        std::vector<uint32_t> v;
        for (int y = 0; y < img.Height(); ++y) v.insert(v.end(), img.Row(y), img.Row(y) + img.Width());
        return v;
    }

    uint32_t Shown(int x, int y) {
        RecomposeRect(doc, canvas, Rect{0, 0, kW, kH}, movingOn ? &moving : nullptr);
        return canvas.GetPixel(x, y) & 0xFFFFFF;
    }

    Document doc;
    RgbImage canvas;
    TileImage moving;  // pixels of a selection being moved
    bool movingOn = false;
};

TEST_F(ComposeTest, LayersStackBottomToTopAndHiddenOnesAreSkipped) {
    AddLayer(0x0000FF, 128, 255);                         // bottom: blue everywhere
    Layer* top = AddLayer(0xFF0000, 128, 255, {0, 0, 10, 10});  // red square on top
    EXPECT_EQ(Shown(5, 5), 0xFE0000u);  // 0 + 254 red, blue 255 - 254
    EXPECT_EQ(Shown(20, 20), 0x0000FFu);
    top->flags &= static_cast<uint8_t>(~kLayerVisible);
    EXPECT_EQ(Shown(5, 5), 0x0000FFu);
    doc.layers.Bottom()->flags &= static_cast<uint8_t>(~kLayerVisible);
    EXPECT_EQ(Shown(5, 5), 0xFFFFFFu);
}

// A layer that the move tool left at an origin that is not a multiple of 64 (its tiles
// straddle the composition's bands) composes as an unmoved layer with the same picture.
TEST_F(ComposeTest, MovedLayerComposesLikeAnUnmovedOne) {
    std::vector<uint32_t> want[3];
    for (auto [ox, oy] : {std::pair{0, 0}, std::pair{-37, 21}, std::pair{5, -3}}) {
        doc.layers.ClearList();
        doc.paperColour = 0xF0E0D0;
        Layer* l = AddLayer(0x3060C0, 100, 0);
        l->image.MoveOrigin(ox, oy, false);
        l->image.GrowToCanvas(kW, kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if ((x * 7 + y * 3) % 5) l->image.SetPixelRaw(x, y, (x * 13 + y * 29) & 255);
        RgbImage exported, alpha;
        ASSERT_TRUE(ComposeForExport(doc, exported, true));
        ASSERT_TRUE(alpha.Create(kW, kH));
        NullProgress progress;
        ASSERT_TRUE(ComposeWithAlpha(doc, alpha, progress));
        RecomposeRect(doc, canvas, Rect{0, 0, kW, kH}, movingOn ? &moving : nullptr);
        const std::vector<uint32_t> got[3] = {PixelsOf(canvas), PixelsOf(exported), PixelsOf(alpha)};
        for (int k = 0; k < 3; ++k) {
            if (ox == 0 && oy == 0) want[k] = got[k];
            else EXPECT_EQ(got[k], want[k]) << "composition " << k << " at origin " << ox << "," << oy;
        }
    }
}

TEST_F(ComposeTest, RecomposeTouchesOnlyTheRect) {
    AddLayer(0x000000, 128, 255);
    canvas.Fill(0x123456);
    RecomposeRect(doc, canvas, Rect{60, 60, 100, 100});  // clipped to the canvas
    EXPECT_EQ(canvas.GetPixel(59, 59), 0x123456u);
    EXPECT_EQ(canvas.GetPixel(60, 60) & 0xFFFFFF, 0u);
    EXPECT_EQ(canvas.GetPixel(kW - 1, kH - 1) & 0xFFFFFF, 0u);
}

// The moved selection image follows the current layer, in its colour, only while that
// layer shows; a layer above it still covers it.
TEST_F(ComposeTest, MovedSelectionFollowsTheCurrentLayer) {
    Layer* current = AddLayer(0x00FF00, 128, 0);
    AddLayer(0x0000FF, 128, 255, {0, 0, 5, 5});
    doc.currentLayer = current;
    ASSERT_TRUE(moving.Init(kW, kH));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) moving.SetPixelRaw(x, y, 255);
    EXPECT_EQ(Shown(10, 10), 0xFFFFFFu);  // not moving: not shown
    movingOn = true;
    EXPECT_EQ(Shown(10, 10), 0x00FF00u);
    EXPECT_EQ(Shown(2, 2), 0x0000FEu);  // under the upper layer
    current->flags &= static_cast<uint8_t>(~kLayerVisible);
    EXPECT_EQ(Shown(10, 10), 0xFFFFFFu);
}

TEST_F(ComposeTest, ExportGivesExactColourOverPaperWithOpaqueFourthByte) {
    doc.paperColour = 0xF0E0D0;
    AddLayer(0xC81E1E, 128, 255, {0, 0, 10, 10});
    AddLayer(0x000000, 64, 255, {40, 40, 10, 10});
    Layer* hidden = AddLayer(0x00FF00, 128, 255);
    hidden->flags = 0;
    RgbImage out;
    ASSERT_TRUE(ComposeForExport(doc, out, true));
    ASSERT_EQ(out.Width(), kW);
    EXPECT_EQ(out.GetPixel(3, 3), 0xFFC81E1Eu);
    EXPECT_EQ(out.GetPixel(30, 30), 0xFFF0E0D0u);
    // t = (255 * 64) >> 7 = 127: d + trunc(-d * 127 / 255).
    const auto half = [](uint32_t d) { return d - d * 127 / 255; };
    EXPECT_EQ(out.GetPixel(45, 45), 0xFF000000u | half(0xF0) << 16 | half(0xE0) << 8 | half(0xD0));

    RgbImage wrongSize;
    ASSERT_TRUE(wrongSize.Create(kW, kH + 1));
    EXPECT_FALSE(ComposeForExport(doc, wrongSize, false));
}

TEST_F(ComposeTest, AlphaCompositionStepsOncePerLayer) {
    AddLayer(0xFF0000, 128, 255, {0, 0, 10, 10});
    AddLayer(0xFF0000, 128, 128, {20, 20, 10, 10});
    AddLayer(0x00FF00, 128, 255)->flags = 0;  // hidden, but still a step
    RgbImage out;
    ASSERT_TRUE(out.Create(kW, kH));
    out.Fill(0xFFFFFFFF);
    RecordingProgress progress;
    ASSERT_TRUE(ComposeWithAlpha(doc, out, progress));
    EXPECT_EQ(progress.steps, 3);
    EXPECT_EQ(out.GetPixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(out.GetPixel(25, 25), 0x80FF0000u);
    EXPECT_EQ(out.GetPixel(50, 50), 0u);  // transparent black
}

}  // namespace
}  // namespace nibora

// Composition of the layer stack: display, export and alpha blends over whole documents.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/canvas_state.h"
#include "image/compose.h"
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
        ASSERT_TRUE(doc.canvasImage.Create(kW, kH));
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

    uint32_t Shown(int x, int y) {
        RecomposeRect(doc, Rect{0, 0, kW, kH});
        return doc.canvasImage.GetPixel(x, y) & 0xFFFFFF;
    }

    CanvasState doc;
};

TEST_F(ComposeTest, DisplayBlendStatedCases) {
    struct Case { uint32_t paper, colour; int opacity; uint8_t value; uint32_t want; };
    const Case cases[] = {
        {0xFFFFFF, 0x000000, 128, 255, 0x000000},
        {0x000000, 0xFFFFFF, 128, 255, 0xFEFEFE},
        {0xFFFFFF, 0x000000, 128, 128, 0x7F7F7F},
        {0xFFFFFF, 0x000000, 0, 255, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        doc.layers.ClearList();
        doc.paperColour = c.paper;
        AddLayer(c.colour, c.opacity, c.value);
        EXPECT_EQ(Shown(kW - 1, kH - 1), c.want) << std::hex << c.colour << " over " << c.paper;
    }
}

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

TEST_F(ComposeTest, RecomposeTouchesOnlyTheRect) {
    AddLayer(0x000000, 128, 255);
    doc.canvasImage.Fill(0x123456);
    RecomposeRect(doc, Rect{60, 60, 100, 100});  // clipped to the canvas
    EXPECT_EQ(doc.canvasImage.GetPixel(59, 59), 0x123456u);
    EXPECT_EQ(doc.canvasImage.GetPixel(60, 60) & 0xFFFFFF, 0u);
    EXPECT_EQ(doc.canvasImage.GetPixel(kW - 1, kH - 1) & 0xFFFFFF, 0u);
}

// The moved selection image follows the current layer, in its colour, only while that
// layer shows; a layer above it still covers it.
TEST_F(ComposeTest, MovedSelectionFollowsTheCurrentLayer) {
    Layer* current = AddLayer(0x00FF00, 128, 0);
    AddLayer(0x0000FF, 128, 255, {0, 0, 5, 5});
    doc.currentLayer = current;
    ASSERT_TRUE(doc.workImage.Init(kW, kH));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) doc.workImage.SetPixelRaw(x, y, 255);
    EXPECT_EQ(Shown(10, 10), 0xFFFFFFu);  // not moving: not shown
    doc.workImageMoving = true;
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

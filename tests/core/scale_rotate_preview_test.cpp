// The scale-and-rotate dialog's preview: the box is lifted out of the layer while the
// dialog is open, the preview is drawn in workImage and shown tinted, and closing puts the
// pixels back before OK writes the result as one undo step. Each case runs on a layer at the
// origin and on layers the move tool left off the 64-pixel grid, at negative coordinates.
#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "scratch_dir.h"
#include "session/scale_rotate_preview.h"
#include "session/undo_ops.h"

namespace nibora {
namespace {

constexpr uint32_t kColour = 0x00CC20;
constexpr uint32_t kOn = kScaleRotPreview | kColour;
constexpr double kTurn = 30 * std::numbers::pi / 180;

class ScaleRotatePreviewTest : public ScratchDirTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        ASSERT_TRUE(NewCanvas(s, 120, 90, 96, true));
        AttachUndoRecorder(s);
        s.undo.storage.tempDir = dir_;
        s.doc.currentLayer->colour = 0x000000;
        layer().MoveOrigin(GetParam().first, GetParam().second, true);
        layer().GrowToCanvas(120, 90);
        std::mt19937 rng(5);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
                if (rng() % 3 == 0) layer().SetPixelRaw(x, y, static_cast<int>(rng() % 255) + 1);
        for (int y = 40; y < 50; ++y)
            for (int x = 40; x < 60; ++x) layer().SetPixelRaw(x, y, 255);  // solid middle
    }
    void TearDown() override {
        s.undo.Clear();
        ScratchDirTest::TearDown();
    }
    TileImage& layer() { return s.doc.currentLayer->image; }
    std::vector<uint8_t> Pixels(const TileImage& image) {
        std::vector<uint8_t> out;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x) out.push_back(static_cast<uint8_t>(image.GetPixel(x, y)));
        return out;
    }
    // The box holding every nonzero work pixel.
    Box WorkBox() {
        Box b;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
                if (s.workImage.GetPixel(x, y)) b = UnionBox(b, Box{x, y, x, y});
        return b;
    }
    bool Inside(const Box& inner, const Box& outer) {
        return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
    }
    CanvasState s;
    const Box box{30, 30, 69, 59};
};

TEST_P(ScaleRotatePreviewTest, FullSizeWithoutTurnPreviewsAndWritesTheBoxUnchanged) {
    const std::vector<uint8_t> before = Pixels(layer());
    for (const uint32_t smooth : {0u, kScaleRotSmoothPreview}) {
        ScaleRotatePreview p(s, kOn | smooth);
        ASSERT_TRUE(p.Lift(box));
        // The box is empty in the layer and shows in the work image, tinted on the canvas.
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x) {
                const bool in = x >= box.x1 && x <= box.x2 && y >= box.y1 && y <= box.y2;
                ASSERT_EQ(layer().GetPixel(x, y), in ? 0 : before[y * 120 + x]) << x << "," << y;
                ASSERT_EQ(s.workImage.GetPixel(x, y), in ? before[y * 120 + x] : 0) << x << "," << y;
            }
        EXPECT_EQ(p.PreviewBox(), box);
        EXPECT_EQ(s.canvasImage.GetPixel(45, 45) & 0xFFFFFF, kColour);
        p.Show(kOn | smooth, ScaleRotateFactor(100.0), ScaleRotateAngle(0.0));
        EXPECT_EQ(p.PreviewBox(), box);
        const int steps = s.undo.UndoCount();
        EXPECT_TRUE(p.Finish(true, 1.0, 0.0));
        EXPECT_EQ(s.undo.UndoCount(), steps + 1);
        EXPECT_EQ(Pixels(layer()), before);
        EXPECT_FALSE(s.workImage.HasTable());
        EXPECT_FALSE(s.workTint.shown);
        EXPECT_EQ(s.canvasImage.GetPixel(45, 45) & 0xFFFFFF, 0u);  // black layer, no tint
    }
}

TEST_P(ScaleRotatePreviewTest, PreviewBoxGrowsByWhatIsWrittenAndTurningOffClears) {
    ScaleRotatePreview p(s, kOn);
    ASSERT_TRUE(p.Lift(box));
    p.Show(kOn | kScaleRotSmoothPreview, 1.5, kTurn);
    const Box grown = WorkBox();
    EXPECT_FALSE(Inside(grown, box));
    EXPECT_EQ(p.PreviewBox(), UnionBox(box, grown));
    // A smaller preview keeps the box that the larger one covered, to be redrawn.
    p.Show(kOn, 0.5, 0.0);
    EXPECT_TRUE(Inside(WorkBox(), box));
    EXPECT_EQ(p.PreviewBox(), UnionBox(box, grown));
    // Off: nothing left in the work image or on the canvas; on again: drawn again.
    p.Show(kColour, 0.5, 0.0);
    EXPECT_TRUE(WorkBox().Empty());
    EXPECT_FALSE(s.workTint.shown);
    EXPECT_EQ(s.canvasImage.GetPixel(50, 45) & 0xFFFFFF, 0xFFFFFFu);  // paper: the box is lifted
    p.Show(kOn, 0.5, 0.0);
    EXPECT_EQ(s.canvasImage.GetPixel(50, 45) & 0xFFFFFF, kColour);
}

TEST_P(ScaleRotatePreviewTest, CancelLeavesTheLayerAndOkIsOneUndoStep) {
    const std::vector<uint8_t> before = Pixels(layer());
    const int steps = s.undo.UndoCount();
    {
        ScaleRotatePreview p(s, kOn);
        ASSERT_TRUE(p.Lift(box));
        p.Show(kOn | kScaleRotSmoothPreview, 0.8, kTurn);
        EXPECT_FALSE(p.Finish(false, 0.8, kTurn));
    }
    EXPECT_EQ(Pixels(layer()), before);
    EXPECT_EQ(s.undo.UndoCount(), steps);
    {
        ScaleRotatePreview p(s, kOn);
        ASSERT_TRUE(p.Lift(box));
        p.Show(kOn, 0.8, kTurn);
    }  // dropped without Finish: the pixels go back all the same
    EXPECT_EQ(Pixels(layer()), before);

    ScaleRotatePreview p(s, kColour);  // preview off: nothing drawn in the work image
    ASSERT_TRUE(p.Lift(box));
    EXPECT_TRUE(WorkBox().Empty());
    EXPECT_TRUE(p.Finish(true, 0.8, kTurn));
    EXPECT_EQ(s.undo.UndoCount(), steps + 1);
    EXPECT_NE(Pixels(layer()), before);
    ASSERT_TRUE(Undo(s).done);
    EXPECT_EQ(Pixels(layer()), before);
}

INSTANTIATE_TEST_SUITE_P(LayerOrigins, ScaleRotatePreviewTest,
                         ::testing::Values(std::pair{0, 0}, std::pair{-29, 13}, std::pair{37, -70}));

TEST(ScaleRotateFactor, WholeTenthsOfAPercentWithinLimits) {
    const struct {
        double percent, factor;
    } cases[] = {{100.0, 1.0}, {100.09, 1.0}, {33.35, 0.333}, {0.0, 0.001}, {-20.0, 0.001},
                 {1000.0, 10.0}, {5000.0, 10.0}, {1e12, 10.0}, {std::numeric_limits<double>::quiet_NaN(), 0.001}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ScaleRotateFactor(c.percent), c.factor) << c.percent;
}

}  // namespace
}  // namespace nibora

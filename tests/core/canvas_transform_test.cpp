// Canvas size with its nine anchors, canvas scale through the resampler, the linked
// fields of the scale dialog, refused sizes, and undo back to the old canvas.
#include <gtest/gtest.h>

#include "doc/document_ops.h"
#include "scratch_dir.h"
#include "select/canvas_anchor.h"
#include "session/canvas_transform.h"
#include "session/selection_ops.h"
#include "session/undo_ops.h"

namespace nibora {
namespace {

// The fixture gives each test a 100 x 60 canvas at 72 dpi whose edits are recorded for undo in a
// scratch directory. Tests plant marker pixels in the layers, change the canvas, look for the
// markers at their new coordinates, then undo and look again. Resizing only shifts layer content,
// so pixels beyond the canvas survive, while scaling resamples the canvas area and drops them. The
// anchor and dialog field calculations need no canvas and are tested without the fixture.
class CanvasTransform : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        ASSERT_TRUE(NewCanvas(s, 100, 60, 72, true));
        AttachUndoRecorder(s);
        // Undo storage needs its directory before a test records its first step, and the base
        // SetUp has to run before dir_ is read.
        s.undo.storage.tempDir = dir_;
    }
    void TearDown() override {
        // The undo steps go first, while the scratch directory they store into still belongs to
        // the running test.
        s.undo.Clear();
        ScratchDirTest::TearDown();
    }
    // Looks up the current layer on each call, so after NewLayer it means the new layer.
    TileImage& layer() { return s.doc.currentLayer->image; }

    CanvasState s;
    RecordingProgress progress;
};

TEST(CanvasAnchor, NineAnchorsPlaceTheOldCanvas) {
    // 100 x 60 grown to 201 x 90: the centre column moves by 50, the right one by 101.
    const CanvasShift want[9] = {{0, 0},  {50, 0},  {101, 0},  {0, 15}, {50, 15},
                                 {101, 15}, {0, 30}, {50, 30}, {101, 30}};
    // Anchors run row by row: a % 3 is the column and a / 3 the row, so 4 is the centre.
    for (int a = 0; a < 9; ++a) EXPECT_EQ(AnchorShift(a, 100, 60, 201, 90), want[a]) << a;
    // Shrinking moves the other way; the centre of an odd loss truncates toward 0.
    EXPECT_EQ(AnchorShift(8, 100, 60, 41, 31), (CanvasShift{-59, -29}));
    // The losses are 59 and 29; halved toward 0 they give -29 and -14, where rounding down would
    // give -30 and -15.
    EXPECT_EQ(AnchorShift(4, 100, 60, 41, 31), (CanvasShift{-29, -14}));
}

TEST_F(CanvasTransform, ResizeMovesLayersKeepsOutsidePixelsAndUndoes) {
    layer().SetPixelRaw(0, 0, 11);
    layer().SetPixelRaw(99, 59, 22);
    SelectAll(s);
    // The shift is (40 - 100, 30 - 60) = (-60, -30), which takes pixel (99, 59) to (39, 29) and
    // (0, 0) to (-60, -30).
    const CanvasShift shift = AnchorShift(8, 100, 60, 40, 30);  // keep the bottom-right
    ASSERT_EQ(ResizeCanvas(s, 40, 30, shift.dx, shift.dy), CanvasResult::Changed);
    EXPECT_EQ(s.doc.width, 40);
    EXPECT_EQ(s.canvasImage.Width(), 40);
    EXPECT_FALSE(HasSelection(s));
    EXPECT_EQ(layer().GetPixel(39, 29), 22);
    EXPECT_EQ(layer().GetPixel(-60, -30), 11);  // outside the canvas, still in the layer
    // Growing again shows the trimmed pixels.
    ASSERT_EQ(ResizeCanvas(s, 100, 60, 60, 30), CanvasResult::Changed);
    EXPECT_EQ(layer().GetPixel(0, 0), 11);
    // One undo for each resize.
    ASSERT_TRUE(Undo(s).done);
    ASSERT_TRUE(Undo(s).done);
    EXPECT_EQ(s.doc.width, 100);
    EXPECT_EQ(layer().GetPixel(0, 0), 11);
    EXPECT_EQ(layer().GetPixel(99, 59), 22);
}

TEST_F(CanvasTransform, RefusedSizesChangeNothing) {
    // Neither a refused nor an unchanged call may add an undo step; the count is compared at the
    // end.
    const int steps = s.undo.UndoCount();
    for (auto [w, h] : {std::pair{0, 10}, {10, -1}, {10000, 10}, {10, 10000}}) {
        EXPECT_EQ(ResizeCanvas(s, w, h, 0, 0), CanvasResult::OutOfRange) << w << "x" << h;
        EXPECT_EQ(ScaleCanvas(s, w, h, LanczosKernel::Lanczos3, 0, progress), CanvasResult::OutOfRange);
    }
    // An equal size counts as unchanged even with a shift or a new dpi, so neither is applied.
    EXPECT_EQ(ResizeCanvas(s, 100, 60, 5, 5), CanvasResult::Unchanged);
    EXPECT_EQ(ScaleCanvas(s, 100, 60, LanczosKernel::Lanczos2, 300, progress), CanvasResult::Unchanged);
    EXPECT_EQ(s.doc.width, 100);
    EXPECT_EQ(s.doc.dpi, 72);
    EXPECT_EQ(s.undo.UndoCount(), steps);
}

TEST_F(CanvasTransform, ScaleResamplesEveryLayerAndUndoes) {
    // A uniform layer must stay uniform, which holds only if the resampling weights add up to one,
    // at the canvas edges too.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) layer().SetPixelRaw(x, y, 77);
    ASSERT_EQ(NewLayer(s.doc, false), DocResult::Changed);
    layer().MoveOrigin(-10, 0, true);
    layer().SetPixelRaw(50, 30, 255);
    layer().SetPixelRaw(-5, 3, 255);  // outside the canvas: left behind
    ASSERT_EQ(ScaleCanvas(s, 200, 120, LanczosKernel::Lanczos3, 144, progress), CanvasResult::Changed);
    // One progress step for each of the two layers.
    EXPECT_EQ(progress.steps, 2);
    EXPECT_EQ(s.doc.width, 200);
    EXPECT_EQ(s.doc.dpi, 144);
    const TileImage& bottom = s.doc.layers.Bottom()->image;
    for (int y = 0; y < 120; y += 7)
        for (int x = 0; x < 200; x += 7) ASSERT_EQ(bottom.GetPixel(x, y), 77) << x << "," << y;  // stays uniform
    // Doubling spreads pixel (50, 30) over (100..101, 60..61). The filter lowers its peak, hence a
    // threshold instead of 255.
    EXPECT_GT(layer().GetPixel(101, 61), 150);
    EXPECT_EQ(layer().GetPixel(-5, 3), 0);
    ASSERT_TRUE(Undo(s).done);
    EXPECT_EQ(s.doc.width, 100);
    EXPECT_EQ(s.doc.dpi, 72);
    // The pixel lost in scaling comes back, so undo restores the stored layer and does not scale
    // back.
    EXPECT_EQ(s.doc.currentLayer->image.GetPixel(-5, 3), 255);
    EXPECT_EQ(s.doc.layers.Bottom()->image.GetPixel(99, 59), 77);
}

TEST(CanvasScaleFields, LinkedFieldsRoundToTheNearest) {
    EXPECT_EQ(ScaleFromWidth(300, 200, 150).height, 100);
    EXPECT_EQ(ScaleFromWidth(300, 200, 151).height, 101);  // 100.67
    EXPECT_EQ(ScaleFromWidth(300, 200, 151).percent, 50);
    EXPECT_EQ(ScaleFromHeight(300, 200, 1).width, 2);      // 1.5 rounds up
    const ScaleFields p = ScaleFromPercent(334, 102, 150);
    EXPECT_EQ(p.width, 501);
    EXPECT_EQ(p.height, 153);
    // Each field is rounded from the exact ratio 300 / 72: 1250, 833.33 and 416.67. Going through
    // the rounded 417 percent would make the width 1251.
    const ScaleFields d = ScaleFromDpi(300, 200, 72, 300);
    EXPECT_EQ(d.width, 1250);
    EXPECT_EQ(d.height, 833);
    EXPECT_EQ(d.percent, 417);
}

}  // namespace
}  // namespace nibora

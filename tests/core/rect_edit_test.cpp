// The rectangle-edit tool's operations on a layer moved off the tile grid: flips twice give
// the original, scale and rotate at 100 % and 0 degrees changes nothing, a real turn is one
// undo step, and trimming keeps the pixels outside the new canvas.
#include <gtest/gtest.h>

#include <numbers>
#include <random>
#include <vector>

#include "doc/document_ops.h"
#include "scratch_dir.h"
#include "session/rect_edit.h"
#include "session/undo_ops.h"

namespace nibora {
namespace {

// Builds a fresh document for each test, changes its layer through the tool's operations and
// compares pixels read back before and after. The layer holds reproducible noise and its tiles are
// shifted against the canvas, so a mix-up of canvas and tile coordinates would show. Undo
// recording is attached before the edits, which lets a test step back to the earlier picture.
class RectEdit : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        ASSERT_TRUE(NewCanvas(s, 120, 90, 96, true));
        AttachUndoRecorder(s);
        s.undo.storage.tempDir = dir_;
        layer().MoveOrigin(-29, 13, true);  // off the grid: the table starts at (-29, 13)
        layer().GrowToCanvas(120, 90);
        std::mt19937 rng(8);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 120; ++x)
                if (rng() % 3 == 0) layer().SetPixelRaw(x, y, static_cast<int>(rng() % 255) + 1);
    }
    void TearDown() override {
        // The undo storage uses dir_, so the history is cleared before the base class tears down.
        s.undo.Clear();
        ScratchDirTest::TearDown();
    }
    TileImage& layer() { return s.doc.currentLayer->image; }
    std::vector<uint8_t> Pixels() {
        std::vector<uint8_t> out;
        // The area reaches past the 120 by 90 canvas on all four sides, so writes just outside it
        // are caught as well.
        for (int y = -40; y < 100; ++y)
            for (int x = -40; x < 130; ++x) out.push_back(static_cast<uint8_t>(layer().GetPixel(x, y)));
        return out;
    }
    CanvasState s;
};

TEST_F(RectEdit, FlipsTwiceGiveTheOriginal) {
    const std::vector<uint8_t> before = Pixels();
    // Corners are inclusive: the second box is one column wide, the third is the whole canvas.
    for (const Box& box : {Box{3, 4, 50, 40}, Box{10, 10, 10, 70}, Box{0, 0, 119, 89}}) {
        for (bool vertical : {false, true}) {
            const int a = layer().GetPixel(box.x1, box.y1);
            FlipBox(s, box, vertical);
            EXPECT_EQ(vertical ? layer().GetPixel(box.x1, box.y2) : layer().GetPixel(box.x2, box.y1), a);
            FlipBox(s, box, vertical);
            EXPECT_EQ(Pixels(), before);
        }
    }
}

TEST_F(RectEdit, ScaleRotateAtFullSizeIsTheIdentityAndATurnUndoes) {
    const std::vector<uint8_t> before = Pixels();
    const Box box{5, 6, 60, 47};
    ASSERT_TRUE(ScaleRotateBox(s, box, 1.0, 0.0));
    EXPECT_EQ(Pixels(), before);
    RecordingProgress progress;
    ASSERT_TRUE(ScaleRotateBox(s, box, 0.8, 30 * std::numbers::pi / 180, &progress));
    EXPECT_GT(progress.steps, 0);
    EXPECT_NE(Pixels(), before);
    ASSERT_TRUE(Undo(s).done);
    EXPECT_EQ(Pixels(), before);
}

TEST_F(RectEdit, TrimKeepsThePixelsOutsideTheCanvas) {
    const int corner = layer().GetPixel(0, 0), inside = layer().GetPixel(20, 30);
    EXPECT_EQ(RectEditBox(s, Box{-10, 20, 70, 200}), (Box{0, 20, 70, 89}));
    // Columns 20 to 69 and rows 30 to 79 stay, 50 of each. Coordinates move by (-20, -30), so the
    // old (0, 0) is then read at (-20, -30).
    ASSERT_EQ(TrimToBox(s, Box{20, 30, 69, 79}), CanvasResult::Changed);
    EXPECT_EQ(s.doc.width, 50);
    EXPECT_EQ(s.doc.height, 50);
    EXPECT_EQ(layer().GetPixel(0, 0), inside);
    EXPECT_EQ(layer().GetPixel(-20, -30), corner);
}

}  // namespace
}  // namespace nibora

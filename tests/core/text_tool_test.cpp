#include "session/text_tool.h"

#include <gtest/gtest.h>

#include "draw/freetype_glyph_source.h"
#include "draw/text_render.h"
#include "input/text_placing.h"
#include "input/virtual_key.h"
#include "pointer_fixture.h"
#include "session/undo_ops.h"

namespace nibora {
namespace {

class TextHost : public FakePointerHost {
public:
    int dialogsOpened = 0;
    void TextPlacingStarted() override { ++dialogsOpened; }
};

FreeTypeGlyphSource& Fonts() {
    static FreeTypeGlyphSource source;
    return source;
}

class TextToolTest : public ::testing::Test, public PointerFixture {
protected:
    TextToolTest() {
        canvas.editObserver = &textHost;
        canvas.messages = &textHost;
        AttachUndoRecorder(canvas);
        text.glyphs = &Fonts();
        text.settings = &settings.text;
        settings.text.name = "IPAGothic";
        settings.text.size = 12;
        settings.text.flag = kTextPreview | kTextFontHasVertical;
        canvas.tools.toolNo = kToolText;
    }
    void Click(ViewPoint at) {
        textHost.cursor = at;
        PointerDown(textEnv, kButtonLeft, false, true);
        PointerUp(textEnv, kButtonLeft, true);
    }
    // Inked pixels of an image inside the canvas, and their box.
    static Box InkBox(const TileImage& image) {
        Box b;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (image.GetPixel(x, y)) b = UnionBox(b, Box{x, y, x, y});
        return b;
    }

    TextHost textHost;
    TextTool text;
    ToolEnv textEnv{canvas, view, settings.env, brushes, keys, tool, textHost, nullptr, &text};
};

TEST_F(TextToolTest, PreviewFollowsClicksAndNudgesThenDrawsOneUndoStep) {
    text.text = u"漢字A";
    Click({40, 50});
    EXPECT_EQ(tool.drag.dragState, DragState::Text);
    EXPECT_EQ(textHost.dialogsOpened, 1);
    EXPECT_EQ(textHost.captures, 0);  // placing a text does not capture the mouse
    const Box first = InkBox(canvas.workImage);
    ASSERT_FALSE(first.Empty());
    EXPECT_EQ(canvas.doc.currentLayer->image.CountTiles(), 0);  // only a preview so far
    // The composed picture shows the preview in the layer's colour.
    bool shown = false;
    for (int y = first.y1; y <= first.y2; ++y)
        for (int x = first.x1; x <= first.x2; ++x)
            shown = shown || (canvas.workImage.GetPixel(x, y) == 255 &&
                              (canvas.canvasImage.GetPixel(x, y) & 0xFFFFFF) == (canvas.doc.currentLayer->colour & 0xFFFFFF));
    EXPECT_TRUE(shown);

    // A further click moves the text (no second dialog); Alt+arrows nudge it by a pixel.
    Click({100, 90});
    EXPECT_EQ(textHost.dialogsOpened, 1);
    NudgeTextPlacing(textEnv, vk::kRight);
    NudgeTextPlacing(textEnv, vk::kUp);
    const Box moved = InkBox(canvas.workImage);
    EXPECT_EQ(moved.x1 - first.x1, 61);
    EXPECT_EQ(moved.y1 - first.y1, 39);

    // The current layer moved off the tile grid to negative coordinates: the text still
    // lands where the preview showed it.
    canvas.doc.layers.MoveLayers(canvas.doc.currentLayer, -37, -70, MoveMode::Single);
    FinishTextPlacing(textEnv, true);
    EXPECT_EQ(tool.drag.dragState, DragState::Idle);
    EXPECT_EQ(canvas.workImage.CountTiles(), 0);
    EXPECT_FALSE(canvas.workImageMoving);
    EXPECT_EQ(InkBox(canvas.doc.currentLayer->image), moved);
    EXPECT_EQ(canvas.undo.UndoCount(), 1);
    Undo(canvas);
    EXPECT_TRUE(InkBox(canvas.doc.currentLayer->image).Empty());
}

TEST_F(TextToolTest, CancelledEmptyAndPreviewlessPlacingsLeaveNoUndoStep) {
    text.text = u"ABC";
    Click({40, 50});
    FinishTextPlacing(textEnv, false);
    text.text.clear();
    Click({40, 50});
    FinishTextPlacing(textEnv, true);
    EXPECT_EQ(canvas.undo.UndoCount(), 0);
    EXPECT_EQ(canvas.doc.currentLayer->image.CountTiles(), 0);

    // With the preview switch off nothing shows until the text is drawn.
    settings.text.flag &= ~kTextPreview;
    text.text = u"ABC";
    Click({40, 50});
    EXPECT_EQ(canvas.workImage.CountTiles(), 0);
    FinishTextPlacing(textEnv, true);
    EXPECT_FALSE(InkBox(canvas.doc.currentLayer->image).Empty());
    EXPECT_EQ(canvas.undo.UndoCount(), 1);
}

TEST_F(TextToolTest, HugeTextsRenderOnlyOnTheCanvas) {
    // 100 000 characters with unpaired surrogates and control characters, 1000 points,
    // vertical, from a point above and left of the canvas.
    std::u16string t;
    const char16_t pattern[] = {u'漢', 0xD800, u'A', 0x0007, 0xDC00, u'ー', u' ', 0x3000, u'\n', u'字'};
    while (t.size() < 100000) t += pattern[t.size() % std::size(pattern)];
    text.text = t;
    settings.text.size = 1000;
    settings.text.lineSpace = -500;
    settings.text.flag |= kTextVertical | kTextAntiAlias;
    textHost.cursor = {0, 0};
    const ViewPoint c = view.WindowToCanvas(0, 0);
    EXPECT_EQ(PlaceTextAt(canvas, text, c.x - 300, c.y - 300).Empty(), false);
    const PixelBounds preview = canvas.workImage.TilesBox();
    EXPECT_GE(preview.left, 0);
    EXPECT_GE(preview.top, 0);
    EXPECT_LE(preview.right, 256);
    EXPECT_LE(preview.bottom, 256);
    FinishText(canvas, text, true);
    const PixelBounds drawn = canvas.doc.currentLayer->image.TilesBox();
    EXPECT_LE(drawn.right, 256);  // tiles of the canvas only
    EXPECT_LE(drawn.bottom, 256);
    EXPECT_EQ(canvas.undo.UndoCount(), 1);
}

}  // namespace
}  // namespace nibora

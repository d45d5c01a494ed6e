// The shape, fill and gradation tools driven by pointer events: each draws what its
// drag describes, with its rubber band gone afterwards, as one undo step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "input/virtual_key.h"
#include "session/canvas_redraw.h"
#include "session/undo_ops.h"
#include "view/view_commands.h"
#include "pointer_fixture.h"

namespace nibora {
namespace {

// Sends pointer and key input to a 200 x 200 canvas and compares layer pixels, the window buffer
// and the undo count with their state before. A test picks a tool with SetTool, acts through Drag,
// Click or Key, and looks at the result through Px, Pixels and Buffer. The two table tests make a
// new canvas for each row, clear the undo list and redraw the view, in that order, before they
// take snapshots. Because rubber bands are inverted into the window buffer, a buffer equal to its
// snapshot shows that they were taken out again.
struct ShapeToolsTest : ::testing::Test, PointerFixture {
    ShapeToolsTest() {
        AddBrush(40);
        // The back buffer shows the canvas; bands are inverted into it.
        RedrawView(view, canvas.canvasImage, true);
    }
    // Writes the tool state directly. The sub-type is stored per tool, so leaving it out sets type
    // 0 for that tool and does not keep an earlier choice. Both numbers must fit in a byte.
    void SetTool(ToolId t, int sub = 0) {
        canvas.tools.toolNo = static_cast<uint8_t>(t);
        canvas.tools.toolDrawType[t] = static_cast<uint8_t>(sub);
    }
    // Stored row by row, so (x, y) is at y * 200 + x. The table test computes its indexes the same
    // way, and the size has to match the one given to NewCanvas.
    std::vector<uint8_t> Pixels() const {
        std::vector<uint8_t> v;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) v.push_back(static_cast<uint8_t>(Px(x, y)));
        return v;
    }
    // The top byte is masked off, so two buffers count as equal when their colours are. The window
    // buffer must be at least 200 x 200 for these reads.
    std::vector<uint32_t> Buffer() const {
        std::vector<uint32_t> v;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) v.push_back(view.windowBuffer.Row(y)[x] & 0xFFFFFF);
        return v;
    }
    int Px(int x, int y) const { return canvas.doc.currentLayer->image.GetPixel(x, y); }
    // Press and release fall on the same point with no move between them, which is how the tools
    // built from several points receive their corners.
    void Click(ViewPoint p, int button = kButtonLeft) {
        Press(button, p);
        Release(button, p);
    }
    void Key(int code) { DragKey(env, code); }
    // A closed box outline of the dot pen from (40, 40) to (120, 120).
    void DotBox() {
        // Leaves the dot tool selected and adds an undo step of its own. Rows therefore call this
        // in their prelude and choose their own tool afterwards.
        SetTool(kToolDot, 2);
        Drag(kButtonLeft, {{40, 40}, {120, 120}});
    }
};

TEST_F(ShapeToolsTest, EachToolDrawsOneUndoStep) {
    struct Case {
        const char* name;
        std::function<void(ShapeToolsTest&)> prelude;  // drawn before (its own steps)
        // However many clicks or drags this makes, together they must add exactly one undo step.
        std::function<void(ShapeToolsTest&)> act;
        ViewPoint changed, same;  // a pixel the tool must change and one it must leave
    };
    // An empty prelude, so the loop can call it without a test for null.
    auto none = [](ShapeToolsTest&) {};
    const Case cases[] = {
        {"dot straight line", none,
         [](ShapeToolsTest& t) { t.SetTool(kToolDot, 1); t.Drag(kButtonLeft, {{20, 30}, {100, 30}, {180, 30}}); },
         {100, 30}, {100, 31}},
        {"brush box", none,
         [](ShapeToolsTest& t) { t.SetTool(kToolBrush, 2); t.Drag(kButtonLeft, {{40, 40}, {90, 90}, {120, 100}}); },
         {80, 40}, {80, 70}},
        {"dot circle", none,
         [](ShapeToolsTest& t) { t.SetTool(kToolDot, 3); t.Drag(kButtonLeft, {{100, 100}, {140, 130}}); },
         {140, 100}, {100, 100}},
        {"dot polyline closed with Backspace", none,
         [](ShapeToolsTest& t) {
             t.SetTool(kToolDot, 4);
             t.Click({20, 20});
             t.Click({120, 20});
             t.Click({120, 80});
             // Backspace adds the side from (120, 80) back to (20, 20). Its middle is (70, 50),
             // the pixel checked below, which the two clicked sides do not touch.
             t.Key(vk::kBack);
         },
         {70, 50}, {60, 60}},
        {"brush concentrated lines", none,
         [](ShapeToolsTest& t) {
             // The first click is the shared point and later ones are line ends. The pixel (140,
             // 60) lies halfway between the two ends, so it would be marked if the clicks were
             // joined like a polyline.
             t.SetTool(kToolBrush, 5);
             t.Click({100, 100});
             t.Click({180, 100});
             t.Click({100, 20});
             t.Click({100, 20}, kButtonRight);
         },
         {140, 100}, {140, 60}},
        {"dot Bezier", none,
         [](ShapeToolsTest& t) {
             t.SetTool(kToolDot, 6);
             // The first drag sets the two end points and the next two place the control points.
             // In the middle of the curve y is (150 + 3 * 20 + 3 * 20 + 150) / 8 = 52.5. The pixel
             // that must stay, (100, 150), is on the straight line between the ends.
             t.Drag(kButtonLeft, {{20, 150}, {180, 150}});
             t.Drag(kButtonLeft, {{20, 20}, {20, 20}});
             t.Drag(kButtonLeft, {{180, 20}, {180, 20}});
         },
         {100, 52}, {100, 150}},  // B(0.5) = (100, 52.5)
        {"dot spline through three clicks", none,
         [](ShapeToolsTest& t) {
             // The curve must pass through the middle click itself, while (100, 100), on the
             // straight line between the outer clicks, stays empty.
             t.SetTool(kToolDot, 7);
             t.Click({20, 100});
             t.Click({100, 40});
             t.Click({180, 100});
             t.Key(vk::kReturn);
         },
         {100, 40}, {100, 100}},
        {"shape fill box", none,
         [](ShapeToolsTest& t) { t.SetTool(kToolShapeFill, 0); t.Drag(kButtonLeft, {{30, 30}, {90, 70}}); },
         {60, 50}, {100, 50}},
        {"shape fill ellipse", none,
         [](ShapeToolsTest& t) { t.SetTool(kToolShapeFill, 1); t.Drag(kButtonLeft, {{100, 100}, {150, 120}}); },
         {140, 100}, {100, 125}},
        {"shape fill polygon", none,
         [](ShapeToolsTest& t) {
             t.SetTool(kToolShapeFill, 2);
             t.Click({20, 20});
             t.Click({180, 20});
             t.Click({100, 180});
             // The right button ends the polygon on its last corner. At y = 150 the left side is
             // at x = 85, so (30, 150) is outside.
             t.Click({100, 180}, kButtonRight);
         },
         {100, 60}, {30, 150}},
        {"shape erase outline", [](ShapeToolsTest& t) { t.SetTool(kToolShapeFill, 0); t.Drag(kButtonLeft, {{0, 0}, {199, 199}}); },
         [](ShapeToolsTest& t) {
             t.SetTool(kToolShapeErase, 3);
             // The release joins (50, 150) to the start again. The prelude has filled the canvas,
             // since erasing an empty layer would change no pixel.
             t.Drag(kButtonLeft, {{50, 50}, {150, 50}, {150, 150}, {50, 150}});
         },
         {100, 100}, {180, 180}},
        {"fill inside a box", [](ShapeToolsTest& t) { t.DotBox(); },
         [](ShapeToolsTest& t) { t.SetTool(kToolFill); t.Click({80, 80}); },
         {80, 80}, {20, 20}},
        {"opaque-range erase", [](ShapeToolsTest& t) { t.DotBox(); },
         [](ShapeToolsTest& t) { t.SetTool(kToolOpaqueErase); t.Click({40, 80}); },
         {120, 80}, {20, 20}},
        {"closed-area fill around a box", [](ShapeToolsTest& t) { t.DotBox(); },
         [](ShapeToolsTest& t) { t.SetTool(kToolClosedFill, 1); t.Drag(kButtonLeft, {{20, 20}, {150, 150}}); },
         {80, 80}, {140, 140}},
        {"closed-area stroke over a small box",
         [](ShapeToolsTest& t) {
             t.SetTool(kToolDot, 2);
             t.Drag(kButtonLeft, {{60, 60}, {66, 66}});
             t.AddBrush(200);
         },
         [](ShapeToolsTest& t) {
             // The stroke covers the box; what its lines close off is painted.
             t.SetTool(kToolClosedFill, 0);
             // The stroke runs through the middle of the box from 60 to 66. The pixel (63, 63) is
             // inside it and must be painted, although the box was drawn as an outline.
             t.Drag(kButtonLeft, {{50, 63}, {63, 63}, {76, 63}});
         },
         {63, 63}, {10, 10}},
        {"gradation", none,
         [](ShapeToolsTest& t) { t.SetTool(kToolGradation, 0); t.Drag(kButtonLeft, {{0, 10}, {199, 10}}); },
         {150, 100}, {0, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share the fixture, so a new canvas keeps one row's drawing out of the next.
        // Clearing the undo list and redrawing the view then give the counts and the buffer a
        // known start.
        NewCanvas(canvas, 200, 200, 96, true);
        canvas.undo.Clear();
        RedrawView(view, canvas.canvasImage, true);
        c.prelude(*this);
        // The snapshots come after the prelude, so the checks and the undo below concern the tool
        // under test and not its preparation.
        const std::vector<uint8_t> before = Pixels();
        const std::vector<uint32_t> buffer = Buffer();
        // Kept as a base because a prelude may leave steps: after DotBox the count is 1, and the
        // fill must bring it to 2.
        const int steps = canvas.undo.UndoCount();
        c.act(*this);
        EXPECT_EQ(State(), DragState::Idle);
        EXPECT_EQ(canvas.undo.UndoCount(), steps + 1);
        // For the pixel (80, 80) the index is 80 * 200 + 80 = 16080.
        EXPECT_NE(Px(c.changed.x, c.changed.y), before[static_cast<size_t>(c.changed.y * 200 + c.changed.x)])
            << c.changed.x << "," << c.changed.y;
        EXPECT_EQ(Px(c.same.x, c.same.y), before[static_cast<size_t>(c.same.y * 200 + c.same.x)])
            << c.same.x << "," << c.same.y;
        // No band is left in the back buffer (the fake window does not render drawing).
        EXPECT_TRUE(Buffer() == buffer);
        ASSERT_TRUE(Undo(canvas).done);
        // One undo must bring back the whole layer. Testing the comparison as a bool keeps 40,000
        // pixel values out of the failure message.
        EXPECT_TRUE(Pixels() == before);
    }
}

// The closed-area stroke is shown as it is drawn, green at half opacity over the layers, and
// goes when the fill runs at the release.
TEST_F(ShapeToolsTest, ClosedAreaStrokeShowsGreenWhileDrawn) {
    AddBrush(100);
    SetTool(kToolClosedFill, 0);
    RecomposeAll(canvas);  // white paper
    auto shown = [&](int x, int y) { return canvas.canvasImage.Row(y)[x] & 0xFFFFFF; };
    Press(kButtonLeft, {40, 100});
    // Forgets what the press reported, so the areas checked below come from the move.
    host.changed.clear();
    MoveTo({120, 100});
    const uint32_t marked = shown(80, 100);
    EXPECT_EQ(marked >> 16, marked & 0xFF);                  // as much red as blue,
    // An even mix of pure green and white is about (127, 255, 127), and 255 is above 127 + 100. A
    // faint tint would fail.
    EXPECT_GT((marked >> 8) & 0xFF, (marked >> 16) + 100);  // far more green
    EXPECT_EQ(shown(80, 130), 0xFFFFFFu);                    // paper beside the stroke
    ASSERT_FALSE(host.changed.empty());                      // shown at once
    EXPECT_LE(host.changed.back().x1, 80);
    // The last reported area has to reach close to the pointer at x = 120; the limit of 118 leaves
    // two pixels of tolerance.
    EXPECT_GE(host.changed.back().x2, 118);
    Release(kButtonLeft, {120, 100});
    EXPECT_FALSE(canvas.workTint.shown);
    EXPECT_EQ(shown(80, 100), 0xFFFFFFu);  // nothing under the stroke to fill
}

TEST_F(ShapeToolsTest, CancelledAndEmptyShapesLeaveNoStep) {
    struct Case {
        const char* name;
        std::function<void(ShapeToolsTest&)> act;
    };
    const Case cases[] = {
        {"Esc cancels the polygon",
         [](ShapeToolsTest& t) {
             t.SetTool(kToolShapeFill, 2);
             t.Click({20, 20});
             t.Click({180, 20});
             // Moves on after the second corner, so Esc arrives with the pointer away from it and
             // the buffer check covers the band shown at that moment.
             t.MoveTo({100, 150});
             t.Key(vk::kEscape);
         }},
        {"a one-point polygon",
         [](ShapeToolsTest& t) {
             t.SetTool(kToolShapeFill, 2);
             t.Click({20, 20});
             t.Key(vk::kReturn);
         }},
        {"right button cancels the Bezier",
         [](ShapeToolsTest& t) {
             t.SetTool(kToolBrush, 6);
             t.Drag(kButtonLeft, {{20, 150}, {180, 150}});
             // The end points are set by now, so the cancel comes while the control points are
             // still being placed.
             t.MoveTo({60, 20});
             t.Click({60, 20}, kButtonRight);
         }},
        {"a zero-size ellipse",
         [](ShapeToolsTest& t) { t.SetTool(kToolShapeFill, 1); t.Drag(kButtonLeft, {{50, 50}, {50, 50}}); }},
        {"a zero-size dot circle",
         [](ShapeToolsTest& t) { t.SetTool(kToolDot, 3); t.Drag(kButtonLeft, {{50, 50}, {50, 50}}); }},
        {"a gradation without length",
         [](ShapeToolsTest& t) { t.SetTool(kToolGradation, 1); t.Drag(kButtonLeft, {{50, 50}, {50, 50}}); }},
        {"a fill on a line pixel", [](ShapeToolsTest& t) {
             t.SetTool(kToolDot, 1);
             t.Drag(kButtonLeft, {{10, 10}, {100, 10}});
             // The line is needed as a target but is a step itself. It is removed from the list,
             // so the expected count of 0 speaks for the fill alone.
             t.canvas.undo.Clear();
             t.SetTool(kToolFill);
             t.Click({50, 10});
         }},
        {"an opaque-range erase on an empty pixel",
         [](ShapeToolsTest& t) { t.SetTool(kToolOpaqueErase); t.Click({50, 50}); }},
        {"the focus lost mid-polyline before a segment",
         [](ShapeToolsTest& t) {
             t.SetTool(kToolDot, 4);
             t.Click({20, 20});
             t.MoveTo({80, 80});
             // One click has set a start but no segment, so there is nothing to keep as a step.
             CancelDrag(t.env);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewCanvas(canvas, 200, 200, 96, true);
        canvas.undo.Clear();
        RedrawView(view, canvas.canvasImage, true);
        const std::vector<uint32_t> buffer = Buffer();
        c.act(*this);
        EXPECT_EQ(State(), DragState::Idle);
        EXPECT_EQ(canvas.undo.UndoCount(), 0);
        // This row leaves its line on the layer, so the checks for an empty layer do not apply. It
        // is found by its name, and renaming it in the table means changing the text here too.
        if (std::string(c.name) != "a fill on a line pixel") {
            // Stricter than looking for blank pixels: the layer must not hold even an empty tile.
            EXPECT_EQ(canvas.doc.currentLayer->image.CountTiles(), 0);
            EXPECT_TRUE(Buffer() == buffer);
        }
    }
}

// Shapes are drawn where the user sees them: on a mirrored view a box dragged to the
// right of its start lies to the left of it on the canvas.
TEST_F(ShapeToolsTest, ShapesFollowTheMirroredView) {
    view.mirrored = true;
    // The flag was set directly, so the view's derived values are brought up to date before
    // CanvasToWindow is used.
    view.RecomputeTrig();
    SetTool(kToolShapeFill, 0);
    const ViewPoint a = view.CanvasToWindow(50, 50);
    // At one window pixel per canvas pixel the box covers x from 10 to 50 and y from 50 to 80 on
    // the canvas, so (30, 60) is inside. Without the mirroring it would cover x from 50 to 90 and
    // fill (70, 60) instead.
    Drag(kButtonLeft, {a, {a.x + 40, a.y + 30}});
    EXPECT_NE(Px(30, 60), 0);
    EXPECT_EQ(Px(70, 60), 0);
}

}  // namespace
}  // namespace nibora

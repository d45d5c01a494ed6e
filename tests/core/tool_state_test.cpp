// The pointer state machine: the press decision, the view drags, the layer move with its
// undo step, the eyedropper and the brush size drag, with a fake canvas window.
#include <gtest/gtest.h>

#include <cmath>

#include "doc/document_recorder.h"
#include "session/rect_edit.h"
#include "session/selection_ops.h"
#include "session/shape_operation.h"
#include "session/undo_ops.h"
#include "input/virtual_key.h"
#include "pointer_fixture.h"

namespace nibora {
namespace {

struct ToolStateTest : ::testing::Test, PointerFixture {
    void SetTool(ToolId t, int sub = 0) {
        canvas.tools.toolNo = static_cast<uint8_t>(t);
        canvas.tools.toolDrawType[t] = static_cast<uint8_t>(sub);
    }
};

TEST_F(ToolStateTest, PressDecisionPicksTheDragState) {
    struct Case {
        ToolId tool;
        int sub;
        std::vector<int> keys;  // virtual keys held at the press
        int boundCommand;       // a command bound to key 'K' and held, or 0
        DragState state;
        int dragSub;
    };
    const Case cases[] = {
        {kToolBrush, 0, {vk::kSpace}, 0, DragState::Scroll, 0},
        {kToolBrush, 0, {vk::kSpace, vk::kMenu}, 0, DragState::CanvasRotate, 0},
        {kToolBrush, 0, {vk::kSpace, vk::kControl}, 0, DragState::ZoomDrag, 0},
        {kToolFill, 0, {}, 1700, DragState::ZoomDrag, 0},
        {kToolFill, 0, {}, 1410, DragState::LayerMove, 0},  // held tool: move
        {kToolBrush, 1, {}, 0, DragState::LineDrag, 0},
        {kToolDot, 2, {}, 0, DragState::BoxDrag, 0},
        {kToolBrush, 3, {}, 0, DragState::EllipseDrag, 0},
        {kToolBrush, 0, {}, 1501, DragState::LineDrag, 0},  // held sub-type: straight line
        {kToolBrush, 6, {}, 0, DragState::LineDrag, 1},
        {kToolDot, 7, {}, 0, DragState::Spline, 0},
        {kToolShapeFill, 1, {}, 0, DragState::EllipseDrag, 1},
        {kToolShapeErase, 2, {}, 0, DragState::MultiClick, 2},
        {kToolFill, 0, {}, 0, DragState::FillWait, 0},
        {kToolOpaqueErase, 0, {}, 0, DragState::FillWait, 1},
        {kToolClosedFill, 0, {}, 0, DragState::ClosedStroke, 0},
        {kToolClosedFill, 3, {}, 0, DragState::Outline, 1},
        {kToolGradation, 0, {}, 0, DragState::LineDrag, 4},
        {kToolMeasure, 0, {}, 0, DragState::LineDrag, 5},
        {kToolCanvasRotate, 0, {}, 0, DragState::CanvasRotate, 0},
        {kToolRectEdit, 3, {}, 0, DragState::RectEdit, 3},
        {kToolSelection, 0, {}, 0, DragState::SelectionBrush, 0},
        {kToolSelection, 1, {}, 0, DragState::BoxDrag, 3},
        {kToolEyedropper, 0, {}, 0, DragState::Swallow, 0},
        {kToolText, 0, {}, 0, DragState::Idle, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tool " << int(c.tool) << " sub " << c.sub << " cmd " << c.boundCommand);
        SetTool(c.tool, c.sub);
        keys.ClearAll();
        host.held = std::set<int>(c.keys.begin(), c.keys.end());
        if (c.boundCommand) {
            ASSERT_TRUE(keys.Bind(c.boundCommand, 'K'));
            host.held.insert('K');
        }
        const int capturesBefore = host.captures;
        const bool idle = c.state == DragState::Idle;
        EXPECT_EQ(Press(kButtonLeft, {50, 60}), !idle);
        EXPECT_EQ(State(), c.state);
        EXPECT_EQ(tool.drag.dragSub, c.dragSub);
        if (!idle) {
            EXPECT_EQ(tool.drag.anchor, (ViewPoint{50, 60}));
        }
        EXPECT_EQ(host.captures - capturesBefore, idle ? 0 : 1);
        host.held.clear();
        CancelDrag(env);
        EXPECT_EQ(State(), DragState::Idle);
        SelectNone(canvas);  // the selection brush selected under its press
    }
}

TEST_F(ToolStateTest, SelectionPressInsideTheSelectionMovesIt) {
    ASSERT_TRUE(canvas.selectionImage.Init(200, 200));
    WriteContext wc;
    wc.canvasWidth = wc.canvasHeight = 200;
    canvas.selectionImage.SetPixelCapture(wc, 50, 60, 255);
    canvas.selectionBox = Box{50, 60, 50, 60};
    canvas.selectionValid = true;
    struct Case {
        int sub;
        uint8_t sel2;
        std::set<int> keys;
        DragState state;
    };
    const Case cases[] = {
        {1, 0, {}, DragState::SelectionMove},
        {0, 0, {}, DragState::SelectionMove},
        {0, 1, {}, DragState::SelectionBrush},  // the selection brush always adds
        {1, 0, {vk::kShift}, DragState::BoxDrag},
        {3, 0, {vk::kMenu}, DragState::Outline},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        SetTool(kToolSelection, c.sub);
        canvas.tools.toolSel2 = c.sel2;
        host.held = c.keys;
        Press(kButtonLeft, {50, 60});
        EXPECT_EQ(State(), c.state);
        CancelDrag(env);
    }
    host.held = {vk::kReturn};  // Enter at a move press: overwrite instead of blend
    SetTool(kToolSelection, 1);
    Press(kButtonLeft, {50, 60});
    EXPECT_TRUE(tool.drag.pressMods & kModEnter);
    CancelDrag(env);

    // The drag carries the selected pixel along and drops it where the pointer lets go.
    host.held = {};
    const ViewPoint from = view.CanvasToWindow(50, 60), to = view.CanvasToWindow(70, 65);
    canvas.doc.currentLayer->image.SetPixelRaw(50, 60, 99);
    Drag(kButtonLeft, {from, ViewPoint{from.x + 7, from.y + 1}, to});
    EXPECT_EQ(State(), DragState::Idle);
    EXPECT_EQ(canvas.doc.currentLayer->image.GetPixel(50, 60), 0);
    EXPECT_EQ(canvas.doc.currentLayer->image.GetPixel(70, 65), 99);
    EXPECT_EQ(canvas.selectionImage.GetPixel(70, 65), 255);

    // A box drag outside the selection replaces it; with Alt it cuts a hole.
    SetTool(kToolSelection, 1);
    Drag(kButtonLeft, {view.CanvasToWindow(100, 100), view.CanvasToWindow(120, 110)});
    EXPECT_EQ(canvas.selectionImage.GetPixel(70, 65), 0);
    EXPECT_EQ(canvas.selectionImage.GetPixel(110, 105), 255);
    host.held = {vk::kMenu};
    Drag(kButtonLeft, {view.CanvasToWindow(105, 102), view.CanvasToWindow(112, 108)});
    EXPECT_EQ(canvas.selectionImage.GetPixel(108, 105), 0);
    EXPECT_EQ(canvas.selectionImage.GetPixel(101, 105), 255);
    host.held = {};
}

TEST_F(ToolStateTest, SelectionBrushPaintsTheSelectionAndAltRemoves) {
    AddBrush(200);  // 20 px, anti-aliased edges
    SetTool(kToolSelection, 0);
    Drag(kButtonLeft, {{40, 100}, {70, 100}, {100, 100}, {130, 100}, {160, 100}});
    ASSERT_TRUE(HasSelection(canvas));
    // The layer is untouched and no undo step is made: only the selection changes.
    EXPECT_EQ(canvas.doc.currentLayer->image.CountTiles(), 0);
    EXPECT_EQ(canvas.undo.UndoCount(), 0);
    // Overlapping dabs never lower what an earlier dab selected.
    for (int x = 45; x <= 155; ++x) ASSERT_EQ(canvas.selectionImage.GetPixel(x, 100), 255) << x;
    EXPECT_EQ(canvas.selectionImage.GetPixel(100, 130), 0);
    const Box b = canvas.selectionBox;
    EXPECT_LE(b.x1, 35);
    EXPECT_GE(b.x2, 165);
    EXPECT_LE(b.y1, 95);
    EXPECT_GE(b.y2, 105);
    EXPECT_FALSE(host.changed.empty());  // shown while painting

    // Alt removes across the stroke; the rest stays.
    host.held = {vk::kMenu};
    Drag(kButtonLeft, {{100, 60}, {100, 100}, {100, 140}});
    host.held = {};
    EXPECT_EQ(canvas.selectionImage.GetPixel(100, 100), 0);
    EXPECT_EQ(canvas.selectionImage.GetPixel(60, 100), 255);
    // Removing everything ends the selection.
    host.held = {vk::kMenu};
    Drag(kButtonLeft, {{20, 100}, {100, 100}, {180, 100}});
    Drag(kButtonLeft, {{20, 95}, {180, 95}});
    Drag(kButtonLeft, {{20, 105}, {180, 105}});
    host.held = {};
    EXPECT_FALSE(HasSelection(canvas));
}

TEST_F(ToolStateTest, SelectionFollowsTheLayerMove) {
    // A layer off the tile grid, partly at negative coordinates.
    canvas.doc.currentLayer->image.MoveOrigin(-37, -5, true);
    AddSelectionPolygon(canvas, WindowBoxPolygon(view, {10, 20}, {30, 40}), false);
    ASSERT_TRUE(HasSelection(canvas));
    const Box before = canvas.selectionBox;
    SetTool(kToolMove);
    Drag(kButtonLeft, {{100, 100}, {110, 104}, {87, 93}});
    EXPECT_EQ(canvas.selectionImage.GetPixel(10 - 13, 20 - 7), 255);
    EXPECT_EQ(canvas.selectionImage.GetPixel(25 - 13, 35 - 7), 255);
    EXPECT_EQ(canvas.selectionImage.GetPixel(25, 35), 0);
    EXPECT_EQ(canvas.selectionBox.x1, before.x1 - 13);
    EXPECT_EQ(canvas.selectionBox.y2, before.y2 - 7);
}

TEST_F(ToolStateTest, RectEditDragShowsItsBandAndFlipsWhatItShowed) {
    SetTool(kToolRectEdit, 0);  // flip left-right
    canvas.doc.currentLayer->image.SetPixelRaw(20, 40, 200);
    Press(kButtonLeft, {20, 30});
    MoveTo({60, 50});
    ASSERT_TRUE(tool.maskShown);
    const BitImage& m = tool.previewMask;
    EXPECT_TRUE(m.GetBit(40, 30));   // top edge
    EXPECT_TRUE(m.GetBit(60, 40));   // right edge
    EXPECT_FALSE(m.GetBit(40, 40));  // inside
    EXPECT_FALSE(m.GetBit(40, 70));
    host.held = {vk::kControl};      // square: the height grows to the width, downward
    MoveTo({60, 50});
    EXPECT_TRUE(m.GetBit(40, 70));
    EXPECT_FALSE(m.GetBit(40, 50));
    Release(kButtonLeft, {60, 50});
    host.held = {};
    EXPECT_FALSE(tool.maskShown);
    EXPECT_EQ(State(), DragState::Idle);
    EXPECT_EQ(canvas.doc.currentLayer->image.GetPixel(20, 40), 0);
    EXPECT_EQ(canvas.doc.currentLayer->image.GetPixel(60, 40), 200);

    // Zoomed in, the band's right and bottom edges lie one canvas pixel further out.
    SetZoom(view, canvas.canvasImage, 200, false, false);
    const ViewPoint a = view.CanvasToWindow(95, 95), b = view.CanvasToWindow(105, 100);
    Press(kButtonLeft, a);
    MoveTo(b);
    const ViewPoint right = view.CanvasToWindow(106, 97), inside = view.CanvasToWindow(105, 97);
    EXPECT_TRUE(m.GetBit(right.x, right.y));
    EXPECT_FALSE(m.GetBit(inside.x, inside.y));
    CancelDrag(env);

    // A spline drag's moves leave its preview (the first point's mark) as it was: no box band.
    SetTool(kToolDot, 7);
    Press(kButtonLeft, a);
    ASSERT_EQ(State(), DragState::Spline);
    const std::vector<uint8_t> pressed(m.Data(), m.Data() + m.Stride() * m.Height());
    MoveTo(b);
    EXPECT_EQ(std::vector<uint8_t>(m.Data(), m.Data() + m.Stride() * m.Height()), pressed);
    CancelDrag(env);
}

TEST_F(ToolStateTest, ScaleRotateDialogTakingTheFocusAsksOnce) {
    // The dialog opened from the release takes the focus, and losing the focus cancels the
    // drag: that must not run the release again and open a second dialog.
    struct FocusTakingHost : FakePointerHost {
        ToolEnv* env = nullptr;
        int asks = 0;
        bool AskScaleRotate(ScaleRotatePreview&, double&, double&) override {
            ++asks;
            CancelDrag(*env);
            return false;
        }
    };
    FocusTakingHost focus;
    ToolEnv e{canvas, view, settings.env, brushes, keys, tool, focus};
    focus.env = &e;
    SetTool(kToolRectEdit, static_cast<int>(RectEditMode::ScaleRotate));
    focus.cursor = {20, 30};
    ASSERT_TRUE(PointerDown(e, kButtonLeft, false, true));
    focus.cursor = {60, 50};
    PointerMove(e, true);
    PointerUp(e, kButtonLeft, true);
    EXPECT_EQ(focus.asks, 1);
    EXPECT_EQ(State(), DragState::Idle);
}

TEST_F(ToolStateTest, PressIsIgnoredWhereTheWindowCannotTakeIt) {
    struct BlockedHost : FakePointerHost {
        bool modal = false, otherCapture = false, over = true;
        bool ModalDialogOpen() const override { return modal; }
        bool OtherWindowHasCapture() const override { return otherCapture; }
        bool PointerOverCanvas() const override { return over; }
    };
    BlockedHost blocked;
    ToolEnv e{canvas, view, settings.env, brushes, keys, tool, blocked};
    SetTool(kToolMeasure);
    blocked.modal = true;
    EXPECT_FALSE(PointerDown(e, kButtonLeft, false, true));
    blocked.modal = false;
    blocked.otherCapture = true;
    EXPECT_FALSE(PointerDown(e, kButtonMiddle, false, true));
    blocked.otherCapture = false;
    blocked.over = false;
    EXPECT_FALSE(PointerDown(e, kButtonRight, false, true));
    EXPECT_EQ(State(), DragState::Idle);
    EXPECT_EQ(blocked.captures, 0);
}

TEST_F(ToolStateTest, RightButtonFunctions) {
    SetTool(kToolMeasure);
    settings.env.rBttFunc = 2;  // undo
    EXPECT_TRUE(Press(kButtonRight, {10, 10}));
    EXPECT_EQ(host.undos, 1);
    EXPECT_EQ(State(), DragState::Swallow);
    Release(kButtonLeft, {10, 10});  // another button's release does not end it
    EXPECT_EQ(State(), DragState::Swallow);
    Release(kButtonRight, {10, 10});
    EXPECT_EQ(State(), DragState::Idle);
    EXPECT_EQ(host.captures, host.releases);

    settings.env.rBttFunc = 1;  // scroll: the picture follows the pointer
    Drag(kButtonRight, {{100, 100}, {90, 95}});
    EXPECT_EQ(view.viewScroll, (ViewPoint{10, 5}));

    // With the canvas rotate tool the right button resets the rotation.
    SetAngle(view, canvas.canvasImage, 3000, false, false);
    SetTool(kToolCanvasRotate);
    Drag(kButtonRight, {{100, 100}});
    EXPECT_EQ(view.angle, 0);
    EXPECT_EQ(host.undos, 1);
}

TEST_F(ToolStateTest, RotateDragFollowsThePointerAndSnapsWithCtrl) {
    SetTool(kToolCanvasRotate);
    struct Case {
        double degrees;
        bool ctrl;
        int expected;  // hundredths of a degree
    };
    const Case cases[] = {
        {30, false, 3000}, {30, true, 0}, {-44, true, 0}, {50, true, 4500},
        {-50, true, -4500}, {100, true, 9000}, {170, false, 17000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        SetAngle(view, canvas.canvasImage, 0, false, false);
        // Press east of the window centre (100, 100), then go round it at radius 1000.
        Press(kButtonLeft, {1100, 100});
        if (c.ctrl) host.held.insert(vk::kControl);
        const double r = c.degrees * M_PI / 180;
        MoveTo({static_cast<int>(std::lround(100 + 1000 * std::cos(r))),
                static_cast<int>(std::lround(100 + 1000 * std::sin(r)))});
        host.held.clear();
        Release(kButtonLeft, host.cursor);
        EXPECT_NEAR(view.angle, c.expected, c.ctrl ? 0 : 10);
    }
    // Going on past half a turn wraps into -18000..18000.
    SetAngle(view, canvas.canvasImage, 17000, false, false);
    Drag(kButtonLeft, {{1100, 100}, {100, 1100}});  // a quarter turn more
    EXPECT_NEAR(view.angle, -10000, 10);
}

TEST_F(ToolStateTest, ZoomDragClampsTo5And800) {
    host.held = {vk::kSpace, vk::kControl};
    Press(kButtonLeft, {100, 100});
    host.held.clear();  // the drag goes on without the keys
    MoveTo({100, 90});
    EXPECT_EQ(view.zoom, 110);
    MoveTo({100, -2000});
    EXPECT_EQ(view.zoom, 800);
    MoveTo({100, 3000});
    EXPECT_EQ(view.zoom, 5);
    Release(kButtonLeft, host.cursor);
    EXPECT_EQ(State(), DragState::Idle);
}

class MoveRecorder : public DocumentRecorder {
public:
    void RecordLayerMove(Document& s, int dx, int dy) override {
        moves.push_back({dx, dy, s.layers.CountMoved()});
    }
    struct Entry {
        int dx, dy, layers;
    };
    std::vector<Entry> moves;
};

TEST_F(ToolStateTest, LayerMoveLeavesOneUndoStepWithTheTotal) {
    MoveRecorder rec;
    canvas.doc.recorder = &rec;
    SetTool(kToolMove);
    const int x0 = canvas.doc.currentLayer->image.OriginX(), y0 = canvas.doc.currentLayer->image.OriginY();
    Drag(kButtonLeft, {{100, 100}, {110, 104}, {130, 90}, {125, 110}});
    ASSERT_EQ(rec.moves.size(), 1u);
    EXPECT_EQ(rec.moves[0].dx, 25);
    EXPECT_EQ(rec.moves[0].dy, 10);
    EXPECT_EQ(rec.moves[0].layers, 1);
    EXPECT_EQ(canvas.doc.currentLayer->image.OriginX() - x0, 25);
    EXPECT_EQ(canvas.doc.currentLayer->image.OriginY() - y0, 10);
    EXPECT_EQ(canvas.doc.layers.CountMoved(), 0);

    // Back where it started: no step.
    Drag(kButtonLeft, {{100, 100}, {140, 120}, {100, 100}});
    EXPECT_EQ(rec.moves.size(), 1u);

    // Shift keeps the horizontal part only.
    Press(kButtonLeft, {100, 100});
    host.held = {vk::kShift};
    MoveTo({120, 130});
    host.held.clear();
    Release(kButtonLeft, host.cursor);
    ASSERT_EQ(rec.moves.size(), 2u);
    EXPECT_EQ(rec.moves[1].dx, 20);
    EXPECT_EQ(rec.moves[1].dy, 0);
}

TEST_F(ToolStateTest, LayerMoveIsUndoneByTheHistory) {
    AttachUndoRecorder(canvas);
    SetTool(kToolMove);
    const int x0 = canvas.doc.currentLayer->image.OriginX(), y0 = canvas.doc.currentLayer->image.OriginY();
    Drag(kButtonLeft, {{100, 100}, {90, 130}});
    EXPECT_EQ(canvas.undo.UndoCount(), 1);
    EXPECT_EQ(canvas.doc.currentLayer->image.OriginX() - x0, -10);
    ASSERT_TRUE(Undo(canvas).done);
    EXPECT_EQ(canvas.doc.currentLayer->image.OriginX(), x0);
    EXPECT_EQ(canvas.doc.currentLayer->image.OriginY(), y0);
}

TEST_F(ToolStateTest, LayerMoveAtHighZoomAddsUpSmallSteps) {
    MoveRecorder rec;
    canvas.doc.recorder = &rec;
    SetZoom(view, canvas.canvasImage, 400, false, false);
    SetTool(kToolMove);
    Press(kButtonLeft, {100, 100});
    for (int x = 101; x <= 112; ++x) MoveTo({x, 100});  // 12 window pixels, one at a time
    Release(kButtonLeft, host.cursor);
    ASSERT_EQ(rec.moves.size(), 1u);
    EXPECT_EQ(rec.moves[0].dx, 3);
    EXPECT_EQ(rec.moves[0].dy, 0);
}

TEST_F(ToolStateTest, EyedropperTakesTheDensityUnderThePointer) {
    ASSERT_TRUE(brushes.AddBrush());
    Layer* lower = canvas.doc.currentLayer;
    ASSERT_EQ(NewLayer(canvas.doc, false), DocResult::Changed);  // a second layer above
    Layer* upper = canvas.doc.currentLayer;
    ASSERT_NE(lower, upper);
    WriteContext wc;
    wc.canvasWidth = wc.canvasHeight = 200;
    lower->image.SetPixelCapture(wc, 40, 50, 200);
    upper->image.SetPixelCapture(wc, 40, 50, 100);
    upper->opacity = 64;  // 50 %
    SetTool(kToolEyedropper);

    Drag(kButtonLeft, {{40, 50}});
    EXPECT_EQ(brushes.Working().record.density, 100);  // the current layer alone

    // All visible layers: 200, then 100 at half opacity (50) over it, 200 + 50 - 200 * 50 / 255
    // = 210.8 in 1/32 steps: 211.
    host.held = {vk::kShift};
    Drag(kButtonLeft, {{40, 50}});
    EXPECT_EQ(brushes.Working().record.density, 211);

    host.held.clear();
    Drag(kButtonLeft, {{5, 5}});  // nothing there: the density stays
    EXPECT_EQ(brushes.Working().record.density, 211);

    BrushRecord fixed = brushes.Working().record;
    fixed.saveMode = static_cast<uint8_t>(BrushSaveMode::Fixed);
    brushes.EditWorking(fixed);
    Drag(kButtonLeft, {{40, 50}});
    EXPECT_NE(brushes.Working().record.density, 100);
}

TEST_F(ToolStateTest, ShiftDragChangesTheBrushSize) {
    ASSERT_TRUE(brushes.AddBrush());
    BrushRecord r = brushes.Working().record;
    r.size = 80;
    r.sizeMax = 300;
    brushes.EditWorking(r);
    settings.env.brushSizeAdd = 10;
    SetTool(kToolBrush);
    host.held = {vk::kShift};
    Press(kButtonLeft, {100, 100});
    ASSERT_EQ(State(), DragState::BrushSize);
    MoveTo({105, 140});  // 5 px right: +50 tenths
    EXPECT_EQ(brushes.Working().record.size, 130);
    MoveTo({200, 100});  // capped at sizeMax
    EXPECT_EQ(brushes.Working().record.size, 300);
    MoveTo({0, 100});  // at least half a pixel
    EXPECT_EQ(brushes.Working().record.size, 5);
    Release(kButtonLeft, host.cursor);
    EXPECT_EQ(State(), DragState::Idle);
}

TEST_F(ToolStateTest, MeasureShowsLengthAndAngleThenTheHint) {
    SetTool(kToolMeasure);
    Press(kButtonLeft, {10, 10});
    // 30 x 40: 50 px, 50 x 2.54 / 96 = 1.3229 cm, atan2(40, 30) = 53.1301 degrees.
    MoveTo({40, 50});
    EXPECT_EQ(host.status, "50 px ( 1.32 cm ) : Angle 53.13");
    Release(kButtonLeft, host.cursor);
    EXPECT_EQ(host.hint, 0);  // the measure tool has no hint text
}

TEST_F(ToolStateTest, MouseBrushDragDrawsOneUndoStep) {
    AddBrush(60);
    SetTool(kToolBrush);
    Drag(kButtonLeft, {{20, 100}, {60, 100}, {100, 100}, {140, 100}});
    EXPECT_GT(ColumnInk(80, 90, 110), 0);
    EXPECT_FALSE(host.changed.empty());
    EXPECT_EQ(canvas.undo.UndoCount(), 1);
    EXPECT_EQ(host.captures, 1);
    EXPECT_EQ(host.releases, 1);
    ASSERT_TRUE(Undo(canvas).done);
    EXPECT_EQ(ColumnInk(80, 90, 110), 0);
}

TEST_F(ToolStateTest, DotPenLinesThinLineAndOnePixelEraser) {
    SetTool(kToolDot);
    canvas.tools.toolDot = 0;  // 1 px
    Drag(kButtonLeft, {{10, 10}, {20, 10}, {20, 20}});
    Layer& l = *canvas.doc.currentLayer;
    for (int i = 10; i <= 20; ++i) {
        EXPECT_EQ(l.image.GetPixel(i, 10), 255) << i;
        EXPECT_EQ(l.image.GetPixel(20, i), 255) << i;
    }
    EXPECT_EQ(canvas.undo.UndoCount(), 1);

    // Thin line: the corner of an L step is left out and the last point stays unplotted.
    canvas.tools.toolDot = kToolDotThinLine;
    Drag(kButtonLeft, {{50, 50}, {51, 50}, {51, 51}, {52, 52}});
    EXPECT_EQ(l.image.GetPixel(50, 50), 255);
    EXPECT_EQ(l.image.GetPixel(51, 50), 0);
    EXPECT_EQ(l.image.GetPixel(51, 51), 255);
    EXPECT_EQ(l.image.GetPixel(52, 52), 0);

    // Shift at the press: a one-pixel eraser, whatever the plot kind.
    canvas.tools.toolDot = 1;  // 2 px
    host.held = {vk::kShift};
    Press(kButtonLeft, {12, 10});
    host.held.clear();
    MoveTo({14, 10});
    Release(kButtonLeft, {14, 10});
    EXPECT_EQ(l.image.GetPixel(11, 10), 255);
    EXPECT_EQ(l.image.GetPixel(12, 10), 0);
    EXPECT_EQ(l.image.GetPixel(14, 10), 0);
    EXPECT_EQ(l.image.GetPixel(15, 10), 255);

    // The right button erases with Tool_Dot bit 10.
    canvas.tools.toolDot = kToolDotRightErase;
    Drag(kButtonRight, {{20, 12}, {20, 13}});
    EXPECT_EQ(l.image.GetPixel(20, 12), 0);
    EXPECT_EQ(l.image.GetPixel(20, 13), 0);
    EXPECT_EQ(l.image.GetPixel(20, 14), 255);
    EXPECT_EQ(canvas.undo.UndoCount(), 4);
}

}  // namespace
}  // namespace nibora

// Tablet packets: pressure, the eraser end, the side switches, the pen-up click rule and
// the sub-pixel pen position, through the same entry points as the mouse.
#include <gtest/gtest.h>

#include "input/tablet.h"
#include "input/virtual_key.h"
#include "pointer_fixture.h"

namespace nibora {
namespace {

struct TabletTest : ::testing::Test, PointerFixture {
    TabletTest() { canvas.tools.toolNo = kToolBrush; }
    // A horizontal pen stroke across the canvas at window row y.
    void Line(double y, double pressure, bool eraser = false) {
        PenStroke({{20, y}, {60, y}, {100, y}, {140, y}, {180, y}}, pressure, eraser);
    }
};

TEST_F(TabletTest, LighterPressureDrawsThinnerUnlessTheMinimumSizeIsFull) {
    for (int minSize : {0, 500, 1000}) {
        SCOPED_TRACE(minSize);
        canvas.doc.currentLayer->image.FreeTiles();
        AddBrush(200, minSize);  // 20 px
        Line(50, 1.0);
        Line(150, 0.3);
        const int full = ColumnInk(100, 20, 80), light = ColumnInk(100, 120, 180);
        EXPECT_GE(full, 18);
        if (minSize < 1000) {
            // 0.3 of the size above the minimum: 6 px at 0 %, 13 px at 50 %.
            EXPECT_LT(light, full * (minSize + 0.3 * (1000 - minSize)) / 1000 + 2);
            EXPECT_GT(light, full * (minSize + 0.3 * (1000 - minSize)) / 1000 - 3);
        } else {
            EXPECT_EQ(light, full);
        }
    }
}

TEST_F(TabletTest, EraserEndDrawsWithRegisteredBrushOneOrElseTheWorkingBrush) {
    AddBrush(40);   // entry 0: 4 px, the working brush
    AddBrush(200);  // entry 1: 20 px
    ASSERT_TRUE(brushes.SelectBrush(0));

    Line(40, 1.0, true);  // no registered brush [1] yet
    EXPECT_LE(ColumnInk(100, 20, 60), 6);

    ASSERT_TRUE(brushes.SetRegistered(1, 0));
    Line(100, 1.0, true);
    EXPECT_GE(ColumnInk(100, 80, 120), 18);

    Line(160, 1.0, false);  // the tip keeps the working brush
    EXPECT_LE(ColumnInk(100, 140, 180), 6);
    EXPECT_EQ(brushes.Current(), brushes.At(0));
}

TEST_F(TabletTest, MouseClickWithin500msAfterPenUpIsDropped) {
    AddBrush(40);
    Line(50, 1.0);
    ASSERT_EQ(State(), DragState::Idle);
    host.tick += 499;
    EXPECT_FALSE(Press(kButtonLeft, {30, 30}));
    EXPECT_EQ(State(), DragState::Idle);
    Release(kButtonLeft, {30, 30});
    host.tick += 1;
    EXPECT_TRUE(Press(kButtonLeft, {30, 30}));
    EXPECT_EQ(State(), DragState::BrushLine);
    Release(kButtonLeft, {30, 30});
    EXPECT_EQ(State(), DragState::Idle);
    // Other buttons are not held back.
    Line(50, 1.0);
    settings.env.rBttFunc = 2;
    EXPECT_TRUE(Press(kButtonRight, {30, 30}));
    Release(kButtonRight, {30, 30});
    EXPECT_EQ(host.undos, 1);
}

TEST_F(TabletTest, PenPressOfAMouseDrivenDragSwallowsItsMouseEcho) {
    // A pen press that starts a drag the mouse drives (here the polyline) is followed by
    // the mouse press the window system makes of the same touch: that one is no click.
    canvas.tools.toolNo = kToolDot;
    canvas.tools.toolDrawType[kToolDot] = static_cast<uint8_t>(DrawSub::Polyline);
    Pen(0, 10, 10, 0);
    Pen(kTabletTip, 10, 10, 1.0);
    ASSERT_EQ(State(), DragState::MultiClick);
    EXPECT_FALSE(TabletDrivesDrag(tool));
    Press(kButtonLeft, {11, 10});
    EXPECT_EQ(tool.drag.anchor, (ViewPoint{10, 10}));
    MoveTo({40, 10});
    Release(kButtonLeft, {40, 10});
    Pen(0, 40, 10, 0);
    Press(kButtonLeft, {40, 10});  // a real further click
    EXPECT_EQ(tool.drag.anchor, (ViewPoint{40, 10}));
    Release(kButtonLeft, {40, 10});
    PointerUp(env, kButtonRight, true);
    EXPECT_EQ(State(), DragState::Idle);
}

TEST_F(TabletTest, WithMouseEchoThePenDrivesTheMouseDrags) {
    tool.tablet.mouseEcho = true;
    canvas.tools.toolNo = kToolMove;
    const int x0 = canvas.doc.currentLayer->image.OriginX();
    PenStroke({{100, 100}, {110, 100}, {130, 100}}, 1.0);
    EXPECT_EQ(State(), DragState::Idle);
    EXPECT_EQ(canvas.doc.currentLayer->image.OriginX() - x0, 30);
    EXPECT_EQ(host.captures, host.releases);

    // A polyline clicked with the pen: each touch after the first is a further click.
    canvas.tools.toolNo = kToolDot;
    canvas.tools.toolDrawType[kToolDot] = static_cast<uint8_t>(DrawSub::Polyline);
    PenStroke({{10, 10}}, 1.0);
    ASSERT_EQ(State(), DragState::MultiClick);
    EXPECT_EQ(tool.drag.anchor, (ViewPoint{10, 10}));
    PenStroke({{40, 20}}, 1.0);
    EXPECT_EQ(tool.drag.anchor, (ViewPoint{40, 20}));
    DragKey(env, vk::kReturn);
    EXPECT_EQ(State(), DragState::Idle);

    // Pen-driven free lines take no mouse echo.
    AddBrush(60);
    canvas.tools.toolNo = kToolBrush;
    PenStroke({{20, 150}, {180, 150}}, 1.0);
    EXPECT_EQ(State(), DragState::Idle);
    EXPECT_GT(ColumnInk(100, 140, 160), 0);
}

TEST_F(TabletTest, PenStrokeIgnoresMouseMovesAndMouseStrokeIgnoresThePen) {
    AddBrush(60);
    Pen(0, 20, 50, 0);
    Pen(kTabletTip, 20, 50, 1.0);
    ASSERT_EQ(State(), DragState::BrushLine);
    MoveTo({100, 150});               // the mouse wanders off
    Pen(kTabletTip, 180, 50, 1.0);
    Release(kButtonLeft, {100, 150});  // a mouse release does not end the pen's stroke
    EXPECT_EQ(State(), DragState::BrushLine);
    Pen(0, 180, 50, 0);
    EXPECT_EQ(State(), DragState::Idle);
    EXPECT_GT(ColumnInk(100, 40, 60), 0);
    EXPECT_EQ(ColumnInk(100, 140, 160), 0);
    EXPECT_EQ(canvas.undo.UndoCount(), 1);

    host.tick += 1000;
    Press(kButtonLeft, {20, 150});
    Pen(0, 100, 100, 0);  // hovering pen
    Pen(kTabletTip, 100, 100, 1.0);
    MoveTo({180, 150});
    Pen(0, 100, 100, 0);
    Release(kButtonLeft, {180, 150});
    EXPECT_GT(ColumnInk(100, 140, 160), 0);
    EXPECT_EQ(ColumnInk(100, 90, 110), 0);
}

TEST_F(TabletTest, FirstPacketIsComparedWithItself) {
    AddBrush(60);
    Pen(kTabletTip, 50, 50, 1.0);  // the pen was already down at start-up
    EXPECT_EQ(State(), DragState::Idle);
    Pen(kTabletTip, 150, 50, 1.0);
    Pen(0, 150, 50, 0);
    EXPECT_EQ(ColumnInk(100, 40, 60), 0);
    EXPECT_EQ(canvas.undo.UndoCount(), 0);
}

TEST_F(TabletTest, SideSwitchesAndTheEraserSwitch) {
    settings.env.sideFunc1 = 4;  // undo
    Pen(0, 50, 50, 0);
    Pen(kTabletSide1, 50, 50, 0);
    EXPECT_EQ(host.undos, 1);
    EXPECT_EQ(State(), DragState::Swallow);
    Pen(0, 50, 50, 0);
    EXPECT_EQ(State(), DragState::Idle);
    Pen(kTabletSide2, 50, 50, 0);  // SideFunc2 0: the driver's own function
    Pen(0, 50, 50, 0);
    EXPECT_EQ(host.undos, 1);
    EXPECT_EQ(host.captures, host.releases);

    AddBrush(40);
    AddBrush(200);
    ASSERT_TRUE(brushes.SetRegistered(1, 0));
    ASSERT_TRUE(brushes.SelectBrush(0));
    Pen(0, 50, 50, 0, true);  // eraser end without OptFlag bit 4: no switch
    EXPECT_EQ(brushes.Current(), brushes.At(0));
    settings.env.optFlag |= kOptPenTailSwitchesBrush;
    Pen(0, 50, 50, 0, true);
    EXPECT_EQ(brushes.Current(), brushes.At(1));
    Pen(0, 50, 50, 0, false);
    EXPECT_EQ(brushes.Current(), brushes.At(0));
}

TEST_F(TabletTest, ReadPointerTakesThePensSubpixelPositionAndPressure) {
    tool.tablet.maxPressure = 1000;
    tool.drag.dragSource = 0;
    host.cursor = {30, 40};
    tool.tablet.current = MakeTabletPacket(false, kTabletTip, 10.5, 20.25, 0.25, 1000);
    PointerReading r = ReadPointer(env, false, false);
    EXPECT_DOUBLE_EQ(r.x, 10.5);
    EXPECT_DOUBLE_EQ(r.y, 20.25);
    EXPECT_FLOAT_EQ(r.pressure, 0.25f);
    EXPECT_EQ(ReadPointer(env, false, true).ix, 11);
    EXPECT_EQ(r.ix, 10);

    settings.env.optFlag |= kOptUseMousePosition;
    r = ReadPointer(env, false, false);
    EXPECT_DOUBLE_EQ(r.x, 30);
    EXPECT_FLOAT_EQ(r.pressure, 0.25f);

    tool.tablet.current.pressure = 1500;  // beyond the device's maximum
    EXPECT_FLOAT_EQ(ReadPointer(env, false, false).pressure, 1.0f);
    tool.drag.dragSource = 1;  // mouse drags: the cursor at full pressure
    EXPECT_FLOAT_EQ(ReadPointer(env, false, false).pressure, 1.0f);
}

}  // namespace
}  // namespace nibora

// The view transform: zoom steps, angle wrap, window/canvas mapping both ways, scroll bars,
// box helpers and the status texts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "view/view_commands.h"
#include "view/view_geometry.h"
#include "view/view_state.h"
#include "view/view_status_text.h"

namespace nibora {
namespace {

// Settings that MakeView turns into a ViewState. Zoom is in percent and the angle in hundredths of
// a degree, so 4500 is 45 degrees.
struct ViewCase {
    int32_t zoom, angle;
    bool mirrored;
    int32_t scrollX, scrollY;
};

// RecomputeTrig has to run after zoom and angle are set, because the mappings use v.trig, which is
// derived from them. Only plain fields are filled: a test that needs a window buffer calls
// EnsureWindowBuffer itself.
ViewState MakeView(const ViewCase& c, int32_t clientW = 801, int32_t clientH = 600) {
    ViewState v;
    v.clientW = clientW;
    v.clientH = clientH;
    v.viewOrigin = {500, 300};
    v.zoom = c.zoom;
    v.angle = c.angle;
    v.mirrored = c.mirrored;
    v.viewScroll = {c.scrollX, c.scrollY};
    v.RecomputeTrig();
    return v;
}

TEST(ViewZoom, StepsFollowTheConfiguredTable) {
    // Down from 100 with the default steps, then the clamp at 5.
    std::vector<int32_t> down;
    // Each result is fed back as the next start. The seventh step would go from 10 to -5 and is
    // held at 5; the eighth shows that 5 is a fixed point.
    for (int32_t z = 100; down.size() < 8;) down.push_back(z = ClampZoom(StepZoomValue(z, false, 100, 15)));
    EXPECT_EQ(down, (std::vector<int32_t>{85, 70, 55, 40, 25, 10, 5, 5}));
    struct Step {
        int32_t from;
        bool up;
        int32_t to;
    };
    // The step is 15 below 100 and 100 above it, in both directions. Values off the grid go to the
    // next grid point, not a full step: 5 goes up to 10 because the lower grid is 100 - 15k, and
    // 250 goes down to 200.
    for (const Step& s : {Step{5, true, 10}, {10, true, 25}, {85, true, 100}, {100, true, 200}, {150, true, 200},
                          {800, true, 800}, {300, false, 200}, {250, false, 200}, {200, false, 100},
                          {120, false, 100}}) {
        EXPECT_EQ(ClampZoom(StepZoomValue(s.from, s.up, 100, 15)), s.to) << s.from << (s.up ? " up" : " down");
    }
    // A broken configuration (steps 0) must not divide by zero; it steps like the defaults.
    EXPECT_EQ(StepZoomValue(100, true, 0, 0), 200);
    // Going down from 100 uses the lower step, whose 0 is replaced by 15: 100 - 15 = 85.
    EXPECT_EQ(StepZoomValue(100, false, -3, 0), 85);
}

TEST(ViewZoom, SetZoomKeepsTheCentrePointAndClamps) {
    // The 30 degree turn and the nonzero scroll put the window centre away from the view origin,
    // so a zoom that merely kept the origin would fail here.
    ViewState v = MakeView({100, 3000, false, 37, -21});
    RgbImage canvas;
    ASSERT_TRUE(canvas.Create(1000, 600));
    ASSERT_TRUE(v.EnsureWindowBuffer());
    const ViewPoint centre = v.WindowToCanvas(v.clientW / 2, v.clientH / 2);
    SetZoom(v, canvas, 9999, false, false);
    EXPECT_EQ(v.zoom, 800);
    // The scroll is back at zero while the centre still shows the same canvas point, so the old
    // offset must have moved into the view origin.
    EXPECT_EQ(v.viewScroll, (ViewPoint{0, 0}));
    EXPECT_EQ(v.WindowToCanvas(v.clientW / 2, v.clientH / 2), centre);
    // The clamp at 5 and the fixed centre have to hold with both flags set as well.
    SetZoom(v, canvas, 1, true, true);
    EXPECT_EQ(v.zoom, 5);
    EXPECT_EQ(v.WindowToCanvas(v.clientW / 2, v.clientH / 2), centre);
}

TEST(ViewAngle, WrapsOnceIntoRange) {
    struct Wrap {
        int32_t in, out;
    };
    // Both ends belong to the range, so 18000 and -18000 stay distinct although they point the
    // same way. One unit past the end changes sides: 18001 - 36000 = -17999.
    for (const Wrap& w : {Wrap{27000, -9000}, {-27000, 9000}, {36000, 0}, {18000, 18000}, {-18000, -18000},
                          {18001, -17999}, {54000, 18000}, {-54000, -18000}, {90000, 18000}}) {
        EXPECT_EQ(WrapAngle(w.in), w.out) << w.in;
    }
    ViewState v = MakeView({100, 0, false, 0, 0});
    RgbImage canvas;
    // rotateAdd is in whole degrees, unlike the angle. Four steps reach 18000, which is still in
    // range; the fifth gives 22500, which wraps to 22500 - 36000 = -13500.
    v.settings.rotateAdd = 45;
    for (int i = 0; i < 5; ++i) StepAngle(v, canvas, true, false, false);
    EXPECT_EQ(v.angle, -13500);  // 225 degrees
}

TEST(ViewMapping, RoundTripsStayWithinOneWindowPixel) {
    const ViewCase cases[] = {
        {100, 0, false, 0, 0},    {100, 0, true, 13, -7},  {250, 0, false, -40, 3}, {5, 0, true, 0, 0},
        {100, 4500, false, 0, 0}, {300, -3000, true, 5, 9}, {37, 9000, false, 0, 0}, {800, 17999, true, -300, 200},
        {150, -18000, false, 0, 0}, {64, 12345, true, 77, -77},
    };
    for (const ViewCase& c : cases) {
        const ViewState v = MakeView(c);
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " angle " << c.angle << " mirror " << c.mirrored);
        // A window position is truncated per axis: back in canvas units that is less than
        // sqrt(2) window pixels.
        const double tolerance = 1.4143 * v.trig.invScale;
        // The grid includes negative coordinates, and at high zoom many points lie outside the
        // window, so neither mapping may clip its result.
        for (int32_t cy = -50; cy <= 650; cy += 70) {
            for (int32_t cx = -50; cx <= 1050; cx += 110) {
                const ViewPoint w = v.CanvasToWindow(cx, cy);
                // The floating-point inverse keeps a second rounding out of the measured error.
                const ViewPointF back = v.WindowToCanvasF(w.x, w.y);
                ASSERT_LT(std::hypot(back.x - cx, back.y - cy), tolerance) << cx << "," << cy;
            }
        }
        // At 100 percent without rotation one window pixel is one canvas pixel, so integers
        // survive the trip unchanged, mirrored or not.
        if (c.angle == 0 && c.zoom == 100) {  // exact both ways
            for (int32_t wy = 0; wy < v.clientH; wy += 37) {
                for (int32_t wx = 0; wx < v.clientW; wx += 41) {
                    const ViewPoint p = v.WindowToCanvas(wx, wy);
                    ASSERT_EQ(v.CanvasToWindow(p.x, p.y), (ViewPoint{wx, wy}));
                }
            }
        }
    }
}

// A reflection reverses the sense of rotation, so the mirrored view needs the opposite angle to
// show the same picture flipped. With a width of 801 the centre is 400: x = 417 in one view and x
// = 383 in the other must hit the same canvas point.
TEST(ViewMapping, MirrorReflectsAboutTheWindowCentreLine) {
    for (int32_t angle : {0, 3000, -12000}) {
        ViewState a = MakeView({200, angle, false, 0, 0});
        ViewState b = MakeView({200, -angle, true, 0, 0});
        const int32_t cx = a.clientW / 2;
        for (int32_t t : {-200, -3, 0, 17, 333}) {
            const ViewPointF p = a.WindowToCanvasF(cx + t, 123);
            const ViewPointF q = b.WindowToCanvasF(cx - t, 123);
            EXPECT_NEAR(p.x, q.x, 1e-9);
            EXPECT_NEAR(p.y, q.y, 1e-9);
        }
    }
}

TEST(ViewMapping, WindowVectorsRotateScaleAndMirror) {
    struct VecCase {
        ViewCase view;
        double dx, dy;
        ViewPoint expected;
    };
    // A vector has a length and direction but no position, so origin and scroll play no part. Zoom
    // 200 halves it and zoom 50 doubles it; at 90 degrees a move down in the window, (0, 8), is a
    // move right on the canvas, (8, 0).
    for (const VecCase& c : {VecCase{{200, 0, false, 0, 0}, 10, 4, {5, 2}},
                             VecCase{{200, 0, true, 0, 0}, 10, 4, {-5, 2}},
                             VecCase{{200, 0, false, 0, 0}, -3, -3, {-1, -1}},  // truncation toward zero
                             VecCase{{100, 9000, false, 0, 0}, 0, 8, {8, 0}},
                             VecCase{{100, 18000, false, 0, 0}, 10, 0, {-10, 0}},
                             VecCase{{50, 0, false, 0, 0}, 7, 0, {14, 0}}}) {
        const ViewState v = MakeView(c.view);
        EXPECT_EQ(v.WindowVectorToCanvas(c.dx, c.dy), c.expected) << c.dx << "," << c.dy;
    }
}

TEST(ViewMapping, CanvasRectToWindowRectCoversCornersAndClips) {
    for (const ViewCase& c : {ViewCase{100, 0, false, 0, 0}, {350, 0, true, 20, 0}, {230, 2000, false, 0, 0},
                              {40, -15000, true, 0, 0}}) {
        const ViewState v = MakeView(c);
        const std::optional<Rect> r = v.CanvasRectToWindowRect(480, 290, 30, 20);
        ASSERT_TRUE(r);
        // The last pixels of the rectangle are 480 + 30 - 1 = 509 and 290 + 20 - 1 = 309. Their
        // window positions must lie inside the half-open result; the test does not ask for a tight
        // fit.
        for (int32_t y : {290, 309})
            for (int32_t x : {480, 509}) {
                const ViewPoint w = v.CanvasToWindow(x, y);
                EXPECT_TRUE(w.x >= r->x && w.x < r->x + r->w && w.y >= r->y && w.y < r->y + r->h);
            }
    }
    const ViewState v = MakeView({100, 0, false, 0, 0});
    EXPECT_FALSE(v.CanvasRectToWindowRect(5000, 0, 10, 10));  // far right of the window
    EXPECT_FALSE(v.CanvasRectToWindowRect(0, -900, 10, 10));  // above it
    // A rectangle that covers the whole window is cut to the client area, while one that misses it
    // gives no rectangle at all.
    const std::optional<Rect> all = v.CanvasRectToWindowRect(-100000, -100000, 200000, 200000);
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, (Rect{0, 0, v.clientW, v.clientH}));
}

TEST(ViewScroll, BarsSpanTheRotatedCanvasAndDriveTheScrollOffset) {
    ViewState v;
    RgbImage canvas;
    ASSERT_TRUE(canvas.Create(1000, 800));
    v.Init();
    v.ResetViewOrigin(1000, 800);
    ASSERT_TRUE(ResizeView(v, canvas, 800, 600, false, ViewPoint{500, 400}));
    // Farthest corner at (500, 400) from the centre: reach 640.
    EXPECT_EQ(v.hBar, (ScrollBarState{0, 2079, 800, 640, 640}));
    // The range is twice the reach plus the page less one: 2 * 640 + 600 - 1 = 1879, and 2079 for
    // the page of 800.
    EXPECT_EQ(v.vBar, (ScrollBarState{0, 1879, 600, 640, 640}));
    // Qt's maximum is the highest slider position, without the page: 2079 - 800 + 1 = 1280.
    EXPECT_EQ(v.hBar.QtMaximum(), 1280);
    // The scroll offset is the bar position less its centre: 700 - 640 = 60.
    ScrollBarMoved(v, canvas, true, 700);
    EXPECT_EQ(v.viewScroll, (ViewPoint{60, 0}));
    ScrollBy(v, canvas, -10, 25);
    EXPECT_EQ(v.viewScroll, (ViewPoint{50, 25}));
    // ScrollBy also has to move the bars: 640 + 50 = 690 and 640 + 25 = 665.
    EXPECT_EQ(v.hBar.pos, 690);
    EXPECT_EQ(v.vBar.pos, 665);
    // Recentring takes the scrolled-to point as the new origin: its farthest corner is
    // (550, 425) away, and a rotation about it keeps that reach.
    SetAngle(v, canvas, 9000, false, true);
    EXPECT_EQ(v.viewScroll, (ViewPoint{0, 0}));
    EXPECT_EQ(v.viewOrigin, (ViewPoint{550, 425}));
    // The square root of 550² + 425² is about 695.07, cut to 695.
    EXPECT_EQ(v.hBar.centre, 695);
}

TEST(ViewScroll, WindowBufferGrowsInStepsOf128AndNeverShrinks) {
    ViewState v;
    RgbImage canvas;
    struct Size {
        int32_t clientW, clientH, bufferW, bufferH;
    };
    // The order of the cases matters because one view goes through them all. Width and height grow
    // separately: 1025 needs 9 * 128 = 1152, while the height keeps the 896 from the second case.
    for (const Size& s : {Size{1000, 700, 1024, 768}, {900, 800, 1024, 896}, {500, 300, 1024, 896},
                          {1025, 10, 1152, 896}}) {
        ASSERT_TRUE(ResizeView(v, canvas, s.clientW, s.clientH, true));
        EXPECT_EQ(v.windowBuffer.Width(), s.bufferW);
        EXPECT_EQ(v.windowBuffer.Height(), s.bufferH);
    }
}

TEST(ViewGeometry, BoxHelpers) {
    // A Box includes both corners, a Rect holds a size: x from 0 to 20 is 21 wide, and y from 10
    // to the last row 199 is 190 high.
    EXPECT_EQ(BoxToCanvasRect(Box{-5, 10, 20, 300}, 100, 200), (Rect{0, 10, 21, 190}));
    // Each box misses the canvas by one pixel on a different side.
    for (const Box& outside : {Box{100, 0, 120, 5}, Box{0, 200, 5, 210}, Box{-9, 0, -1, 5}, Box{0, -9, 5, -1}})
        EXPECT_FALSE(BoxToCanvasRect(outside, 100, 200));
    Box b{90, 190, 110, 210};
    EXPECT_TRUE(ClipBoxToCanvas(b, 100, 200));
    EXPECT_EQ(b, (Box{90, 190, 99, 199}));
    EXPECT_EQ(TwoPointBox({5, 1}, {-2, 8}), (Box{-2, 1, 5, 8}));
    MergeBox m;
    // An invalid MergeBox adds nothing, even though its box holds coordinates.
    m.Merge(MergeBox{Box{1, 1, 2, 2}, false});
    EXPECT_FALSE(m.valid);
    m.Merge(Box{4, 5, 6, 7});
    // The union takes the smaller left and top and the larger right and bottom. The first valid
    // box replaced the empty state, so no default coordinates get in.
    m.Merge(Box{0, 9, 1, 9});
    EXPECT_TRUE(m.valid);
    EXPECT_EQ(m.box, (Box{0, 5, 6, 9}));
    EXPECT_EQ(OffsetBox(Box{1, 2, 3, 4}, -1, 10), (Box{0, 12, 2, 14}));
}

TEST(ViewGeometry, Constrain45SnapsToTheNearestOfEightDirections) {
    struct Snap {
        ViewPoint in, out;
    };
    const ViewPoint anchor{100, 100};
    // A diagonal takes the shorter of the two offsets: (10, 9) becomes (9, 9). An offset of (10,
    // 5) still goes to the axis, and a zero offset stays on the anchor.
    for (const Snap& s : {Snap{{110, 101}, {110, 100}}, {{101, 110}, {100, 110}}, {{110, 109}, {109, 109}},
                          {{90, 108}, {92, 108}}, {{110, 105}, {110, 100}}, {{95, 60}, {100, 60}},
                          {{60, 66}, {66, 66}}, {{100, 100}, {100, 100}}}) {
        EXPECT_EQ(Constrain45(s.in, anchor), s.out) << s.in.x << "," << s.in.y;
    }
}

TEST(ViewStatusText, Texts) {
    EXPECT_EQ(ZoomStatusText(150), "\t150%");
    EXPECT_EQ(CanvasSizeStatusText(640, 480), "\t640x480");
    EXPECT_EQ(DpiStatusText(350), "\t350dpi");
    // At 254 dpi 100 pixels are exactly 1 cm. Angles grow clockwise on screen because y points
    // down, so straight up reads 270.
    EXPECT_EQ(MeasureStatusText({0, 0}, {100, 0}, 254), "100 px ( 1.00 cm ) : Angle 0.00");
    EXPECT_EQ(MeasureStatusText({10, 10}, {13, 14}, 96), "5 px ( 0.13 cm ) : Angle 53.13");
    EXPECT_EQ(MeasureStatusText({0, 0}, {0, -100}, 254), "100 px ( 1.00 cm ) : Angle 270.00");
    // A dpi of 0 must give 0.00 cm, not a division by zero.
    EXPECT_EQ(MeasureStatusText({0, 0}, {0.5, 0}, 0), "0 px ( 0.00 cm ) : Angle 0.00");
}

}  // namespace
}  // namespace nibora

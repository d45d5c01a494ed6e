#include "draw/ruler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "input/virtual_key.h"
#include "pointer_fixture.h"

namespace nibora {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A recorded hand stroke: a wandering path with a tremor, in canvas coordinates.
std::vector<RulerPointF> WobblyStroke(RulerPointF from, double dx, double dy, int samples) {
    std::vector<RulerPointF> out;
    for (int i = 1; i <= samples; ++i) {
        const double t = static_cast<double>(i) / samples;
        out.push_back(RulerPointF{from.x + dx * t + 3.5 * std::sin(i * 1.7), from.y + dy * t + 2.5 * std::cos(i * 2.3)});
    }
    return out;
}

double DistanceToLine(RulerPointF q, RulerPointF through, double angle) {
    return std::abs((q.x - through.x) * std::sin(angle) - (q.y - through.y) * std::cos(angle));
}

TEST(RulerTest, SamplesOfAWobblyStrokeLandOnTheGuidePickedAtThePress) {
    RulerState r;
    r.parallelAngle = 0.6;
    r.gridAngle = -0.3;
    r.rulerCentre[0] = {40, -20};   // concentrated lines
    r.rulerCentre[1] = {-15, 70};   // circle
    const RulerPointF press{130.25, 88.5};
    struct Case {
        RulerType type;
        double dx, dy;  // the stroke's general direction
    };
    const Case cases[] = {
        {RulerType::Parallel, 60, 35},  {RulerType::Parallel, -50, -40}, {RulerType::Grid, 50, -12},
        {RulerType::Grid, 10, 60},      {RulerType::Concentrated, 70, 20}, {RulerType::Circle, 30, -45},
    };
    for (const Case& c : cases) {
        r.rulerType = c.type;
        BeginRulerStroke(r, press);
        const auto samples = WobblyStroke(press, c.dx, c.dy, 40);
        std::vector<RulerPointF> snapped;
        for (const RulerPointF& p : samples) snapped.push_back(SnapToRuler(r, p));
        for (const RulerPointF& q : snapped) {
            double d = 0;
            switch (c.type) {
                case RulerType::Parallel: d = DistanceToLine(q, press, r.parallelAngle); break;
                case RulerType::Grid:
                    // One of the grid's two directions, kept for the whole stroke.
                    EXPECT_TRUE(r.rulerStroke == r.gridAngle || r.rulerStroke == r.gridAngle + kPi / 2);
                    d = DistanceToLine(q, press, r.rulerStroke);
                    break;
                case RulerType::Concentrated: {
                    const RulerPointI k = r.rulerCentre[0];
                    d = DistanceToLine(q, press, std::atan2(press.y - k.y, press.x - k.x));
                    break;
                }
                case RulerType::Circle: {
                    const RulerPointI k = r.rulerCentre[1];
                    d = std::abs(std::hypot(q.x - k.x, q.y - k.y) - std::hypot(press.x - k.x, press.y - k.y));
                    break;
                }
                default: break;
            }
            EXPECT_LT(d, 0.5) << static_cast<int>(c.type) << " at " << q.x << "," << q.y;
        }
        // The samples keep following the stroke rather than collapsing on the press point.
        EXPECT_GT(std::hypot(snapped.back().x - press.x, snapped.back().y - press.y), 20.0);
    }
}

TEST(RulerTest, EdgeCasesOfTheStraightRulersAndTheCircle) {
    RulerState r;
    // Parallel at 0 degrees: the sample turns onto the guide about the press point.
    r.rulerType = RulerType::Parallel;
    BeginRulerStroke(r, {10, 10});
    RulerPointF q = SnapToRuler(r, {13, 14});
    EXPECT_NEAR(q.x, 15, 1e-9);
    EXPECT_NEAR(q.y, 10, 1e-9);
    q = SnapToRuler(r, {7, 14});
    EXPECT_NEAR(q.x, 5, 1e-9);
    EXPECT_NEAR(q.y, 10, 1e-9);

    // Grid: samples within 2 pixels stay on the press; the first one farther fixes the
    // direction (here the vertical one) for the rest of the stroke.
    r.rulerType = RulerType::Grid;
    r.gridAngle = 0;
    BeginRulerStroke(r, {50, 50});
    q = SnapToRuler(r, {51, 51});
    EXPECT_EQ(q.x, 50);
    EXPECT_EQ(q.y, 50);
    q = SnapToRuler(r, {50.5, 53});
    EXPECT_EQ(q.x, 50);
    EXPECT_EQ(q.y, 50);
    q = SnapToRuler(r, {60, 52});  // mostly horizontal now, but the choice stands
    EXPECT_NEAR(q.x, 50, 1e-9);
    EXPECT_NEAR(q.y, 50 + std::hypot(10, 2), 1e-9);

    // Circle pressed on its centre: radius 0, every sample lands on the centre.
    r.rulerType = RulerType::Circle;
    r.rulerCentre[1] = {20, 30};
    BeginRulerStroke(r, {20, 30});
    q = SnapToRuler(r, {40, 45});
    EXPECT_NEAR(q.x, 20, 1e-9);
    EXPECT_NEAR(q.y, 30, 1e-9);

    // Off: unchanged.
    r.rulerType = RulerType::Off;
    q = SnapToRuler(r, {3.25, -7.5});
    EXPECT_EQ(q.x, 3.25);
    EXPECT_EQ(q.y, -7.5);
}

TEST(RulerTest, MemoriesKeepAnglesInHundredthsAndCentresAs16BitPoints) {
    RulerState r;
    std::array<int16_t, kRulerMemories> angles{};
    r.rulerType = RulerType::Parallel;
    struct Case {
        double radians;
        int hundredths;
    };
    const Case cases[] = {{0, 0}, {kPi / 4, 4500}, {-0.01 * kPi / 180, 35999}, {-kPi / 2, 27000}, {kPi, 18000}};
    for (const Case& c : cases) {
        r.parallelAngle = c.radians;
        StoreRulerAngle(r, angles, 2);
        EXPECT_NEAR(RulerAngleHundredths(angles[2]), c.hundredths, 1) << c.radians;
    }
    angles[4] = static_cast<int16_t>(static_cast<uint16_t>(31500));  // 315 degrees
    r.rulerType = RulerType::Grid;
    RecallRulerAngle(r, angles, 4);
    EXPECT_NEAR(r.gridAngle, 315 * kPi / 180, 1e-5);
    EXPECT_EQ(r.parallelAngle, kPi);  // the other ruler's angle is left alone

    std::array<int16_t, 2 * kRulerMemories> centres{};
    r.rulerType = RulerType::Circle;
    r.rulerCentre[1] = {-40, 70000};  // truncated to 16 bits when kept
    StoreRulerCentre(r, centres, 5);
    EXPECT_EQ(centres[10], -40);
    EXPECT_EQ(centres[11], static_cast<int16_t>(70000 & 0xFFFF));
    r.rulerType = RulerType::Ellipse;
    RecallRulerCentre(r, centres, 5);
    EXPECT_EQ(r.rulerCentre[2].x, -40);
    EXPECT_EQ(r.rulerCentre[1].x, -40);  // the circle's own centre is unchanged
}

// The affine window-to-canvas map of a view, inverted: canvas point to window point.
struct WindowMap {
    explicit WindowMap(const ViewState& v) {
        o = v.WindowToCanvasF(0, 0);
        const ViewPointF a = v.WindowToCanvasF(1, 0), b = v.WindowToCanvasF(0, 1);
        ax = a.x - o.x, ay = a.y - o.y, bx = b.x - o.x, by = b.y - o.y;
    }
    ViewPointF ToWindow(double cx, double cy) const {
        const double det = ax * by - bx * ay, dx = cx - o.x, dy = cy - o.y;
        return ViewPointF{(dx * by - bx * dy) / det, (ax * dy - dx * ay) / det};
    }
    ViewPointF o;
    double ax, ay, bx, by;
};

class RulerPointerTest : public ::testing::Test, public PointerFixture {
protected:
    void SetTool(ToolId t) {
        canvas.tools.toolNo = static_cast<uint8_t>(t);
        canvas.tools.toolDrawType[t] = 0;
    }
    void AltDrag(std::initializer_list<ViewPoint> points) {
        host.held = {vk::kMenu};
        Drag(kButtonLeft, points);
        host.held.clear();
    }
    std::vector<ViewPoint> InkedPixels() const {
        std::vector<ViewPoint> out;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (canvas.doc.currentLayer->image.GetPixel(x, y)) out.push_back({x, y});
        return out;
    }
};

TEST_F(RulerPointerTest, AltDragSetsTheAngleAndDotStrokesFollowIt) {
    SetTool(kToolDot);
    tool.ruler.rulerType = RulerType::Parallel;
    // A rotated, zoomed view: the angle is measured in canvas coordinates.
    SetAngle(view, canvas.canvasImage, 3000, false, false);
    SetZoom(view, canvas.canvasImage, 200, false, false);
    AltDrag({{60, 60}, {100, 80}, {140, 100}});
    EXPECT_EQ(State(), DragState::Idle);
    EXPECT_TRUE(canvas.doc.currentLayer->image.CountTiles() == 0);  // setting draws nothing
    const ViewPointF a = view.WindowToCanvasF(60, 60), b = view.WindowToCanvasF(140, 100);
    EXPECT_NEAR(tool.ruler.parallelAngle, std::atan2(b.y - a.y, b.x - a.x), 1e-12);

    // A wobbly stroke on the rotated view: every plotted pixel lies within a pixel of the
    // guide line through the pressed pixel.
    Press(kButtonLeft, {90, 90});
    const ViewPointF p = view.WindowToCanvasF(90, 90);
    const RulerPointF press{std::floor(p.x), std::floor(p.y)};
    for (int i = 1; i <= 30; ++i) MoveTo({90 + i * 2, 90 + ((i * 7) % 5) - 2});
    Release(kButtonLeft, {150, 90});
    const auto inked = InkedPixels();
    ASSERT_GT(inked.size(), 20u);
    for (const ViewPoint& q : inked)
        EXPECT_LT(DistanceToLine({double(q.x), double(q.y)}, press, tool.ruler.parallelAngle), 1.0)
            << q.x << "," << q.y;
    EXPECT_EQ(canvas.undo.UndoCount(), 1);
}

TEST_F(RulerPointerTest, AltPressSetsTheCentreOfConcentratedLines) {
    SetTool(kToolBrush);
    tool.ruler.rulerType = RulerType::Concentrated;
    host.held = {vk::kMenu};
    Press(kButtonLeft, {30, 170});
    EXPECT_EQ(State(), DragState::RulerCentre);
    host.held.clear();
    Release(kButtonLeft, {30, 170});
    const ViewPoint c = view.WindowToCanvas(30, 170);
    EXPECT_EQ(tool.ruler.rulerCentre[0].x, c.x);
    EXPECT_EQ(tool.ruler.rulerCentre[0].y, c.y);
    // The circle's centre is its own.
    tool.ruler.rulerType = RulerType::Circle;
    AltDrag({{120, 60}});
    EXPECT_EQ(tool.ruler.rulerCentre[0].x, c.x);
    EXPECT_EQ(tool.ruler.rulerCentre[1].x, view.WindowToCanvas(120, 60).x);
}

TEST_F(RulerPointerTest, EllipseSetOnARotatedMirroredViewKeepsItsShapeAfterTheViewTurns) {
    SetTool(kToolBrush);
    tool.ruler.rulerType = RulerType::Ellipse;
    for (const bool mirrored : {false, true}) {
        SetAngle(view, canvas.canvasImage, 4000, false, false);  // 40 degrees
        if (view.mirrored != mirrored) ToggleMirror(view, canvas.canvasImage, false);
        // Half-axes 40 across and 20 down in the window, centred on (100, 100).
        AltDrag({{100, 100}, {130, 110}, {140, 120}});
        const WindowMap atSetting(view);
        SetAngle(view, canvas.canvasImage, -7000, false, false);  // the view turns on

        // Snapped samples of a stroke satisfy the equation of the ellipse in the window
        // frame in which it was set (widths 2e + 1 and 2d + 1), whatever the view is now.
        const RulerPointI k = tool.ruler.rulerCentre[2];
        const ViewPointF cw = atSetting.ToWindow(k.x, k.y);
        auto level = [&](RulerPointF q) {
            const ViewPointF w = atSetting.ToWindow(q.x, q.y);
            return std::hypot((w.x - cw.x) / 40.5, (w.y - cw.y) / 20.5);
        };
        const ViewPointF press = view.WindowToCanvasF(150, 95);
        BeginRulerStroke(tool.ruler, {press.x, press.y});
        const double l0 = level({press.x, press.y});
        for (const RulerPointF& s : WobblyStroke({press.x, press.y}, -60, 40, 40)) {
            const RulerPointF q = SnapToRuler(tool.ruler, s);
            EXPECT_LT(std::abs(level(q) - l0) * 20.5, 0.5) << mirrored;
        }
    }
}

}  // namespace
}  // namespace nibora

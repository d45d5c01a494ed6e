// The shape, fill and gradation tools from real mouse and key events on the canvas: each
// draws, leaves no rubber band behind, and goes away with one Undo.
#include <QApplication>
#include <QtTest>
#include <functional>
#include <vector>

#include "scripted_dialogs.h"
#include "application.h"
#include "canvas_widget.h"
#include "input/tool_state.h"
#include "main_window.h"
#include "view/view_commands.h"

using namespace nibora;
using namespace nibora::ui;

// Runs the drawing tools of a live application by sending mouse and key events to its canvas
// widget, then judges the outcome from the program's own state. Points are given in canvas pixels
// and mapped to widget positions through the current view. Tool choice bypasses the window's
// commands and goes straight into the tool state. A fresh application serves each test function,
// so undo counts begin at zero there; the table-driven test shares one between its cases and
// clears layer and undo itself.
class ShapeToolsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Application> app_;
    // Owned by the application after start-up, so it dangles once app_ is reset.
    ScriptedDialogs* dialogs_ = nullptr;

    CanvasWidget* Canvas() { return app_->Window()->Canvas(); }
    QPoint At(int cx, int cy) {
        const ViewPoint p = app_->View().CanvasToWindow(cx, cy);
        return QPoint(p.x, p.y);
    }
    // The subtype is stored per tool, so both fields are needed: toolNo picks the tool and
    // toolDrawType[tool] its shape.
    void SetTool(int tool, int sub) {
        app_->State().tools.toolNo = static_cast<uint8_t>(tool);
        app_->State().tools.toolDrawType[static_cast<size_t>(tool)] = static_cast<uint8_t>(sub);
    }
    // Needs at least one point. Each leg is sent as eight moves, the last landing exactly on its
    // end point; the button stays down across all legs, so several points make one stroke.
    void Drag(std::vector<QPoint> points) {
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, points.front());
        for (size_t i = 1; i < points.size(); ++i) {
            const QPoint a = points[i - 1], b = points[i];
            for (int k = 1; k <= 8; ++k) QTest::mouseMove(Canvas(), a + (b - a) * k / 8);
        }
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, points.back());
    }
    void Click(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseMove(Canvas(), p);
        QTest::mouseClick(Canvas(), b, Qt::NoModifier, p);
    }
    // Row by row, so pixel (x, y) is at index y * width + x.
    std::vector<uint8_t> Pixels() {
        const CanvasState& s = app_->State();
        std::vector<uint8_t> v;
        for (int y = 0; y < s.doc.height; ++y)
            for (int x = 0; x < s.doc.width; ++x) v.push_back(static_cast<uint8_t>(s.doc.currentLayer->image.GetPixel(x, y)));
        return v;
    }
    int Px(int x, int y) { return app_->State().doc.currentLayer->image.GetPixel(x, y); }
    // The back buffer shows nothing but the canvas: no band was left in it.
    bool BufferClean() {
        // A reference, so the redraw below overwrites the very buffer being checked; its pixels
        // must be copied first. Afterwards the buffer holds the fresh redraw, and a second call
        // could no longer see an old band.
        ViewState& v = app_->View();
        std::vector<uint32_t> shown;
        for (int y = 0; y < v.clientH; ++y)
            for (int x = 0; x < v.clientW; ++x) shown.push_back(v.windowBuffer.Row(y)[x] & 0xFFFFFF);
        nibora::RedrawView(v, app_->State().canvasImage, true);
        size_t i = 0;
        for (int y = 0; y < v.clientH; ++y)
            for (int x = 0; x < v.clientW; ++x)
                if ((v.windowBuffer.Row(y)[x] & 0xFFFFFF) != shown[i++]) return false;
        return true;
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        app_ = StartScripted(dir_->path(), dialogs_);
        QVERIFY(app_);
        QVERIFY(QTest::qWaitForWindowExposed(app_->Window()));
        Canvas()->setFocus();
    }
    void cleanup() {
        // The application goes before the folder that holds its settings.
        app_.reset();
        dir_.reset();
    }

    void EachToolDrawsAndUndoesAsOneStep() {
        struct Case {
            const char* name;
            // Draws what the tool under test needs, before the snapshot, so its undo steps are not
            // counted against the tool.
            std::function<void()> prelude;
            std::function<void()> act;
            QPoint changed;  // canvas pixel the tool changes
        };
        const Case cases[] = {
            {"dot box", [] {}, [&] { SetTool(1, 2); Drag({At(100, 100), At(250, 220)}); }, QPoint(180, 100)},
            {"brush ellipse", [] {}, [&] { SetTool(0, 3); Drag({At(200, 200), At(260, 240)}); }, QPoint(260, 200)},
            {"dot Bezier", [] {}, [&] {
                 // The first drag sets the ends, the next two the control points (50, 100) and
                 // (350, 100). At t = 0.5, x = (50 + 3*50 + 3*350 + 350) / 8 = 200 and y = (300 +
                 // 3*100 + 3*100 + 300) / 8 = 150.
                 SetTool(1, 6);
                 Drag({At(50, 300), At(350, 300)});
                 Drag({At(50, 100), At(50, 100)});
                 Drag({At(350, 100), At(350, 100)});
             }, QPoint(200, 150)},  // B(0.5) = (200, 150)
            {"dot polyline closed with Backspace", [] {}, [&] {
                 // The pixel checked lies on the diagonal from (150, 150) back to (50, 50), which
                 // only the closing line covers.
                 SetTool(1, 4);
                 Click(At(50, 50));
                 Click(At(150, 50));
                 Click(At(150, 150));
                 QTest::keyClick(Canvas(), Qt::Key_Backspace);
             }, QPoint(100, 100)},
            {"shape fill polygon with Enter", [] {}, [&] {
                 SetTool(2, 2);
                 Click(At(50, 50));
                 Click(At(300, 50));
                 Click(At(175, 300));
                 QTest::keyClick(Canvas(), Qt::Key_Return);
             }, QPoint(175, 100)},
            {"fill inside a box", [&] { SetTool(1, 2); Drag({At(100, 100), At(250, 220)}); },
             [&] { SetTool(4, 0); Click(At(170, 160)); }, QPoint(170, 160)},
            {"closed-area fill of a hand-drawn ring",
             [&] {
                 // The stroke returns to its first point, since a gap would leave no closed area
                 // to fill.
                 SetTool(1, 0);
                 Drag({At(150, 100), At(250, 150), At(200, 250), At(100, 200), At(150, 100)});
             },
             [&] {
                 // This stroke passes outside the ring, and the pixel checked is inside the ring,
                 // away from both strokes.
                 SetTool(6, 3);
                 Drag({At(60, 60), At(300, 60), At(300, 300), At(60, 300)});
             }, QPoint(170, 170)},
            {"gradation", [] {}, [&] { SetTool(7, 0); Drag({At(0, 10), At(399, 10)}); }, QPoint(300, 300)},
        };
        for (const Case& c : cases) {
            // Clears what the previous case left, so its pixels cannot make this one pass or fail.
            app_->State().doc.currentLayer->image.FreeTiles();
            app_->State().undo.Clear();
            c.prelude();
            const std::vector<uint8_t> before = Pixels();
            const int steps = app_->State().undo.UndoCount();
            c.act();
            QVERIFY2(!DragActive(app_->Tool()), c.name);
            QVERIFY2(app_->State().undo.UndoCount() == steps + 1, c.name);
            QVERIFY2(Px(c.changed.x(), c.changed.y()) != before[static_cast<size_t>(c.changed.y() * app_->State().doc.width + c.changed.x())],
                     c.name);
            QVERIFY2(BufferClean(), c.name);
            // Takes back the tool's step alone: the result must equal the snapshot, prelude
            // drawing included.
            QTest::keyClick(Canvas(), Qt::Key_Z, Qt::ControlModifier);
            QVERIFY2(Pixels() == before, c.name);
        }
    }

    // Losing the focus mid-drag ends the shape as a release would, with its band gone.
    void FocusLossEndsTheShapeWithoutAStaleBand() {
        SetTool(2, 0);
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, At(50, 50));
        QTest::mouseMove(Canvas(), At(120, 90));
        QTest::mouseMove(Canvas(), At(150, 100));
        QVERIFY(DragActive(app_->Tool()));
        QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        // Delivered directly and handled before the call returns, so the next check sees its
        // effect.
        QApplication::sendEvent(Canvas(), &focusOut);
        QVERIFY(!DragActive(app_->Tool()));
        // The button's late release must not draw again; the undo count below would then be 2.
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, At(150, 100));
        Canvas()->setFocus();
        QVERIFY(BufferClean());
        QCOMPARE(app_->State().undo.UndoCount(), 1);
        QVERIFY(Px(100, 75) != 0);
        // Escape cancels a polygon: nothing drawn, no band.
        SetTool(2, 2);
        Click(At(200, 200));
        Click(At(300, 200));
        // Stretches the band towards a third corner, so that Escape has one to remove.
        QTest::mouseMove(Canvas(), At(250, 300));
        QTest::keyClick(Canvas(), Qt::Key_Escape);
        QVERIFY(!DragActive(app_->Tool()));
        QVERIFY(BufferClean());
        // Still the one step of the first shape.
        QCOMPARE(app_->State().undo.UndoCount(), 1);
    }
};

QTEST_MAIN(ShapeToolsTest)
#include "shape_tools_test.moc"

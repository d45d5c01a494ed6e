// The selection and rectangle-edit tools driven by real mouse events on the canvas of the
// offscreen platform: a polygon selected by clicks, its pixels dragged away, a box scaled
// and turned by typing in the dialog, and a clipboard picture pasted as a new layer. With
// NIBORA_SHOT set, the window is saved there as a PNG to look at, and while the dialog
// shows its preview, beside it as "-preview" (the window) and "-dialog".
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "app/command_table.h"
#include "application.h"
#include "canvas_area.h"
#include "canvas_widget.h"
#include "dialog_controls.h"
#include "main_window.h"
#include "scripted_dialogs.h"

using namespace nibora;
using namespace nibora::ui;

class SelectionFlowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Application> app_;
    ScriptedDialogs* dialogs_ = nullptr;

    CanvasWidget* Canvas() { return app_->Window()->Canvas(); }
    QPoint At(int cx, int cy) {
        const ViewPoint p = app_->View().CanvasToWindow(cx, cy);
        return QPoint(p.x, p.y);
    }
    void Tool(int tool, int sub) {
        QVERIFY(app_->Window()->Dispatch(2000 + tool));
        QVERIFY(app_->Window()->Dispatch(SubTypeCommand(tool, sub)));
    }
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 8; ++i) QTest::mouseMove(Canvas(), from + (to - from) * i / 8);
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, to);
    }
    Layer& Current() { return *app_->State().doc.currentLayer; }

private slots:
    void initTestCase() {
        dir_ = std::make_unique<QTemporaryDir>();
        app_ = StartScripted(dir_->path(), dialogs_);
        QVERIFY(app_);
        QVERIFY(QTest::qWaitForWindowExposed(app_->Window()));
    }

    void PolygonSelectMoveTurnAndPaste() {
        CanvasState& s = app_->State();
        Current().colour = 0x203080;
        for (int y = 40; y < 120; ++y)
            for (int x = 40; x < 120; ++x) Current().image.SetPixelRaw(x, y, (x / 10 + y / 10) % 2 ? 255 : 120);
        app_->Window()->RefreshAll();

        // A triangle by three clicks, closed with the right button.
        Tool(13, 2);
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(50, 50));
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(110, 50));
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier, At(50, 110));
        QTest::mouseClick(Canvas(), Qt::RightButton, Qt::NoModifier, At(50, 110));
        QVERIFY(s.selectionValid);
        QCOMPARE(s.selectionImage.GetPixel(60, 60), 255);
        QCOMPARE(s.selectionImage.GetPixel(105, 105), 0);

        // Drag the selected pixels 100 pixels to the right: one undo step.
        const int steps = s.undo.UndoCount();
        const int moved = Current().image.GetPixel(60, 60);
        const Box old = s.selectionBox;
        Drag(At(60, 60), At(160, 60));
        QCOMPARE(s.undo.UndoCount(), steps + 1);
        const int dx = s.selectionBox.x1 - old.x1, dy = s.selectionBox.y1 - old.y1;
        QVERIFY(dx >= 99 && dx <= 101 && dy >= -1 && dy <= 1);
        QCOMPARE(Current().image.GetPixel(60 + dx, 60 + dy), moved);
        QCOMPARE(Current().image.GetPixel(60, 60), 0);
        QCOMPARE(Current().image.GetPixel(105, 105), (105 / 10 + 105 / 10) % 2 ? 255 : 120);

        // Scale to 80 % and turn by 30 degrees what is left of the square, typed in the
        // dialog the release opens; its preview follows once typing pauses.
        QVERIFY(app_->Window()->Dispatch(10200));  // select none
        Tool(12, 2);
        const int before = Current().image.GetPixel(115, 45);
        const QPoint from = At(40, 40), to = At(119, 119);
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 8; ++i) QTest::mouseMove(Canvas(), from + (to - from) * i / 8);
        WhenShown<QDialog>([&](QDialog& d) {
            QCOMPARE(Current().image.GetPixel(60, 100), 0);  // lifted while the dialog is open
            QVERIFY(s.workImage.GetPixel(44, 44) != 0);  // previewed at 100 %
            Retype(Control<QLineEdit>(d, 1202), QStringLiteral("80"));
            Retype(Control<QLineEdit>(d, 1201), QStringLiteral("30"));
            QTRY_COMPARE(s.workImage.GetPixel(44, 44), 0);  // the corner is left by the turn
            if (const QString shot = qEnvironmentVariable("NIBORA_SHOT"); !shot.isEmpty()) {
                const QString base = shot.left(shot.lastIndexOf('.'));
                QVERIFY(app_->Window()->grab().save(base + QStringLiteral("-preview.png")));
                QVERIFY(d.grab().save(base + QStringLiteral("-dialog.png")));
            }
            Finish(d, true);
        });
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(s.undo.UndoCount(), steps + 2);
        QVERIFY(Current().image.GetPixel(115, 45) != before || before == 0);
        QCOMPARE(Current().image.GetPixel(44, 44), 0);

        // A picture from the clipboard as a new layer from its colours.
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (int x = 0; x < 60; ++x) picture.setPixel(x, x * 40 / 60, qRgb(0, 0, 0));
        QGuiApplication::clipboard()->setImage(picture);
        const int layers = s.doc.layers.Count();
        QVERIFY(app_->Window()->Dispatch(10106));
        QCOMPARE(s.doc.layers.Count(), layers + 1);
        QCOMPARE(Current().image.GetPixel(30, 20), 255);

        // Something to look at: a selection left showing its overlay.
        Tool(13, 1);
        Drag(At(150, 150), At(250, 220));
        QVERIFY(s.selectionValid);
        if (qEnvironmentVariableIsSet("NIBORA_SHOT")) {
            QVERIFY(app_->Window()->grab().save(qEnvironmentVariable("NIBORA_SHOT")));
        }
    }
};

QTEST_MAIN(SelectionFlowTest)
#include "selection_flow_test.moc"

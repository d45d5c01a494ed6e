// The rectangle-edit tool's scale-and-rotate dialog from the user's side: a box dragged on
// the canvas is lifted and previewed in the preview colour; a typed scale is previewed
// once typing pauses, the dial and the switches at once; OK writes one undo step, Cancel
// leaves the layer as it was, and the preview switches and colour are kept.
#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <vector>

#include "angle_dial.h"
#include "app/command_table.h"
#include "app/dialog_texts.h"
#include "app/document_setup.h"
#include "application.h"
#include "canvas_widget.h"
#include "dialog_controls.h"
#include "main_window.h"
#include "scale_rotate_dialog.h"
#include "scripted_dialogs.h"
#include "session/draw_operation.h"
#include "session/rect_edit.h"
#include "session/scale_rotate_preview.h"

using namespace nibora;
using namespace nibora::ui;
namespace ids = scale_rotate_dialog;

namespace {

// A switch is clicked on its box, at its left end.
void Click(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(std::min(8, box->width() / 2), box->height() / 2));
}

}  // namespace

class ScaleRotateDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Application> app_;
    ScriptedDialogs* dialogs_ = nullptr;
    // The dragged box: wider than high, so a quarter turn leaves it.
    const Box box_{40, 50, 99, 69};

    CanvasState& State() { return app_->State(); }
    TileImage& Layer() { return State().doc.currentLayer->image; }
    CanvasWidget* Canvas() { return app_->Window()->Canvas(); }
    QPoint At(int cx, int cy) {
        const ViewPoint p = app_->View().CanvasToWindow(cx, cy);
        return QPoint(p.x, p.y);
    }
    std::vector<uint8_t> Pixels(const TileImage& image) {
        std::vector<uint8_t> v;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) v.push_back(static_cast<uint8_t>(image.GetPixel(x, y)));
        return v;
    }
    // The box of the preview's pixels.
    Box PreviewPixels() {
        Box b;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                if (State().workImage.GetPixel(x, y)) b = UnionBox(b, Box{x, y, x, y});
        return b;
    }
    // How the canvas shows a pixel fully covered by the preview.
    uint32_t ShownUnderFullPreview() {
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                if (State().workImage.GetPixel(x, y) == 255) return State().canvasImage.GetPixel(x, y) & 0xFFFFFF;
        return 0xFFFFFFFF;
    }
    bool Within(const Box& inner, const Box& outer) {
        return !inner.Empty() && inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 &&
               inner.y2 <= outer.y2;
    }
    // Drags the box with the rectangle-edit tool in scale-and-rotate mode; script runs on
    // the dialog the release opens.
    void DragBox(std::function<void(ScaleRotateDialog&)> script) {
        QVERIFY(app_->Window()->Dispatch(2000 + kToolRectEdit));
        QVERIFY(app_->Window()->Dispatch(SubTypeCommand(kToolRectEdit, static_cast<int>(RectEditMode::ScaleRotate))));
        const QPoint from = At(box_.x1, box_.y1), to = At(box_.x2, box_.y2);
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 6; ++i) QTest::mouseMove(Canvas(), from + (to - from) * i / 6);
        int shown = 0;
        WhenShown<ScaleRotateDialog>([&](ScaleRotateDialog& d) {
            ++shown;
            script(d);
        });
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(shown, 1);
        QVERIFY(!State().workImage.HasTable());
        QVERIFY(!State().workTint.shown);
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        app_ = StartScripted(dir_->path(), dialogs_);
        QVERIFY(app_);
        QVERIFY(NewDocumentOrBlank(State(), 200, 150, 96).MessageId() == 0);
        for (int y = 30; y < 90; ++y)
            for (int x = 30; x < 110; ++x) Layer().SetPixelRaw(x, y, (x / 8 + y / 8) % 2 ? 255 : 90);
        Canvas()->CanvasResized();
        QVERIFY(QTest::qWaitForWindowExposed(app_->Window()));
    }

    void TypedScaleIsPreviewedAfterThePauseAndOkIsOneStep() {
        const std::vector<uint8_t> before = Pixels(Layer());
        const int steps = State().undo.UndoCount();
        Box previewed;
        DragBox([&](ScaleRotateDialog& d) {
            // Lifted out of the layer and shown at 100 % in the default colour.
            QCOMPARE(Layer().GetPixel(50, 60), 0);
            QCOMPARE(PreviewPixels(), box_);
            QCOMPARE(ShownUnderFullPreview(), 0xFF00CCu);
            Retype(Control<QLineEdit>(d, ids::kScale), QStringLiteral("150"));
            QCOMPARE(PreviewPixels(), box_);  // not before the pause
            QTRY_VERIFY(!Within(PreviewPixels(), box_));
            QVERIFY(Within(box_, PreviewPixels()));
            Retype(Control<QLineEdit>(d, ids::kAngle), QStringLiteral("30"));
            QTRY_VERIFY(PreviewPixels().Height() > 60);  // turned
            previewed = PreviewPixels();
            Finish(d, true);
        });
        QCOMPARE(State().undo.UndoCount(), steps + 1);
        // What changed reaches past the lifted box and stays where the preview was.
        const std::vector<uint8_t> after = Pixels(Layer());
        Box changed;
        for (int i = 0; i < static_cast<int>(after.size()); ++i)
            if (after[i] != before[i]) changed = UnionBox(changed, Box{i % 200, i / 200, i % 200, i / 200});
        QVERIFY(!Within(changed, box_));
        QVERIFY(Within(changed, Box{previewed.x1 - 1, previewed.y1 - 1, previewed.x2 + 1, previewed.y2 + 1}));
        QVERIFY(app_->Window()->Dispatch(10100));
        QVERIFY(Pixels(Layer()) == before);
    }

    void DialAndSwitchesPreviewAtOnceAndCancelRestores() {
        const std::vector<uint8_t> before = Pixels(Layer());
        const int steps = State().undo.UndoCount();
        dialogs_->colour = 0x113355;
        DragBox([&](ScaleRotateDialog& d) {
            // A click straight below the dial's centre: a quarter turn clockwise.
            auto* dial = Control<AngleDial>(d, ids::kDial);
            QTest::mouseClick(dial, Qt::LeftButton, {}, QPoint(dial->width() / 2, dial->height() - 3));
            QVERIFY(std::abs(Control<QLineEdit>(d, ids::kAngle)->text().toDouble() - 90) <= 0.1);
            const Box turned = PreviewPixels();
            QVERIFY(turned.Width() < 30 && turned.Height() > 50);
            // The colour and the smooth preview show at once; the switch off clears.
            QTest::mouseClick(Control<QPushButton>(d, ids::kColour), Qt::LeftButton);
            QCOMPARE(ShownUnderFullPreview(), 0x113355u);
            Click(Control<QCheckBox>(d, ids::kSmooth));
            Click(Control<QCheckBox>(d, ids::kPreview));
            QVERIFY(PreviewPixels().Empty());
            QCOMPARE(State().canvasImage.GetPixel(70, 60) & 0xFFFFFF, 0xFFFFFFu);  // the lifted box is empty
            Finish(d, false);
        });
        QVERIFY(Pixels(Layer()) == before);
        QCOMPARE(State().undo.UndoCount(), steps);
        const uint32_t shown = State().canvasImage.GetPixel(70, 60) & 0xFFFFFF;
        QVERIFY(shown != 0x113355u && shown != 0xFFFFFFu);  // the layer again, untinted
        // Kept for the next time: smooth on, preview off, the new colour.
        QCOMPARE(app_->Config().env.scaleRotOpt, kScaleRotSmoothPreview | 0x113355u);
    }
};

QTEST_MAIN(ScaleRotateDialogTest)
#include "scale_rotate_dialog_test.moc"

// The filter dialogs driven by real mouse and key events: controls built from the
// descriptions, typed numbers and slider drags, the debounced live preview and moving it,
// the preview update button of the screen tone, and a filter run from the menu command
// through its dialog as one undo step.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "dialog_controls.h"
#include "app/filter_commands.h"
#include "dialogs.h"
#include "filter_dialog.h"
#include "main_window.h"
#include "scripted_dialogs.h"
#include "session/filter_session.h"
#include "session/undo_ops.h"

using namespace nibora;
using namespace nibora::ui;

namespace {

// A session with ink on its layer, and what a dialog needs to preview it.
struct Doc {
    // The setup below holds a pointer into this state and a callback that captures this, so a Doc
    // must outlive its dialog; the tests declare it first.
    CanvasState s;
    explicit Doc(int w = 600, int h = 400) {
        NewCanvas(s, w, h, 350, true);
        AttachUndoRecorder(s);
        // Inks a third of the 7 x 5 blocks with values from 100 to 249, so inked pixels are
        // neither empty nor full and a filter has edges to change. Pixel (0, 0) is inked with 100.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((x / 7 + y / 5) % 3 == 0) s.doc.currentLayer->image.SetPixelRaw(x, y, 100 + (x + y) % 150);
    }
    ~Doc() { s.undo.Clear(); }
    FilterDialogSetup Setup(const FilterCommand& f) {
        FilterDialogSetup setup;
        setup.resource = f.resource;
        setup.flags = f.flags;
        // The side depends on the canvas: the tests see 200 for a canvas 600 wide, but 90 for one
        // only 90 wide.
        setup.previewWidth = PreviewSide(f, s.doc.width);
        setup.previewHeight = PreviewSide(f, s.doc.height);
        setup.canvasWidth = s.doc.width;
        setup.canvasHeight = s.doc.height;
        setup.layerNames = {QStringLiteral("Layer1")};
        setup.source = &s.doc.currentLayer->image;
        // Captures f by reference, so the command must live as long as the dialog can ask for
        // previews.
        setup.makePreview = [this, &f](const FilterValues& v, int x, int y, RgbImage& image) {
            return MakeFilterPreview(s, f, v, x, y, image);
        };
        return setup;
    }
    FilterDialogSpec Spec(const FilterCommand& f) {
        FilterDialogSpec spec;
        LoadFilterDialog(f, spec);
        return spec;
    }
};

// Compares the low 24 bits and ignores the top byte. The sizes come first, so the loops never read
// b outside its bounds.
bool SameImage(const RgbImage& a, const RgbImage& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if ((a.GetPixel(x, y) & 0xFFFFFF) != (b.GetPixel(x, y) & 0xFFFFFF)) return false;
    return true;
}

}  // namespace

class FilterDialogTest : public QObject {
    Q_OBJECT

private slots:
    // The slider holds whole numbers while the edit shows decimals: with two decimals, slider
    // value 123 stands for 1.23.
    void TypedNumbersMoveTheSliderWithinItsRange() {
        Doc d;
        const FilterCommand& gamma = *FindFilterCommand(10303);
        Dialogs dialogs;
        const FilterDialogSpec spec = d.Spec(gamma);
        FilterDialog dialog(nullptr, dialogs, spec, d.Setup(gamma), DefaultFilterValues(spec, 350, 0));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("ガンマ補正"));
        QCOMPARE(Control<QLabel>(dialog, 1101)->text(), QStringLiteral("ガンマ値"));
        auto* edit = Control<QLineEdit>(dialog, 1201);
        auto* slider = Control<QSlider>(dialog, 1001);
        QCOMPARE(edit->text(), QStringLiteral("1.00"));
        QVERIFY(!dialog.findChild<QWidget*>(QStringLiteral("1251")));  // no up-down with decimals
        // The third decimal is dropped: 1.234 becomes 123.
        Retype(edit, QStringLiteral("1.234"));
        QCOMPARE(slider->value(), 123);
        QCOMPARE(dialog.Values().slider[0], 123);
        // 9 would be 900 on the slider, which stops at its maximum of 400.
        Retype(edit, QStringLiteral("9"));
        QCOMPARE(slider->value(), 400);
        QCOMPARE(dialog.Values().slider[0], 400);
        // Keys on the slider write the edit.
        slider->setFocus();
        // Home jumps to the minimum, 10, which the edit shows as 0.10.
        QTest::keyClick(slider, Qt::Key_Home);
        QCOMPARE(edit->text(), QStringLiteral("0.10"));

        // An integer slider has its up-down; the clipping box of the blur starts on.
        const FilterCommand& blur = *FindFilterCommand(10305);
        const FilterDialogSpec blurSpec = d.Spec(blur);
        FilterDialog other(nullptr, dialogs, blurSpec, d.Setup(blur), DefaultFilterValues(blurSpec, 350, 0));
        other.show();
        auto* radius = Control<QLineEdit>(other, 1201);
        // The key goes to the edit, not the slider, so this checks that the up-down step reaches
        // both.
        QTest::keyClick(radius, Qt::Key_Up);
        QCOMPARE(radius->text(), QStringLiteral("2"));
        QCOMPARE(Control<QSlider>(other, 1001)->value(), 2);
        QVERIFY(Control<QCheckBox>(other, 1401)->isChecked());
        // Clicks near the left edge, on the box itself: a click at the default centre of a wide
        // control can fall beyond its label and miss.
        QTest::mouseClick(Control<QCheckBox>(other, 1401), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QCOMPARE(other.Values().check[0], 0);
    }

    // Counts preview runs to tell when the dialog recomputes. Each step first checks what must not
    // happen yet, then waits for what must.
    void PreviewFollowsTheControlsAfterTheDebounce() {
        Doc d;
        const FilterCommand& gauss = *FindFilterCommand(10306);
        Dialogs dialogs;
        const FilterDialogSpec spec = d.Spec(gauss);
        FilterDialog dialog(nullptr, dialogs, spec, d.Setup(gauss), DefaultFilterValues(spec, 350, 0));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.HasPreview());
        // Opening the dialog has already made one preview, so later counts start from 1.
        QCOMPARE(dialog.PreviewRuns(), 1);
        QCOMPARE(dialog.PreviewImage().Width(), 200);
        // Several keys in a row make one preview once they stop.
        auto* edit = Control<QLineEdit>(dialog, 1201);
        Retype(edit, QStringLiteral("12"));
        // Read before the event loop runs again, so the debounce timer cannot have fired yet.
        QCOMPARE(dialog.PreviewRuns(), 1);
        QTRY_COMPARE(dialog.PreviewRuns(), 2);
        // Waits two more debounce periods so that a second preview queued by the same typing would
        // show up in the count.
        QTest::qWait(FilterDialog::kDebounceMs * 2);
        QCOMPARE(dialog.PreviewRuns(), 2);
        RgbImage want;
        FilterValues v = dialog.Values();
        QCOMPARE(v.slider[0], 12);
        // The expected image comes from the same function the dialog's callback uses, so this
        // checks the values and position the dialog passes, not the filter's arithmetic.
        QVERIFY(MakeFilterPreview(d.s, gauss, v, 0, 0, want));
        QVERIFY(SameImage(dialog.PreviewImage(), want));

        // Dragging the slider previews only on release.
        auto* slider = Control<QSlider>(dialog, 1001);
        // Puts the slider in its dragged state without needing to hit the handle with the mouse.
        // The edit must follow at once even though the preview waits.
        slider->setSliderDown(true);
        slider->setValue(3);
        QCOMPARE(edit->text(), QStringLiteral("3"));
        QTest::qWait(FilterDialog::kDebounceMs * 2);
        QCOMPARE(dialog.PreviewRuns(), 2);
        slider->setSliderDown(false);
        // The release may still go through the debounce, hence the polling comparison.
        QTRY_COMPARE(dialog.PreviewRuns(), 3);

        // Unchecking the preview shows the plain source; checking it again previews.
        auto* check = Control<QCheckBox>(dialog, FilterDialog::kPreviewCheck);
        QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QVERIFY(!check->isChecked());
        // The layer stores ink and the preview shows it as grey on white: ink 100 gives 255 - 100
        // = 155, and multiplying by 0x010101 copies that into all three channels, 0x9B9B9B.
        QCOMPARE(dialog.PreviewImage().GetPixel(0, 0) & 0xFFFFFF, 0x010101u * (255 - d.s.doc.currentLayer->image.GetPixel(0, 0)));

        // Moving the previewed area: a press at the far corner of the preview window goes to
        // the last position; the canvas is 600 x 400 under a 200 x 200 box.
        QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QWidget* box = Control<QWidget>(dialog, FilterDialog::kPreviewWindow);
        // Taken after the box is checked again, since that click may itself add a run.
        const int runs = dialog.PreviewRuns();
        QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseMove(box, QPoint(box->width() - 3, box->height() - 3));
        // The last position is the canvas side less the preview side: 600 - 200 = 400 across and
        // 400 - 200 = 200 down.
        QCOMPARE(dialog.PreviewX(), 400);
        QCOMPARE(dialog.PreviewY(), 200);
        QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 3, box->height() - 3));
        // Only an increase is required, as the number of previews made during a drag is not fixed.
        QVERIFY(dialog.PreviewRuns() > runs);
        QVERIFY(MakeFilterPreview(d.s, gauss, dialog.Values(), 400, 200, want));
        QVERIFY(SameImage(dialog.PreviewImage(), want));

        // Cancel after the previews leaves the layer and the history as they were.
        QCOMPARE(d.s.undo.Count(), 0);
        QTest::mouseClick(Control<QPushButton>(dialog, 2), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(d.s.undo.Count(), 0);
    }

    // With 90 x 60 the whole canvas fits into the preview, so the only position is (0, 0).
    void SmallCanvasPreviewsAllOfItWithoutMoving() {
        Doc d(90, 60);
        const FilterCommand& mosaic = *FindFilterCommand(10308);
        Dialogs dialogs;
        const FilterDialogSpec spec = d.Spec(mosaic);
        FilterDialog dialog(nullptr, dialogs, spec, d.Setup(mosaic), DefaultFilterValues(spec, 350, 0));
        dialog.show();
        QCOMPARE(dialog.PreviewImage().Width(), 90);
        QCOMPARE(dialog.PreviewImage().Height(), 60);
        QWidget* box = Control<QWidget>(dialog, FilterDialog::kPreviewWindow);
        // The press is at the far corner of the 90 x 60 image, which would move the preview if
        // there were room.
        QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, QPoint(80, 50));
        QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, QPoint(80, 50));
        QCOMPARE(dialog.PreviewX(), 0);
        QCOMPARE(dialog.PreviewY(), 0);
    }

    // The screen tone previews only when its button is pressed; its fields start at the
    // document's DPI and the description's values.
    void ScreenToneWaitsForTheUpdateButton() {
        Doc d;
        const FilterCommand& tone = *FindFilterCommand(10314);
        Dialogs dialogs;
        const FilterDialogSpec spec = d.Spec(tone);
        FilterDialog dialog(nullptr, dialogs, spec, d.Setup(tone), DefaultFilterValues(spec, 350, 0));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* update = Control<QPushButton>(dialog, FilterDialog::kUpdateButton);
        // Focus starts on the button rather than on the first field.
        QCOMPARE(dialog.focusWidget(), update);
        // 350 is the value passed to DefaultFilterValues above, not one from the description.
        QCOMPARE(Control<QLineEdit>(dialog, 1151)->text(), QStringLiteral("350"));
        QCOMPARE(Control<QLineEdit>(dialog, 1152)->text(), QStringLiteral("60.0"));
        // Unlike the Gaussian blur, showing this dialog makes no preview.
        QCOMPARE(dialog.PreviewRuns(), 0);
        Retype(Control<QLineEdit>(dialog, 1151), QStringLiteral("600"));
        // Longer than the debounce, so a preview started by the typing would have been counted.
        QTest::qWait(FilterDialog::kDebounceMs * 2);
        QCOMPARE(dialog.PreviewRuns(), 0);
        QTest::mouseClick(update, Qt::LeftButton);
        QCOMPARE(dialog.PreviewRuns(), 1);
        const FilterValues v = dialog.Values();
        QCOMPARE(v.field[0], 600);
        // The two 600s differ in meaning: field 0 is the typed whole number, while field 1 is the
        // untouched 60.0 kept in tenths.
        QCOMPARE(v.field[1], 600);
        QCOMPARE(v.field[2], 10);
        QCOMPARE(v.field[3], 45);
    }

    // From the menu command: the dialog, OK, the job, one undo step.
    void MenuCommandRunsTheFilterAsOneUndoStep() {
        QTemporaryDir dir;
        ScriptedDialogs* scripted = nullptr;
        auto app = StartScripted(dir.path(), scripted);
        QVERIFY(app);
        CanvasState& s = app->State();
        // A solid 50 x 50 square covering 10 to 59 on both axes, with empty canvas around it.
        for (int y = 10; y < 60; ++y)
            for (int x = 10; x < 60; ++x) s.doc.currentLayer->image.SetPixelRaw(x, y, 200);
        // A copy rather than a reference, because the filter changes the layer itself.
        TileImage before;
        before.CopyFrom(s.doc.currentLayer->image);
        // A failed QVERIFY in the timer's lambda only leaves the lambda, so this flag lets the
        // test body check that the dialog really came up.
        bool sawDialog = false;
        // Queued before Dispatch, which runs the dialog modally; the timer fires inside that loop.
        QTimer::singleShot(200, [&] {
            auto* dialog = qobject_cast<FilterDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            sawDialog = true;
            Retype(Control<QLineEdit>(*dialog, 1201), QStringLiteral("3"));
            QTest::mouseClick(Control<QPushButton>(*dialog, 1), Qt::LeftButton);
        });
        QVERIFY(app->Window()->Dispatch(10306));
        QVERIFY(sawDialog);
        const TileImage& img = s.doc.currentLayer->image;
        // The middle is 25 pixels from the nearest edge, beyond the reach of this blur, so it
        // keeps exactly 200. The pixel just inside the left edge must lose ink and the one just
        // outside must gain some.
        QVERIFY(img.GetPixel(35, 35) == 200);
        QVERIFY(img.GetPixel(10, 35) < 200 && img.GetPixel(9, 35) > 0);
        QCOMPARE(s.undo.UndoCount(), 1);
        // 10100 undoes the filter: the loop below expects the old pixels again, and its 80 x 80
        // area also covers the rim where the blur spread ink.
        QVERIFY(app->Window()->Dispatch(10100));
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x) QCOMPARE(img.GetPixel(x, y), before.GetPixel(x, y));
    }

    // A language file relabels the dialog built from a description by its control ids.
    void LanguageFileRelabelsTheDialog() {
        QTemporaryDir dir;
        ScriptedDialogs* scripted = nullptr;
        // Removes the ".." parts from the path as text, without touching the disk.
        const QString data = QString::fromStdString(
            (std::filesystem::path(NIBORA_TEST_DATA_DIR) / ".." / ".." / "data").lexically_normal().string());
        auto app = StartScripted(dir.path(), scripted, data);
        QVERIFY(app);
        // Chosen before the command runs, so the dialog is built with the English texts.
        app->ChooseLanguage("en");
        QStringList seen;
        QTimer::singleShot(200, [&] {
            auto* dialog = qobject_cast<FilterDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            seen << dialog->windowTitle() << Control<QLabel>(*dialog, 1101)->text()
                 << Control<QCheckBox>(*dialog, 1401)->text() << Control<QPushButton>(*dialog, 2)->text()
                 << Control<QCheckBox>(*dialog, FilterDialog::kPreviewCheck)->text();
            // Ends the modal loop so that Dispatch returns. The texts are compared afterwards in
            // the test body, where a mismatch fails the test directly.
            dialog->reject();
        });
        QVERIFY(app->Window()->Dispatch(10306));
        QCOMPARE(seen, (QStringList{QStringLiteral("Gaussian Blur"), QStringLiteral("Strength"),
                                    QStringLiteral("Clip at the canvas edge"), QStringLiteral("Cancel"),
                                    QStringLiteral("Preview")}));
        // A cancelled filter must not leave an undo step.
        QCOMPARE(app->State().undo.UndoCount(), 0);
    }
};

QTEST_MAIN(FilterDialogTest)
#include "filter_dialog_test.moc"

// The text tool as a user drives it: a click on the canvas opens the text dialog, typing
// shows the preview after a pause, clicks move it, Alt+arrows nudge it, "Draw" leaves one
// undo step and "Cancel" none; the dialog shows the font a missing face falls back to.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/dialog_texts.h"
#include "application.h"
#include "canvas_widget.h"
#include "main_window.h"
#include "scripted_dialogs.h"
#include "text_dialog.h"

using namespace nibora;
using namespace nibora::ui;

class TextDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Application> app_;
    ScriptedDialogs* dialogs_ = nullptr;

    CanvasWidget* Canvas() { return app_->Window()->Canvas(); }
    TextDialog* Dialog() { return app_->Window()->TextInput(); }
    template <class T>
    T* Control(int id) {
        return Dialog()->findChild<T*>(QString::number(id));
    }
    int InkedPixels(const TileImage& image) {
        int n = 0;
        for (int y = 0; y < app_->State().doc.height; ++y)
            for (int x = 0; x < app_->State().doc.width; ++x) n += image.GetPixel(x, y) != 0;
        return n;
    }
    void ClickCanvas(QPoint at) {
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, at);
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        app_ = StartScripted(dir_->path(), dialogs_);
        QVERIFY(app_);
        QVERIFY(QTest::qWaitForWindowExposed(app_->Window()));
        app_->Window()->Dispatch(2000 + kToolText);
    }
    void cleanup() {
        app_.reset();
        dir_.reset();
    }

    void TypedTextPreviewsThenDrawsAsOneUndoStep() {
        const QPoint at = Canvas()->rect().center() - QPoint(60, 40);
        ClickCanvas(at);
        QVERIFY(Dialog() && Dialog()->isVisible());
        // The default face is not installed: the dialog names the Japanese font used.
        QVERIFY(!Control<QLabel>(text_dialog::kUsedFont)->text().isEmpty());
        QVERIFY(Control<QCheckBox>(text_dialog::kVertical)->isEnabled());

        auto* text = Control<QPlainTextEdit>(text_dialog::kText);
        text->clear();
        QTest::keyClicks(text, QStringLiteral("Ab"));
        const TileImage& preview = app_->State().workImage;
        QTRY_VERIFY(InkedPixels(preview) > 0);  // after the quiet time
        const Layer& layer = *app_->State().doc.currentLayer;
        QCOMPARE(InkedPixels(layer.image), 0);

        // A second click moves the text; Alt+Right nudges it one pixel.
        ClickCanvas(at + QPoint(10, 0));
        const int32_t x = app_->TextPlacing().x;
        QTest::keyClick(text, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(app_->TextPlacing().x, x + 1);
        QCOMPARE(text->toPlainText(), QStringLiteral("Ab"));  // the key moved, it did not type

        const int before = app_->State().undo.UndoCount();
        QTest::mouseClick(Control<QPushButton>(text_dialog::kDraw), Qt::LeftButton);
        QVERIFY(!Dialog()->isVisible());
        QVERIFY(InkedPixels(layer.image) > 0);
        QCOMPARE(app_->State().undo.UndoCount(), before + 1);
        QCOMPARE(app_->State().workImage.CountTiles(), 0);
        QCOMPARE(app_->Config().text.name, app_->TextPlacing().settings->name);
    }

    void CancelLeavesNothing() {
        ClickCanvas(Canvas()->rect().center());
        auto* text = Control<QPlainTextEdit>(text_dialog::kText);
        QTest::keyClicks(text, QStringLiteral("xyz"));
        QTRY_VERIFY(InkedPixels(app_->State().workImage) > 0);
        QTest::mouseClick(Control<QPushButton>(text_dialog::kCancel), Qt::LeftButton);
        QCOMPARE(app_->State().undo.UndoCount(), 0);
        QCOMPARE(InkedPixels(app_->State().doc.currentLayer->image), 0);
        QCOMPARE(app_->State().workImage.CountTiles(), 0);
        // The next click starts a new placing with the text kept.
        ClickCanvas(Canvas()->rect().center());
        QVERIFY(Dialog()->isVisible());
        QCOMPARE(text->toPlainText(), QStringLiteral("xyz"));
    }
};

QTEST_MAIN(TextDialogTest)
#include "text_dialog_test.moc"

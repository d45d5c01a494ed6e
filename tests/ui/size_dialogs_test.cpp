// The size dialogs from the user's side: the save-reduced dialog's percent, width and
// height and the animated GIF dialog's width and height follow each other as they are
// typed, and save reduced writes the picture at the chosen size, kernel and format.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "anim_gif_dialog.h"
#include "app/document_setup.h"
#include "app/export_jobs.h"
#include "document_controller.h"
#include "format/image_reader.h"
#include "image/layer.h"
#include "image/layer_list.h"
#include "main_window.h"
#include "scripted_dialogs.h"
#include "session/canvas_state.h"

using namespace nibora;
using namespace nibora::ui;

namespace {

QSpinBox* Spin(QDialog* d, int id) { return d->findChild<QSpinBox*>(QString::number(id)); }

// Selects the field's text and types over it, as a user does.
void Type(QDialog* d, int id, const QString& text) {
    QSpinBox* s = Spin(d, id);
    QVERIFY(s);
    s->setFocus();
    QTest::keyClick(s, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(s, text);
}

void Click(QDialog* d, QDialogButtonBox::StandardButton which) {
    auto* box = d->findChild<QDialogButtonBox*>();
    QVERIFY(box && box->button(which));
    QTest::mouseClick(box->button(which), Qt::LeftButton);
}

// Runs script on the modal dialog once the event loop shows it.
void WhenShown(const std::function<void(QDialog*)>& script) {
    QTimer::singleShot(0, [script] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        script(d);
        if (d->isVisible()) d->reject();  // a failed check must not leave the dialog open
    });
}

}  // namespace

class SizeDialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Application> app_;
    ScriptedDialogs* dialogs_ = nullptr;

private slots:
    // A 300 x 200 canvas with one layer moved off the tile grid to negative coordinates,
    // holding a dark block at canvas (100..159, 60..99).
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        app_ = StartScripted(dir_->path(), dialogs_);
        QVERIFY(app_);
        CanvasState& s = app_->State();
        QVERIFY(NewDocumentOrBlank(s, 300, 200, 150).MessageId() == 0);
        Layer* layer = s.doc.layers.Bottom();
        layer->image.MoveOrigin(-37, -21, true);
        for (int y = 60; y < 100; ++y)
            for (int x = 100; x < 160; ++x) layer->image.SetPixelRaw(x, y, 255);
        app_->Window()->RefreshAll();
    }
    void cleanup() {
        app_.reset();
        dir_.reset();
    }

    void fieldsFollowEachOther() {
        struct Case {
            const char* what;
            int dialog;    // 534 save reduced, 535 animated GIF
            int field;     // 1201 percent, 1202 width, 1203 height
            QString typed;
            int percent, width, height;  // percent -1: the dialog has none
        };
        const Case cases[] = {
            {"percent sets both sides", 534, 1201, QStringLiteral("50"), 50, 150, 100},
            {"width sets height and percent", 534, 1202, QStringLiteral("151"), 50, 151, 101},
            {"height sets width, halves round up", 534, 1203, QStringLiteral("1"), 1, 2, 1},
            {"animated GIF: width sets height", 535, 1202, QStringLiteral("151"), -1, 151, 101},
            {"animated GIF: height sets width", 535, 1203, QStringLiteral("3"), -1, 5, 3},
        };
        for (const Case& c : cases) {
            bool checked = false;
            WhenShown([&](QDialog* d) {
                Type(d, c.field, c.typed);
                if (c.percent >= 0) QCOMPARE(Spin(d, 1201)->value(), c.percent);
                QCOMPARE(Spin(d, 1202)->value(), c.width);
                QCOMPARE(Spin(d, 1203)->value(), c.height);
                checked = true;
                Click(d, QDialogButtonBox::Cancel);
            });
            if (c.dialog == 534) {
                ReducedSaveRequest request;
                QVERIFY(!app_->Ui().AskSaveReduced(app_->Window(), 300, 200, request));
            } else {
                AnimGifOptions options;
                options.width = 300;
                options.height = 200;
                AnimGifDialog dialog(app_->Window(), app_->Ui(), options, 300, 200);
                QCOMPARE(dialog.exec(), int(QDialog::Rejected));
            }
            QVERIFY2(checked, c.what);
        }
    }

    void saveReducedWritesTheChosenPicture() {
        const QString path = dir_->filePath(QStringLiteral("small.png"));
        dialogs_->savePath = path;
        app_->Config().exOut.resize = 0x00;  // Lanczos2, BMP
        WhenShown([](QDialog* d) {
            QCOMPARE(d->objectName(), QStringLiteral("534"));
            Type(d, 1201, QStringLiteral("50"));
            auto* method = d->findChild<QComboBox*>(QStringLiteral("1301"));
            auto* format = d->findChild<QComboBox*>(QStringLiteral("1302"));
            QVERIFY(method && format);
            QCOMPARE(method->currentIndex(), 0);
            QCOMPARE(format->currentIndex(), 0);
            method->setFocus();
            QTest::keyClick(method, Qt::Key_Down);  // Lanczos3
            format->setFocus();
            QTest::keyClick(format, Qt::Key_Down);  // PNG
            Click(d, QDialogButtonBox::Ok);
        });
        QVERIFY(app_->Window()->Dispatch(10005));
        QVERIFY2(dialogs_->errors.isEmpty(), qPrintable(dialogs_->errors.join(QLatin1Char('\n'))));
        QCOMPARE(dialogs_->saveAsks, 1);
        QCOMPARE(dialogs_->saveSuffix, QStringLiteral("png"));
        QCOMPARE(app_->Config().exOut.resize, uint8_t{0x11});
        QCOMPARE(QString::fromStdString(app_->Config().env.saveDir), dir_->path());

        LoadedImage out;
        QVERIFY(loadImage(path.toStdString(), out) == ReadResult::Ok);
        QCOMPARE(out.image.Width(), 150);
        QCOMPARE(out.image.Height(), 100);
        QCOMPARE(out.dpi, 150);
        QVERIFY((out.image.GetPixel(65, 40) & 0xFF) < 40);    // inside the block
        QVERIFY((out.image.GetPixel(10, 10) & 0xFF) > 215);   // paper
        QVERIFY((out.image.GetPixel(140, 90) & 0xFF) > 215);
        // The document stays what it was: no path, not modified.
        QVERIFY(app_->documentPath.isEmpty());
        QVERIFY(!DocumentController::IsModified(*app_));
    }

    void cancelWritesNothing() {
        dialogs_->savePath = dir_->filePath(QStringLiteral("never.bmp"));
        const uint8_t before = app_->Config().exOut.resize;
        WhenShown([](QDialog* d) {
            Type(d, 1201, QStringLiteral("20"));
            Click(d, QDialogButtonBox::Cancel);
        });
        QVERIFY(app_->Window()->Dispatch(10005));
        QCOMPARE(dialogs_->saveAsks, 0);
        QCOMPARE(app_->Config().exOut.resize, before);
        QVERIFY(!QFile::exists(dialogs_->savePath));
    }
};

QTEST_MAIN(SizeDialogsTest)
#include "size_dialogs_test.moc"

// The PSD and sibling-format flows of the main window: save in a format writes the
// layers drawn with the mouse, the merged-PSD command asks its mode and writes the print
// file without touching the document's path, open recognises the files by their content,
// and a damaged PSD leaves the document, its path and its history as they were.
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <vector>

#include "application.h"
#include "canvas_widget.h"
#include "document_controller.h"
#include "image/layer.h"
#include "main_window.h"
#include "scripted_dialogs.h"

using namespace nibora;
using namespace nibora::ui;

// Drives the application through its real window: synthetic mouse strokes put ink on the current
// layer, numeric commands are dispatched, and scripted dialogs supply the answers a user would
// give. Every test starts from a fresh application in its own temporary directory with one stroke
// already drawn at y 200, and the dialog fields must be set before the command that reads them.
// Results are read back from the layer's pixels, the bytes on disk, the document path, the
// modified flag and the collected errors.
class PsdFlowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Declared after dir_, so implicit destruction also ends the application before its directory
    // is removed.
    std::unique_ptr<Application> app_;
    // Not owned here; init gets it anew through StartScripted for each test.
    ScriptedDialogs* dialogs_ = nullptr;

    MainWindow* Window() { return app_->Window(); }
    CanvasWidget* Canvas() { return Window()->Canvas(); }
    QPoint At(int cx, int cy) {
        const ViewPoint p = app_->View().CanvasToWindow(cx, cy);
        return QPoint(p.x, p.y);
    }
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, from);
        // Multiplying before dividing makes the tenth move land exactly on the end point, so the
        // release adds no further travel.
        for (int i = 1; i <= 10; ++i) QTest::mouseMove(Canvas(), from + (to - from) * i / 10);
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, to);
    }
    int Ink(int x, int y) { return app_->State().doc.currentLayer->image.GetPixel(x, y); }
    // A file that cannot be opened gives an empty array, which then fails the callers' signature
    // checks.
    QByteArray FileBytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        app_ = StartScripted(dir_->path(), dialogs_);
        // Window() dereferences app_, so a failed start has to stop here.
        QVERIFY(app_);
        QVERIFY(QTest::qWaitForWindowExposed(Window()));
        Drag(At(100, 200), At(290, 200));
        QVERIFY(Ink(200, 200) > 0);
    }
    void cleanup() {
        app_.reset();
        dir_.reset();
    }

    void SaveInFormatsAndOpenByContent() {
        // The second pass saves the document the first one reopened, so its ink has been through
        // both formats.
        for (const auto& [command, name] : {std::pair{10054, "doc.psd"}, std::pair{10050, "doc.cvd"}}) {
            dialogs_->savePath = dir_->filePath(QString::fromLatin1(name));
            QVERIFY(Window()->Dispatch(command));
            QCOMPARE(app_->documentPath, dialogs_->savePath);
            QVERIFY(!DocumentController::IsModified(*app_));
            // Renamed, the file still opens by what it holds.
            const QString renamed = dir_->filePath(QStringLiteral("copy_%1.dat").arg(QLatin1String(name)));
            QVERIFY(QFile::copy(dialogs_->savePath, renamed));
            QCOMPARE(Window()->OpenFlow(renamed, false), 0);
            QCOMPARE(app_->documentPath, renamed);
            QVERIFY(Ink(200, 200) > 0);
            // Blank paper 50 rows above the stroke shows that the reopened layer is not simply
            // filled.
            QCOMPARE(Ink(200, 150), 0);
        }
        QVERIFY(dialogs_->errors.isEmpty());
    }

    void MergedPsdKeepsTheDocumentPath() {
        const QString own = dir_->filePath(QStringLiteral("own.nbd"));
        dialogs_->savePath = own;
        QVERIFY(Window()->Dispatch(10004));
        // Drawn after the save, so the document is modified before the export and must still be
        // afterwards.
        Drag(At(100, 250), At(290, 250));
        QVERIFY(DocumentController::IsModified(*app_));
        // Starts from the opposite of the scripted answer, so the 1 found later can only come from
        // the dialog.
        app_->Config().exOut.combPsd = 0;

        const QString print = dir_->filePath(QStringLiteral("print.psd"));
        dialogs_->savePath = print;
        dialogs_->mergedPsdEightBit = true;
        QVERIFY(Window()->Dispatch(10011));
        QCOMPARE(dialogs_->mergedPsdAsks, 1);
        QVERIFY(!dialogs_->mergedPsdShown);  // the stored mode was offered
        QCOMPARE(app_->Config().exOut.combPsd, uint8_t{1});
        const QByteArray bytes = FileBytes(print);
        QVERIFY(bytes.startsWith("8BPS"));
        // The PSD header is big-endian: bytes 12 and 13 hold the channel count, 22 and 23 the
        // depth, and small values sit in the second byte.
        QCOMPARE(int(uchar(bytes[13])), 1);  // one channel
        QCOMPARE(int(uchar(bytes[23])), 8);
        QCOMPARE(app_->documentPath, own);
        QVERIFY(DocumentController::IsModified(*app_));
        QCOMPARE(app_->Config().env.saveDir, dir_->path().toStdString());

        // Cancelling the mode writes nothing; a folder that cannot be written reports 41011.
        dialogs_->mergedPsdAnswer = false;
        dialogs_->savePath = dir_->filePath(QStringLiteral("never.psd"));
        Window()->Dispatch(10011);
        QVERIFY(!QFile::exists(dialogs_->savePath));
        dialogs_->mergedPsdAnswer = true;
        // The subfolder is never created, so the file cannot be opened for writing.
        dialogs_->savePath = dir_->filePath(QStringLiteral("missing/print.psd"));
        Window()->Dispatch(10011);
        QCOMPARE(dialogs_->errors, QStringList{QString::fromStdString(app_->Texts().ErrorText(41011))});
    }

    void DamagedPsdLeavesTheDocument() {
        const QString own = dir_->filePath(QStringLiteral("own.psd"));
        dialogs_->savePath = own;
        QVERIFY(Window()->Dispatch(10054));
        // This stroke exists only in memory; finding it at the end rules out a reload from
        // own.psd.
        Drag(At(100, 250), At(290, 250));
        QByteArray bytes = FileBytes(own);
        const qsizetype record = bytes.indexOf("8BIMnorm");  // in the first layer record
        QVERIFY(record > 0);
        // Keeps the 8 matched bytes and 12 more, so the file header stays valid and reading fails
        // only inside the layer data.
        bytes.truncate(record + 20);
        const QString damaged = dir_->filePath(QStringLiteral("damaged.psd"));
        QFile out(damaged);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        const Layer* layer = app_->State().doc.currentLayer;

        QCOMPARE(Window()->OpenFlow(damaged, false), 6);
        QCOMPARE(dialogs_->errors, QStringList{QString::fromStdString(app_->Texts().ErrorText(41001))});
        QVERIFY(app_->State().doc.currentLayer == layer);
        QCOMPARE(app_->documentPath, own);
        QVERIFY(DocumentController::IsModified(*app_));
        QVERIFY(Ink(200, 250) > 0);
    }
};

QTEST_MAIN(PsdFlowTest)
#include "psd_flow_test.moc"

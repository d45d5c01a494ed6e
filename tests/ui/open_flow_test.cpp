// Opening a file that fails: a file refused at its header leaves the document, its path
// and its undo history as they were; a file that fails after the old document was cleared
// leaves what was read shown untitled with an empty history, so Ctrl+S asks for a name
// instead of overwriting the old file. The canvas shows the document the open left.
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <vector>

#include "scripted_dialogs.h"
#include "doc/document_ops.h"
#include "app/file_jobs.h"
#include "application.h"
#include "canvas_widget.h"
#include "dialogs.h"
#include "document_controller.h"
#include "image/layer.h"
#include "main_window.h"
#include "util/atomic_file.h"
#include "util/whole_file.h"

using namespace nibora;
using namespace nibora::ui;

namespace {


// A document of the given size with ink across row 50 of its first layer and across row
// 250 and the last row of its second layer, whose last tile then fails its checksum.
void WriteDamagedSecondLayer(const QString& path, int w, int h) {
    CanvasState doc;
    QVERIFY(NewCanvas(doc, w, h, 96, true));
    Layer* second = doc.doc.layers.CreateLayer(w, h);
    for (int x = 0; x < w; ++x) {
        doc.doc.layers.Bottom()->image.SetPixelRaw(x, 50, 255);
        second->image.SetPixelRaw(x, 250, 255);
        second->image.SetPixelRaw(x, h - 1, 255);
    }
    NullProgress p;
    QVERIFY(SaveFile(doc, path.toStdString(), p));
    std::vector<uint8_t> bytes;
    QVERIFY(ReadWholeFile(path.toStdString(), bytes) == FileReadResult::Ok);
    bytes.back() ^= 0xFF;  // the checksum that ends the last tile's stream
    QVERIFY(WriteFileAtomic(path.toStdString(), bytes));
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class OpenFlowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Application> app_;
    ScriptedDialogs* dialogs_ = nullptr;
    QString oldPath_;

    MainWindow* Window() { return app_->Window(); }
    CanvasWidget* Canvas() { return Window()->Canvas(); }
    QPoint At(int cx, int cy) {
        const ViewPoint p = app_->View().CanvasToWindow(cx, cy);
        return QPoint(p.x, p.y);
    }
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 10; ++i) QTest::mouseMove(Canvas(), from + (to - from) * i / 10);
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, to);
    }
    // A Ctrl shortcut, once the window is active again after the wait dialog.
    void CtrlKey(Qt::Key key) {
        QVERIFY(QTest::qWaitForWindowActive(Window()));
        QTest::keyClick(Canvas(), key, Qt::ControlModifier);
    }
    // Every pixel of every layer, top layer first.
    std::vector<int> Pixels() {
        const CanvasState& s = app_->State();
        std::vector<int> v;
        for (const Layer* l = s.doc.layers.Top(); l; l = l->below)
            for (int y = 0; y < s.doc.height; ++y)
                for (int x = 0; x < s.doc.width; ++x) v.push_back(l->image.GetPixel(x, y));
        return v;
    }
    int Ink(int x, int y) { return app_->State().doc.currentLayer->image.GetPixel(x, y); }
    // The grey level the canvas window shows at a canvas pixel; -1 outside the window.
    int Shown(const QImage& shot, int cx, int cy) {
        const QPoint p = At(cx, cy);
        return shot.rect().contains(p) ? qGray(shot.pixel(p)) : -1;
    }
    bool ShownDark(const QImage& shot, int cx, int cy) { return Shown(shot, cx, cy) >= 0 && Shown(shot, cx, cy) < 128; }
    bool ShownLight(const QImage& shot, int cx, int cy) { return Shown(shot, cx, cy) >= 128; }

private slots:
    // A saved document (ink across row 200) with one more stroke since (row 250) in its
    // undo history.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        app_ = StartScripted(dir_->path(), dialogs_);
        QVERIFY(app_);
        dialogs_->answer = QMessageBox::Yes;  // "overwrite?"
        QVERIFY(QTest::qWaitForWindowExposed(Window()));
        QVERIFY(app_->State().doc.width >= 300 && app_->State().doc.height >= 300);

        Drag(At(100, 200), At(290, 200));
        oldPath_ = dir_->filePath(QStringLiteral("old.nbd"));
        dialogs_->savePath = oldPath_;
        QVERIFY(Window()->Dispatch(10004));
        Drag(At(100, 250), At(290, 250));
        QVERIFY(Ink(200, 250) > 0);
        QVERIFY(DocumentController::IsModified(*app_));
        dialogs_->savePath.clear();
        dialogs_->saveAsks = 0;
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Nibora2 - ") + oldPath_);
    }
    void cleanup() {
        app_.reset();
        dir_.reset();
    }

    void DamagedSecondLayerIsShownUntitledWithoutHistory() {
        CanvasState& s = app_->State();
        const QString damaged = dir_->filePath(QStringLiteral("damaged.nbd"));
        WriteDamagedSecondLayer(damaged, s.doc.width, s.doc.height);
        const QByteArray saved = FileBytes(oldPath_);

        QCOMPARE(Window()->OpenFlow(damaged, false), 6);
        QCOMPARE(dialogs_->errors, QStringList{QString::fromStdString(app_->Texts().ErrorText(41001))});
        QCOMPARE(s.doc.layers.Count(), 2);
        QVERIFY(s.doc.currentLayer == s.doc.layers.Top());
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Nibora2 - new"));
        QVERIFY(app_->documentPath.isEmpty());
        QVERIFY(!DocumentController::IsModified(*app_));

        // The canvas shows what was read, not the old picture.
        const QImage shot = Canvas()->grab().toImage();
        QVERIFY(ShownDark(shot, 200, 50));
        QVERIFY(ShownDark(shot, 200, 250));
        QVERIFY(ShownLight(shot, 200, 200));

        // Undo has no records of the old layers to apply to these.
        QCOMPARE(s.undo.UndoCount(), 0);
        const std::vector<int> read = Pixels();
        CtrlKey(Qt::Key_Z);
        QCOMPARE(s.doc.layers.Count(), 2);
        QVERIFY(Pixels() == read);

        // Ctrl+S asks for a name; cancelling it leaves the old file as it was.
        CtrlKey(Qt::Key_S);
        QCOMPARE(dialogs_->saveAsks, 1);
        QCOMPARE(FileBytes(oldPath_), saved);
    }

    void HeaderRefusalKeepsDocumentPathAndHistory() {
        CanvasState& s = app_->State();
        const Layer* layer = s.doc.currentLayer;
        const QString refused = dir_->filePath(QStringLiteral("v2.nbd"));
        std::ofstream(refused.toStdString(), std::ios::binary) << std::string("NBRWDAT\x02", 8);

        QCOMPARE(Window()->OpenFlow(refused, false), 3);
        QCOMPARE(dialogs_->errors, QStringList{QString::fromStdString(app_->Texts().ErrorText(41004))});
        QVERIFY(s.doc.currentLayer == layer);
        QCOMPARE(app_->documentPath, oldPath_);
        QCOMPARE(Window()->windowTitle(), QStringLiteral("Nibora2 - ") + oldPath_);
        QVERIFY(DocumentController::IsModified(*app_));
        const QImage shot = Canvas()->grab().toImage();
        QVERIFY(ShownDark(shot, 200, 200));
        QVERIFY(ShownDark(shot, 200, 250));

        // The history still undoes the last stroke; Ctrl+S overwrites the old file.
        CtrlKey(Qt::Key_Z);
        QCOMPARE(Ink(200, 250), 0);
        QVERIFY(Ink(200, 200) > 0);
        CtrlKey(Qt::Key_S);
        QCOMPARE(dialogs_->saveAsks, 0);
        QVERIFY(!DocumentController::IsModified(*app_));
    }
};

QTEST_MAIN(OpenFlowTest)
#include "open_flow_test.moc"

// Pictures through the system clipboard of the offscreen platform: the current layer out
// with its alpha and back as a new layer unchanged, the whole image out without alpha
// (refused by the 32-bit paste, taken by the colour paste), oversized pictures refused,
// and a new document made from the clipboard.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "application.h"
#include "main_window.h"
#include "scripted_dialogs.h"

using namespace nibora;
using namespace nibora::ui;

// Commands are sent to the main window by number, as a menu would send them, and the results are
// read from the live document. Every test begins with a new application and a new folder.
class ClipboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Application> app_;
    ScriptedDialogs* dialogs_ = nullptr;

    // Called from init, so when the start fails Qt Test does not go on to run the test itself.
    void Start() {
        dir_ = std::make_unique<QTemporaryDir>();
        app_ = StartScripted(dir_->path(), dialogs_);
        QVERIFY(app_);
    }
    Document& Doc() { return app_->State().doc; }
    bool Run(int command) { return app_->Window()->Dispatch(command); }

private slots:
    void init() { Start(); }
    // The folder stays until the next Start replaces it, by which time the application using it is
    // gone.
    void cleanup() { app_.reset(); }

    void LayerOutAndBackKeepsEveryValue() {
        // Kept as a pointer to the source layer, because the paste makes the new layer the current
        // one.
        Layer* layer = Doc().currentLayer;
        QVERIFY(layer);
        // Writes each value from 0 to 255 once and wraps to the next row when the document is
        // narrower than that: at width 100, x = 250 lands on column 50 of row 5 with value 250.
        for (int x = 0; x < 256; ++x) layer->image.SetPixelRaw(x % Doc().width, 3 + x / Doc().width, x);
        // A pixel in the last corner shows that the layer goes out at its full size.
        layer->image.SetPixelRaw(Doc().width - 1, Doc().height - 1, 77);
        QVERIFY(Run(10104));
        QVERIFY(QGuiApplication::clipboard()->image().hasAlphaChannel());
        const int layers = Doc().layers.Count();
        QVERIFY(Run(10107));
        QCOMPARE(Doc().layers.Count(), layers + 1);
        const TileImage& pasted = Doc().currentLayer->image;
        for (int y = 0; y < Doc().height; y += 1)
            for (int x = 0; x < Doc().width; ++x)
                if (pasted.GetPixel(x, y) != layer->image.GetPixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("differs at %1,%2").arg(x).arg(y)));
    }

    void WholeImageIsRefusedFrom32BitsAndTakenByColour() {
        Doc().currentLayer->colour = 0x000000;
        for (int x = 10; x < 20; ++x) Doc().currentLayer->image.SetPixelRaw(x, 5, 255);
        QVERIFY(Run(10105));
        QVERIFY(!QGuiApplication::clipboard()->image().hasAlphaChannel());
        const int layers = Doc().layers.Count();
        dialogs_->errors.clear();
        // Run still returns true for a refused paste: the command was handled. The refusal shows
        // in the error list and the unchanged layer count.
        QVERIFY(Run(10107));
        QCOMPARE(dialogs_->errors.size(), 1);  // not 32 bits
        QCOMPARE(Doc().layers.Count(), layers);
        QVERIFY(Run(10106));
        QCOMPARE(Doc().layers.Count(), layers + 1);
        QCOMPARE(Doc().currentLayer->image.GetPixel(12, 5), 255);  // black: full coverage
        QCOMPARE(Doc().currentLayer->image.GetPixel(12, 6), 0);    // white paper: none
    }

    void OversizedPictureIsRefusedAndAPictureOpensAsADocument() {
        // Only the width is too large; at one row high the picture itself stays small.
        QImage wide(10000, 1, QImage::Format_RGB32);
        wide.fill(Qt::black);
        QGuiApplication::clipboard()->setImage(wide);
        const int layers = Doc().layers.Count();
        dialogs_->errors.clear();
        QVERIFY(Run(10106));
        QCOMPARE(dialogs_->errors, QStringList{QStringLiteral("ｲﾒｰｼﾞｻｲｽﾞが大きすぎます")});
        QCOMPARE(Doc().layers.Count(), layers);

        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.setPixel(4, 7, qRgb(0, 0, 0));
        QGuiApplication::clipboard()->setImage(picture);
        QVERIFY(Run(10002));
        // The new document takes its size from the picture and starts with a single layer, and
        // black and white become coverage 255 and 0 as in the colour paste.
        QCOMPARE(Doc().width, 30);
        QCOMPARE(Doc().height, 20);
        QCOMPARE(Doc().layers.Count(), 1);
        QCOMPARE(Doc().currentLayer->image.GetPixel(4, 7), 255);
        QCOMPARE(Doc().currentLayer->image.GetPixel(5, 7), 0);
    }
};

QTEST_MAIN(ClipboardTest)
#include "clipboard_test.moc"

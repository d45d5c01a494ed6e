// Animation from the user's side: edit mode with the onion skin, the test player opened
// with F9 and ended by a key, and the animated GIF and numbered output from the menu.
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "anim_player_window.h"
#include "application.h"
#include "canvas_widget.h"
#include "doc/document_ops.h"
#include "main_window.h"
#include "scripted_dialogs.h"
#include "session/canvas_state.h"
#include "view/view_flags.h"

using namespace nibora;
using namespace nibora::ui;

// Qt Test runs init and cleanup around each test slot, so every test starts with a new
// application, folder and six-layer document. The helpers stay outside the slots section, or they
// would run as tests.
class AnimationTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Declared after dir_ and so destroyed before it, the same order as in cleanup.
    std::unique_ptr<Application> app_;
    // Set by StartScripted in init and not deleted here. Tests store their answers in it before
    // they dispatch a command.
    ScriptedDialogs* dialogs_ = nullptr;

    // Six layers bottom up: common, then five normal frames, each with a short line of its
    // own; the second frame stays three ticks. The current layer is the third.
    void MakeSixFrames() {
        Document& doc = app_->State().doc;
        while (doc.layers.Count() < 6) QVERIFY(NewLayer(doc, false) == DocResult::Changed);
        int position = 0;
        for (Layer* l = doc.layers.Bottom(); l; l = l->above, ++position) {
            l->frameKind = position == 0 ? kFrameCommon : kFrameNormal;
            l->frameTicks = position == 2 ? 3 : 1;
            // Each line lies on a row of its own, starting at x = 10 + 20 * position and y = 50 +
            // 10 * position, so a test can probe one layer by its first pixel: position 3 is at
            // (70, 80).
            for (int i = 0; i < 40; ++i) l->image.SetPixelRaw(10 + i + position * 20, 50 + position * 10, 255);
        }
        SetCurrent(doc, doc.layers.IndexOf(doc.layers.LayerAtFromBottom(2)), false);
        app_->Window()->RefreshAll();
    }

    // F9 hands back no pointer, so the player is looked up among the visible top-level windows;
    // null when none is open.
    AnimPlayerWindow* Player() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<AnimPlayerWindow*>(w); p && p->isVisible()) return p;
        }
        return nullptr;
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        app_ = StartScripted(dir_->path(), dialogs_);
        QVERIFY(app_);
        // Key clicks and focus checks need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(app_->Window()));
        MakeSixFrames();
    }

    void cleanup() {
        // The application goes first, while the folder it was started with still exists.
        app_.reset();
        dir_.reset();
    }

    void editModeShowsTheOnionSkin() {
        CanvasState& s = app_->State();
        // Taken before edit mode is switched on, as the colour to compare the tinted frame with.
        const uint32_t normal = s.canvasImage.GetPixel(10 + 3 * 20, 50 + 3 * 10);
        QVERIFY(app_->Window()->Dispatch(10414));
        QVERIFY(app_->Config().env.etcViewFlag & kViewFlagAnimEdit);
        QVERIFY(s.animationEdit);
        // The frame after the current one: red at half strength, not the layer's black.
        const uint32_t next = s.canvasImage.GetPixel(10 + 3 * 20, 50 + 3 * 10) & 0xFFFFFF;
        QVERIFY(next != (normal & 0xFFFFFF));
        QVERIFY(((next >> 16) & 0xFF) > (next & 0xFF));
        // The common layer in green.
        const uint32_t common = s.canvasImage.GetPixel(10, 50) & 0xFFFFFF;
        QVERIFY(((common >> 8) & 0xFF) > ((common >> 16) & 0xFF));
        // A frame three before the current one is not drawn.
        QCOMPARE(s.canvasImage.GetPixel(10 + 5 * 20, 50 + 5 * 10) & 0xFFFFFF, 0xFFFFFFu);
        // The same command switches the mode off again.
        QVERIFY(app_->Window()->Dispatch(10414));
        QVERIFY(!s.animationEdit);
    }

    void f9PlaysAndAKeyEnds() {
        app_->Config().anim.testOpt = 30;  // 30 fps
        QTest::keyClick(app_->Window()->Canvas(), Qt::Key_F9);
        AnimPlayerWindow* player = Player();
        QVERIFY(player);
        QVERIFY(QTest::qWaitForWindowExposed(player));
        QVERIFY(QApplication::activeModalWidget() == player);
        // The player may already have advanced, so the test waits for any change of index rather
        // than for a fixed frame.
        const int first = player->Player().ShownIndex();
        QTRY_VERIFY_WITH_TIMEOUT(player->Player().ShownIndex() != first, 10000);
        // The key makes the player window delete itself; a QPointer turns null then, where the raw
        // pointer would dangle.
        QPointer<AnimPlayerWindow> alive(player);
        QTest::keyClick(player, Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 10000);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QTRY_VERIFY(QApplication::activeWindow() == app_->Window());  // keys go to the canvas again
    }

    void gifFromTheMenu() {
        const QString path = dir_->filePath(QStringLiteral("six.gif"));
        // The path and options must be in place before Dispatch, which runs the dialogs and writes
        // the file before it returns.
        dialogs_->savePath = path;
        dialogs_->animGif = [](AnimGifOptions& o) {
            o.fps = 10;
            o.colourBits = 0;
        };
        QVERIFY(app_->Window()->Dispatch(10007));
        QVERIFY2(dialogs_->errors.isEmpty(), qPrintable(dialogs_->errors.join(QLatin1Char('\n'))));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(6), QByteArray("GIF89a"));
        // The low 11 bits hold the frame rate, so the choice made in the dialog was stored in the
        // configuration.
        QCOMPARE(app_->Config().exOut.animGif1 & 0x7FFu, 10u);
        const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
        // The header and configuration checks above have already run, so only the frame delays go
        // unchecked without the tool.
        if (identify.isEmpty()) QSKIP("ImageMagick identify is not installed");
        QProcess p;
        p.start(identify, {QStringLiteral("-format"), QStringLiteral("%T "), path});
        QVERIFY(p.waitForFinished(30000));
        // GIF delays are in hundredths of a second: one tick at 10 fps is 10, and the three-tick
        // frame is 30. Six layers give five delays because the common layer is not a frame of its
        // own.
        QCOMPARE(QString::fromLatin1(p.readAllStandardOutput()).trimmed(), QStringLiteral("10 30 10 10 10"));
    }

    void numberedOutputFromTheMenu() {
        const QString out = dir_->filePath(QStringLiteral("frames"));
        QVERIFY(QDir().mkpath(out));
        // Capturing out by reference is fine because the callback is used during Dispatch, while
        // out is still alive.
        dialogs_->numberedOutput = [&out](NumberedOutputOptions& o) {
            o.folder = out.toStdString();
            o.prefix = "f";
            o.digits = 2;
            o.firstNumber = 1;
            o.format = NumberedFormat::Png8;
            o.animationFrames = true;
        };
        QVERIFY(app_->Window()->Dispatch(10008));
        // entryList sorts by name, so the comparison does not depend on the order of writing.
        // Again five files come from six layers, numbered from 1 with two digits.
        QCOMPARE(QDir(out).entryList(QDir::Files),
                 QStringList({QStringLiteral("f01.png"), QStringLiteral("f02.png"), QStringLiteral("f03.png"),
                              QStringLiteral("f04.png"), QStringLiteral("f05.png")}));
        // The chosen folder is remembered in the configuration.
        QCOMPARE(QString::fromStdString(app_->Config().exOut.succDir), out);
    }
};

QTEST_MAIN(AnimationTest)
#include "animation_test.moc"

// A drawing survives the program being killed: a child process draws with the mouse,
// autosaves and is killed with SIGKILL; the next start offers the drawing, and accepting
// brings it back untitled and modified with every pixel of the autosave, while declining
// removes it. A clean exit leaves nothing behind.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "app/file_jobs.h"
#include "application.h"
#include "autosave_controller.h"
#include "canvas_widget.h"
#include "document_controller.h"
#include "image/layer.h"
#include "main_window.h"
#include "scripted_dialogs.h"
#include "util/progress.h"

using namespace nibora;
using namespace nibora::ui;

namespace {

constexpr const char* kChildFlag = "--draw-autosave-and-die";

QStringList TempDirEntries(const QString& root) {
    return QDir(root).entryList(QStringList{QStringLiteral("~nibora2*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// The child: draws a stroke, autosaves, keeps a copy of what it drew beside (as a document
// of its own), draws more that no autosave sees, and dies without closing anything.
int DrawAutosaveAndDie(int argc, char** argv, const QString& root, const QString& config) {
    qputenv("TMPDIR", root.toLocal8Bit());
    QApplication qapp(argc, argv);
    ScriptedDialogs* dialogs = nullptr;
    auto app = StartScripted(config, dialogs);
    if (!app || !QTest::qWaitForWindowExposed(app->Window())) return 3;
    CanvasWidget* canvas = app->Window()->Canvas();
    auto stroke = [&](QPoint from, QPoint to) {
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 10; ++i) QTest::mouseMove(canvas, from + (to - from) * i / 10);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
    };
    stroke(QPoint(60, 60), QPoint(220, 140));
    if (!app->Autosave()->SaveNow()) return 4;
    NullProgress progress;
    if (!SaveFile(app->State(), (root + QStringLiteral("/expected.nbd")).toStdString(), progress)) return 5;
    stroke(QPoint(60, 200), QPoint(220, 60));
    std::raise(SIGKILL);
    return 6;
}

}  // namespace

class AutosaveRecoveryTest : public QObject {
    Q_OBJECT

    // Runs the child in root and checks that it was killed.
    void RunChild(const QString& root, const QString& config) {
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QString::fromLatin1(kChildFlag), root, config});
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start();
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }

    QByteArray tmpDir_;
    bool hadTmpDir_ = false;

private slots:
    void initTestCase() {
        hadTmpDir_ = qEnvironmentVariableIsSet("TMPDIR");
        tmpDir_ = qgetenv("TMPDIR");
    }
    // Each test points TMPDIR at a folder of its own; the next one starts from the real one.
    void cleanup() {
        if (hadTmpDir_) {
            qputenv("TMPDIR", tmpDir_);
        } else {
            qunsetenv("TMPDIR");
        }
    }

    void acceptedRecoveryBringsBackTheAutosavedDrawing() {
        QTemporaryDir root, config;
        RunChild(root.path(), config.path());
        QVERIFY(QFile::exists(root.path() + QStringLiteral("/expected.nbd")));

        qputenv("TMPDIR", root.path().toLocal8Bit());
        ScriptedDialogs* dialogs = nullptr;
        auto app = StartScripted(config.path(), dialogs, QString(),
                                 [](ScriptedDialogs& d) { d.answer = QMessageBox::Yes; });
        QVERIFY(app);
        QCOMPARE(dialogs->questions, 1);
        QVERIFY(dialogs->errors.isEmpty());
        QVERIFY(app->documentPath.isEmpty());
        QVERIFY(DocumentController::IsModified(*app));

        CanvasState expected;
        NullProgress progress;
        QCOMPARE(OpenFile(expected, (root.path() + QStringLiteral("/expected.nbd")).toStdString(), progress),
                 ReadResult::Ok);
        const Document& got = app->State().doc;
        QCOMPARE(got.layers.Count(), expected.doc.layers.Count());
        const TileImage& a = got.layers.Bottom()->image;
        const TileImage& b = expected.doc.layers.Bottom()->image;
        int inked = 0, differ = 0;
        for (int y = 0; y < got.height; ++y) {
            for (int x = 0; x < got.width; ++x) {
                inked += b.GetPixel(x, y) != 0;
                differ += a.GetPixel(x, y) != b.GetPixel(x, y);
            }
        }
        QVERIFY(inked > 100);
        QCOMPARE(differ, 0);

        // Saving it where the user wants removes the recovered copy.
        const std::filesystem::path recovered = app->TempDir() / kRecoveredName;
        QVERIFY(std::filesystem::exists(recovered));
        dialogs->savePath = config.path() + QStringLiteral("/kept.nbd");
        QVERIFY(app->Window()->SaveFlow(false, -1));
        QVERIFY(!std::filesystem::exists(recovered));

        app.reset();
        QCOMPARE(TempDirEntries(root.path()), QStringList());  // a clean exit leaves nothing
    }

    void declinedRecoveryRemovesTheDrawing() {
        QTemporaryDir root, config;
        RunChild(root.path(), config.path());
        qputenv("TMPDIR", root.path().toLocal8Bit());
        ScriptedDialogs* dialogs = nullptr;
        auto app = StartScripted(config.path(), dialogs);  // answers No
        QVERIFY(app);
        QCOMPARE(dialogs->questions, 1);
        QVERIFY(!DocumentController::IsModified(*app));
        QVERIFY(!std::filesystem::exists(app->TempDir() / kRecoveredName));
        app.reset();

        // Nothing is offered again.
        app = StartScripted(config.path(), dialogs);
        QVERIFY(app);
        QCOMPARE(dialogs->questions, 0);
    }
};

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], kChildFlag) == 0) {
        return DrawAutosaveAndDie(1, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    AutosaveRecoveryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "autosave_recovery_test.moc"

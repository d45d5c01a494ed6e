// The drawing cursor: a cursor file chosen in the environment dialog shows over the canvas
// with its hot spot while the brush or the dot tool is chosen, is loaded again at the next
// start, and a file that cannot be read leaves the default cursor.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "canvas_widget.h"
#include "dialog_controls.h"
#include "environment_dialog.h"
#include "main_window.h"
#include "scripted_dialogs.h"

using namespace nibora;
using namespace nibora::ui;

namespace {

// The environment dialog through the Settings menu with cursor entry index picked.
void ChooseCursor(Application& app, int index) {
    QTimer::singleShot(0, [index] {
        auto* dialog = qobject_cast<EnvironmentDialog*>(QApplication::activeModalWidget());
        if (!dialog) qFatal("no environment dialog");
        auto* list = Control<QComboBox>(*dialog, 1303);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < index; ++i) QTest::keyClick(list, Qt::Key_Down);
        Finish(*dialog, true);
    });
    QVERIFY(app.Window()->Dispatch(10500));
}

}  // namespace

class DrawCursorTest : public QObject {
    Q_OBJECT

private slots:
    void ChosenFileShowsForBrushAndDotOnly() {
        QTemporaryDir config, data;
        QVERIFY(QFile::copy(QStringLiteral(NIBORA_TEST_DATA_DIR "/cross.cur"), data.filePath("cross.cur")));
        QFile bad(data.filePath("broken.cur"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a cursor at all");
        bad.close();
        {
            ScriptedDialogs* dialogs = nullptr;
            auto app = StartScripted(config.path(), dialogs, data.path());
            QVERIFY(app);
            CanvasWidget* canvas = app->Window()->Canvas();
            QCOMPARE(canvas->cursor().shape(), Qt::ArrowCursor);
            // Entries: the built-in cursor, broken.cur, cross.cur.
            ChooseCursor(*app, 1);
            QCOMPARE(app->Config().env.cursorName, std::string("broken.cur"));
            QCOMPARE(canvas->cursor().shape(), Qt::ArrowCursor);
            ChooseCursor(*app, 2);
            QCOMPARE(canvas->cursor().shape(), Qt::BitmapCursor);
            QCOMPARE(canvas->cursor().hotSpot(), QPoint(15, 15));
            QCOMPARE(canvas->cursor().pixmap().size(), QSize(32, 32));
            const struct {
                int tool;
                bool drawCursor;
            } tools[] = {{4, false}, {1, true}, {13, false}, {0, true}};
            for (const auto& t : tools) {
                QVERIFY(app->Window()->Dispatch(2000 + t.tool));
                QCOMPARE(canvas->cursor().shape(), t.drawCursor ? Qt::BitmapCursor : Qt::ArrowCursor);
            }
            app->Window()->close();
            app->Shutdown();
        }
        // The next start loads the named file; the built-in entry takes it away again.
        ScriptedDialogs* dialogs = nullptr;
        auto app = StartScripted(config.path(), dialogs, data.path());
        QVERIFY(app);
        QCOMPARE(app->Window()->Canvas()->cursor().shape(), Qt::BitmapCursor);
        ChooseCursor(*app, 0);
        QCOMPARE(app->Config().env.cursorName, std::string());
        QCOMPARE(app->Window()->Canvas()->cursor().shape(), Qt::ArrowCursor);
        app->Window()->close();
        app->Shutdown();
    }
};

QTEST_MAIN(DrawCursorTest)
#include "draw_cursor_test.moc"

// The floating windows at start-up: the first places stay on the screen without the brush
// window covering the layer window, and saved places off every screen come back onto one.
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "app/settings_file.h"
#include "brush_window.h"
#include "layer_window.h"
#include "main_window.h"
#include "option_window.h"
#include "scripted_dialogs.h"
#include "tool_window.h"

using namespace nibora;
using namespace nibora::ui;

namespace {

// Both tests walk this list, so a floating window left out of it has its place checked by neither.
QList<QWidget*> Floating(MainWindow& w) { return {w.Layers(), w.Tools(), w.Options(), w.BrushSettings()}; }

}  // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void FirstPlacesStayOnTheScreenAndApart() {
        // Declared before app, so the folder outlives the application that keeps its config.ini
        // there. It starts empty, which means no saved places are read and the windows get their
        // first ones.
        QTemporaryDir dir;
        ScriptedDialogs* dialogs = nullptr;
        auto app = StartScripted(dir.path(), dialogs);
        QVERIFY(app);
        // The work area leaves out space the desktop reserves, such as a task bar. Frame
        // rectangles are held against it because they include the title bar and borders, which
        // geometry() leaves out.
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        for (QWidget* w : Floating(*app->Window())) {
            QVERIFY2(work.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1 %2,%3 %4x%5 in %6x%7").arg(w->metaObject()->className()).arg(w->frameGeometry().x()).arg(w->frameGeometry().y()).arg(w->frameGeometry().width()).arg(w->frameGeometry().height()).arg(work.width()).arg(work.height())));
        }
        QVERIFY(!app->Window()->BrushSettings()->frameGeometry().intersects(app->Window()->Layers()->frameGeometry()));
        app->Window()->close();
        app->Shutdown();
    }

    void SavedPlacesOffEveryScreenComeBack() {
        QTemporaryDir dir;
        Settings settings;
        WindowLayout layout;
        layout.mainLeft = 20;
        layout.mainTop = 20;
        layout.mainRight = 500;
        layout.mainBottom = 400;
        // Only x is far out here, while the layer window is off in both directions and the option
        // window only in y.
        layout.toolX = 6000;
        layout.toolY = 40;
        layout.layerX = -4000;
        layout.layerY = -4000;
        // Edges, not sizes: 400 - 100 by 5300 - 5000 gives the 300 x 300 expected at the end, so
        // the window may be moved but not resized.
        layout.optLeft = 100;
        layout.optTop = 5000;
        layout.optRight = 400;
        layout.optBottom = 5300;
        // The top left corner is already on the screen, so moving alone cannot bring the bottom
        // edge at 3010 inside; the height has to shrink.
        layout.brushLeft = 10;
        layout.brushTop = 10;
        layout.brushRight = 210;
        layout.brushBottom = 10 + 3000;  // taller than the screen
        // Must come before StartScripted, which takes the same folder and reads the places at
        // start-up.
        QVERIFY(WriteSettings((dir.path() + "/config.ini").toStdString(), settings, layout));
        ScriptedDialogs* dialogs = nullptr;
        auto app = StartScripted(dir.path(), dialogs);
        QVERIFY(app);
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        for (QWidget* w : Floating(*app->Window())) {
            QVERIFY2(work.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1 %2,%3 %4x%5 in %6x%7").arg(w->metaObject()->className()).arg(w->frameGeometry().x()).arg(w->frameGeometry().y()).arg(w->frameGeometry().width()).arg(w->frameGeometry().height()).arg(work.width()).arg(work.height())));
        }
        // A window that fits keeps its size.
        QCOMPARE(app->Window()->Options()->geometry().size(), QSize(300, 300));
        app->Window()->close();
        app->Shutdown();
    }
};

QTEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"

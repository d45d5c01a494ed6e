// Values out of range in the settings dialogs, typed and confirmed through the menu
// commands: a field that has a message refuses OK with it, keeps the dialog open with the
// focus on the field and stores nothing; any other field is stored clamped. config.ini
// never receives a value out of range.
#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "app/settings_file.h"
#include "dialog_controls.h"
#include "main_window.h"
#include "scripted_dialogs.h"

using namespace nibora;
using namespace nibora::ui;

// Runs a table of cases through one running application, each opening its dialog by dispatching a
// menu command. A zero timer queued before the dispatch does the typing inside the dialog's modal
// loop and hands its findings out through captured locals, which are checked once the command
// returns. The settings carry over: each case compares with a copy taken just before it, so
// earlier clamped values stay in. At the end the application is shut down, and the file it wrote
// is read back.
class FieldRangeTest : public QObject {
    Q_OBJECT

private slots:
    void OutOfRangeValuesAreRefusedWithTheirMessageOrClamped() {
        const QString tooLarge = QStringLiteral("ｲﾒｰｼﾞｻｲｽﾞが大きすぎます");
        const struct {
            const char* what;
            int command;
            int tab;  // -1: the dialog has no tabs
            int page, control;
            QString typed;
            QString message;  // empty: no message, the value is clamped
            std::function<void(Settings&)> clamped;
        } cases[] = {
            {"new image width", 10000, -1, 505, 1201, "10000", tooLarge, nullptr},
            {"new image height", 10000, -1, 505, 1202, "99999", tooLarge, nullptr},
            {"default width", 10500, 0, 539, 1201, "10000", "", [](Settings& s) { s.env.defImgW = 9999; }},
            {"undo steps", 10500, 0, 539, 1206, "1", "", [](Settings& s) { s.env.undoCnt = 2; }},
            {"brush step", 10500, 0, 539, 1207, "250", "", [](Settings& s) { s.env.brushSizeAdd = 1000; }},
            {"circle size", 10500, 1, 540, 1201, "0", "", [](Settings& s) { s.env.brushCirSize = 1; }},
            {"grid width", 10502, -1, 504, 1201, "3", "", [](Settings& s) { s.env.gridW = 5; }},
            {"split count", 10502, -1, 504, 1205, "25", "", [](Settings& s) { s.env.gridCouY = 20; }},
        };
        QTemporaryDir dir;
        ScriptedDialogs* dialogs = nullptr;
        auto app = StartScripted(dir.path(), dialogs);
        QVERIFY(app);
        for (const auto& c : cases) {
            qInfo() << c.what;
            // The list is compared as a whole below, so messages of an earlier case must not
            // remain.
            dialogs->errors.clear();
            Settings expected = app->Config();
            bool stayedOpen = false, focused = false;
            // Must be queued before Dispatch, which returns only after the dialog has closed.
            QTimer::singleShot(0, [&] {
                QWidget* dialog = QApplication::activeModalWidget();
                // qFatal, because QVERIFY would only leave the lambda and the modal dialog would
                // stay open.
                if (!dialog) qFatal("no dialog");
                dialog->activateWindow();
                // QApplication::focusWidget() is null while no window of the application is
                // active.
                if (!QTest::qWaitForWindowActive(dialog)) qFatal("dialog not active");
                if (c.tab >= 0) {
                    QTabBar* bar = dialog->findChild<QTabWidget*>(QStringLiteral("1551"))->tabBar();
                    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(c.tab).center());
                }
                // Control ids repeat between pages (1201 is on both 539 and 540), so the search is
                // limited to one page; a dialog without tabs is the page itself.
                QWidget* page = dialog->objectName() == QString::number(c.page)
                                    ? dialog
                                    : dialog->findChild<QWidget*>(QString::number(c.page));
                auto* field = Control<QLineEdit>(*page, c.control);
                Retype(field, c.typed);
                // The focus elsewhere, as after clicking OK.
                dialog->findChild<QDialogButtonBox*>()->setFocus();
                Finish(*dialog, true);
                stayedOpen = dialog->isVisible();
                // A refused field must also have its whole text selected, ready for retyping.
                focused = QApplication::focusWidget() == field && field->selectedText() == c.typed;
                // A refused dialog is still running; without this Cancel, Dispatch would not
                // return.
                if (stayedOpen) Finish(*dialog, false);
            });
            app->Window()->Dispatch(c.command);
            const bool refused = !c.message.isEmpty();
            QCOMPARE(stayedOpen, refused);
            QCOMPARE(focused, refused);
            QCOMPARE(dialogs->errors, refused ? QStringList{c.message} : QStringList{});
            if (c.clamped) c.clamped(expected);
            // For a refused case expected is the untouched copy, so this shows that nothing was
            // stored.
            QVERIFY(app->Config() == expected);
        }
        app->Window()->close();
        app->Shutdown();
        Settings read;
        WindowLayout layout;
        QVERIFY(ReadSettings((dir.path() + "/config.ini").toStdString(), read, layout));
        QCOMPARE(read.env.defImgW, int16_t(9999));
        QCOMPARE(read.env.undoCnt, int16_t(2));
        QCOMPARE(read.env.gridCouY, uint8_t(20));
        QCOMPARE(read.recentNew, app->Config().recentNew);
    }
};

QTEST_MAIN(FieldRangeTest)
#include "field_range_test.moc"

// The new image dialog driven by typing and clicking: pixels and centimetres at a DPI, the
// paper sizes, the recent and registered sizes, what OK stores and what Cancel leaves.
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "dialog_controls.h"
#include "app/new_image_size.h"
#include "app/settings_file.h"
#include "main_window.h"
#include "new_image_dialog.h"
#include "popups.h"
#include "scripted_dialogs.h"

using namespace nibora;
using namespace nibora::ui;

namespace {

// Ctrl+A and Delete, then the text.
void RetypeByKeys(QWidget* edit, const QString& text) {
    // The keys go straight to the given widget, so the same helper serves line edits and the DPI
    // combo box. An empty text types nothing after the Delete and leaves the field blank, which
    // the "zero is one" case uses for its height.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    // One key event per character, so the dialog also sees the unfinished values: "2.54" arrives
    // as "2", "2.", "2.5" and then "2.54".
    QTest::keyClicks(edit, text);
}

void Click(QWidget& dialog, int id) { QTest::mouseClick(Control<QPushButton>(dialog, id), Qt::LeftButton); }

void ClickBox(QWidget& dialog, QDialogButtonBox::StandardButton which) {
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
}

// The order is width and height in pixels, width and height in centimetres, then the DPI, as the
// texts the user sees. Comparing the whole list catches a field that changed when it should have
// stayed.
QStringList Fields(QWidget& dialog) {
    QStringList out;
    for (int id : {1201, 1202, 1203, 1204}) out << Control<QLineEdit>(dialog, id)->text();
    out << Control<QComboBox>(dialog, 1301)->currentText();
    return out;
}

// The settings that the dialog tests start from and compare against. Recent entry 0 and the last
// DPI fill the fields on opening, and registered slot 2 carries its own DPI of 350, different from
// 300, so that taking it over is noticeable.
Settings Sample() {
    Settings s;
    s.recentNew = {PackSize(640, 480), PackSize(800, 600), PackSize(1024, 768),
                   PackSize(100, 200), PackSize(300, 300), PackSize(7, 9)};
    s.env.lastDpi = 300;
    s.newList[2] = {PackSize(1200, 1600), 350};
    return s;
}

}  // namespace

class NewImageDialogTest : public QObject {
    Q_OBJECT

private slots:
    void OpensOnTheFirstRecentSize() {
        ScriptedDialogs dialogs;
        Settings s = Sample();
        NewImageDialog dialog(nullptr, dialogs, s);
        dialog.show();
        // The centimetres are pixels / DPI * 2.54: 640 / 300 * 2.54 = 5.42 and 480 / 300 * 2.54 =
        // 4.06.
        QCOMPARE(Fields(dialog), (QStringList{"640", "480", "5.42", "4.06", "300"}));
        QCOMPARE(Control<QComboBox>(dialog, 1301)->count(), 7);
    }

    void PaperSizeFollowsTheDpi() {
        ScriptedDialogs dialogs;
        Settings s = Sample();
        NewImageDialog dialog(nullptr, dialogs, s);
        dialog.show();
        // The choice is queued before the click that opens the menu, because its zero timer has to
        // fire while the popup is up; without a popup the helper aborts the run.
        ClickNextMenuItem(10003);  // A4
        Click(dialog, 1051);
        // 21.00 / 2.54 * 300 = 2480.3 and 29.70 / 2.54 * 300 = 3507.9, rounded to the nearest
        // pixel.
        QCOMPARE(Fields(dialog), (QStringList{"2480", "3508", "21.00", "29.70", "300"}));
        RetypeByKeys(Control<QComboBox>(dialog, 1301), "150");
        QCOMPARE(Fields(dialog), (QStringList{"1240", "1754", "21.00", "29.70", "150"}));
        RetypeByKeys(Control<QComboBox>(dialog, 1301), "600");
        // The pixels must come from the centimetres and not from the rounded pixels before: 1240 *
        // 4 would give 4960, while 21.00 / 2.54 * 600 = 4960.6 gives 4961.
        QCOMPARE(Fields(dialog), (QStringList{"4961", "7016", "21.00", "29.70", "600"}));
        // Typed centimetres give the pixels.
        RetypeByKeys(Control<QLineEdit>(dialog, 1203), "2.54");
        QCOMPARE(Fields(dialog)[0], "600");
        ClickBox(dialog, QDialogButtonBox::Ok);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The height is still the 7016 of the paper size, since just the width was retyped. The
        // new size goes in front and the former first entry moves to place 1.
        QCOMPARE(s.recentNew[0], PackSize(600, 7016));
        QCOMPARE(s.recentNew[1], PackSize(640, 480));
        QCOMPARE(s.env.lastDpi, int16_t(600));
    }

    void OkStoresAndCancelLeaves() {
        struct Case {
            const char* name;
            QString width, height, dpi;
            bool ok;
            uint32_t recent0;  // recent entry 0 afterwards
            int lastDpi;
            bool refused;      // error 41002, the dialog stays open
        };
        // The limits differ by field: a zero or blank size becomes 1, a DPI of 2400 is stored as
        // 2000, but a width of 10000 is refused with an error and stores nothing. The last case
        // confirms a size equal to the first entry, which must not be entered twice.
        const Case cases[] = {
            {"typed size", "1500", "20", "96", true, PackSize(1500, 20), 96, false},
            {"cancel", "1500", "20", "96", false, PackSize(640, 480), 300, false},
            {"zero is one", "0", "", "72", true, PackSize(1, 1), 72, false},
            {"live dpi over 2000", "50", "50", "2400", true, PackSize(50, 50), 2000, false},
            {"too wide", "10000", "10", "96", true, PackSize(640, 480), 300, true},
            {"same as first", "640", "480", "300", true, PackSize(640, 480), 300, false},
        };
        for (const Case& c : cases) {
            ScriptedDialogs dialogs;
            // Fresh settings for each case, so that a size stored by one does not shift the recent
            // list of the next.
            Settings s = Sample();
            NewImageDialog dialog(nullptr, dialogs, s);
            dialog.show();
            // The DPI goes in first because retyping it can recalculate the pixels, as
            // PaperSizeFollowsTheDpi shows; the width and height typed afterwards then stand.
            RetypeByKeys(Control<QComboBox>(dialog, 1301), c.dpi);
            RetypeByKeys(Control<QLineEdit>(dialog, 1201), c.width);
            RetypeByKeys(Control<QLineEdit>(dialog, 1202), c.height);
            ClickBox(dialog, c.ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
            QCOMPARE(dialog.isVisible(), c.refused);
            QCOMPARE(dialogs.errors.size(), c.refused ? 1 : 0);
            if (c.refused) QCOMPARE(dialogs.errors[0], QStringLiteral("ｲﾒｰｼﾞｻｲｽﾞが大きすぎます"));
            QCOMPARE(s.recentNew[0], c.recent0);
            QCOMPARE(s.env.lastDpi, int16_t(c.lastDpi));
            // Only a new size moves the list.
            QCOMPARE(s.recentNew[1], c.recent0 == PackSize(640, 480) ? PackSize(800, 600) : PackSize(640, 480));
            QCOMPARE(s.newList, Sample().newList);
        }
    }

    void RecentAndRegisteredSizes() {
        ScriptedDialogs dialogs;
        Settings s = Sample();
        NewImageDialog dialog(nullptr, dialogs, s);
        dialog.show();
        // With id 0 the helper finds the item by its text, here entry 2 of the recent list. A
        // recent size has no DPI of its own, so the field stays at 300.
        ClickNextMenuItem(0, "1024 x 768 px");
        Click(dialog, 1052);
        QCOMPARE(Fields(dialog), (QStringList{"1024", "768", "8.67", "6.50", "300"}));

        ClickNextColumnItem(21002);
        Click(dialog, 1053);
        // Slot 2 brings its DPI along, so the centimetres are worked out at 350: 1200 / 350 * 2.54
        // = 8.71.
        QCOMPARE(Fields(dialog), (QStringList{"1200", "1600", "8.71", "11.61", "350"}));

        // "<- set" stores at once, clamped, and stays when the dialog is cancelled.
        RetypeByKeys(Control<QComboBox>(dialog, 1301), "2400");
        RetypeByKeys(Control<QLineEdit>(dialog, 1201), "12345");
        RetypeByKeys(Control<QLineEdit>(dialog, 1202), "1600");
        ClickNextColumnItem(21105);
        Click(dialog, 1053);
        ClickBox(dialog, QDialogButtonBox::Cancel);
        // Item 21105 writes slot 5. The width 12345 is cut to 9999 and the DPI 2400 to 2000,
        // whereas OK refuses a width that is too large.
        QCOMPARE(s.newList[5].size, PackSize(9999, 1600));
        QCOMPARE(s.newList[5].dpi, uint16_t(2000));
        QCOMPARE(s.recentNew, Sample().recentNew);
    }

    void NewCommandMakesTheChosenSize() {
        // Declared before the application so that it is destroyed after it; the folder holds the
        // config.ini read at the end.
        QTemporaryDir dir;
        ScriptedDialogs* dialogs = nullptr;
        auto app = StartScripted(dir.path(), dialogs);
        QVERIFY(app);
        // Dispatch does not return until the modal dialog is closed, so the steps are queued
        // beforehand and run inside the dialog's own event loop.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<NewImageDialog*>(QApplication::activeModalWidget());
            if (!dialog) qFatal("no new image dialog");
            ClickNextMenuItem(10003);
            Click(*dialog, 1051);
            RetypeByKeys(Control<QComboBox>(*dialog, 1301), "300");
            ClickBox(*dialog, QDialogButtonBox::Ok);
        });
        QVERIFY(app->Window()->Dispatch(10000));
        QCOMPARE(app->State().doc.width, 2480);
        QCOMPARE(app->State().doc.height, 3508);
        QCOMPARE(app->State().doc.dpi, 300);
        // The settings are read back after the window is closed and the application shut down, to
        // check what a finished session leaves on disk.
        app->Window()->close();
        app->Shutdown();
        // The recent size and the DPI reach config.ini.
        Settings read;
        WindowLayout layout;
        QVERIFY(ReadSettings((dir.path() + "/config.ini").toStdString(), read, layout));
        QCOMPARE(read.recentNew[0], PackSize(2480, 3508));
        QCOMPARE(read.env.lastDpi, int16_t(300));
    }
};

QTEST_MAIN(NewImageDialogTest)
#include "new_image_dialog_test.moc"

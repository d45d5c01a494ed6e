// The grid settings dialog driven by typing and clicking: OK stores every field clamped
// to its range with the colours, Cancel stores nothing but keeps a "<- set", and a
// registered size fills the width and height.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "dialog_controls.h"
#include "grid_dialog.h"
#include "popups.h"
#include "scripted_dialogs.h"

using namespace nibora;
using namespace nibora::ui;

namespace {

}  // namespace

class GridDialogTest : public QObject {
    Q_OBJECT

private slots:
    void OkStoresClampedAndCancelNothing() {
        struct Field {
            int control;
            QString typed;
        };
        const Field typed[] = {{1201, "3"}, {1202, "20000"}, {1203, "0"}, {1204, "25"}, {1205, "7"}, {1206, "300"}};
        for (const bool ok : {true, false}) {
            ScriptedDialogs dialogs;
            dialogs.colour = 0x123456;
            Settings s;
            GridDialog dialog(nullptr, dialogs, s);
            dialog.show();
            QCOMPARE(Control<QLineEdit>(dialog, 1203)->text(), QStringLiteral("64"));  // 0x40 of GridCol
            for (const Field& f : typed) Retype(Control<QLineEdit>(dialog, f.control), f.typed);
            QTest::mouseClick(Control<QPushButton>(dialog, 1051), Qt::LeftButton);
            Finish(dialog, ok);
            if (ok) dialog.Store(s);
            Settings expected;
            if (ok) {
                expected.env.gridW = 5;
                expected.env.gridH = 9999;
                expected.env.gridCol = 0x01123456;
                expected.env.gridCouX = 20;
                expected.env.gridCouY = 7;
                expected.env.gridCouCol = 0xFFFF00FF;
            }
            QVERIFY(s == expected);
        }
    }

    void RegisteredSizes() {
        ScriptedDialogs dialogs;
        Settings s;
        s.gridList[4] = (32u << 16) | 48u;
        GridDialog dialog(nullptr, dialogs, s);
        dialog.show();
        ClickNextColumnItem(10004);
        QTest::mouseClick(Control<QPushButton>(dialog, 1053), Qt::LeftButton);
        QCOMPARE(Control<QLineEdit>(dialog, 1201)->text(), QStringLiteral("32"));
        QCOMPARE(Control<QLineEdit>(dialog, 1202)->text(), QStringLiteral("48"));
        // "<- set" stores at once, clamped, even when the dialog is then cancelled.
        Retype(Control<QLineEdit>(dialog, 1201), "2");
        ClickNextColumnItem(11001);
        QTest::mouseClick(Control<QPushButton>(dialog, 1053), Qt::LeftButton);
        Finish(dialog, false);
        QCOMPARE(s.gridList[1], (5u << 16) | 48u);
        QCOMPARE(s.env.gridW, int16_t(100));
    }
};

QTEST_MAIN(GridDialogTest)
#include "grid_dialog_test.moc"

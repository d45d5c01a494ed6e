// The key settings dialog driven by key presses on its tree: a key binds to the selected
// command and is taken from the command that had it, an unbindable key clears, "clear
// all" and Cancel; a key assigned through the Settings menu is saved to key.dat at once
// and fires its command after a restart.
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "dialog_controls.h"
#include "app/command_table.h"
#include "input/virtual_key.h"
#include "key_dialog.h"
#include "main_window.h"
#include "scripted_dialogs.h"

using namespace nibora;
using namespace nibora::ui;

namespace {

QTreeWidget* Tree(QWidget& dialog) { return dialog.findChild<QTreeWidget*>(QStringLiteral("1001")); }

// Selects a command's item with a click and presses key on the tree.
void PressOn(KeyDialog& dialog, int command, Qt::Key key) {
    QTreeWidget* tree = Tree(dialog);
    QTreeWidgetItem* item = dialog.Item(command);
    if (!item) qFatal("no item %d", command);
    tree->expandItem(item->parent());
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    if (tree->currentItem() != item) qFatal("item %d not selected", command);
    QTest::keyClick(tree, key);
}

}  // namespace

class KeyDialogTest : public QObject {
    Q_OBJECT

private slots:
    void KeysBindMoveAndClear() {
        Dialogs dialogs;
        KeyTable start;
        QVERIFY(start.Bind(1300, vk::kF1));  // zoom in
        QVERIFY(start.Bind(1002, 'B'));
        KeyDialog dialog(nullptr, dialogs, start);
        dialog.show();
        QCOMPARE(dialog.Item(1300)->text(0), QStringLiteral("1段階拡大 <<F1>>"));

        struct Step {
            int command;
            Qt::Key key;
            int bound;  // the command's key afterwards (0: none)
        };
        const Step steps[] = {
            {1001, Qt::Key_F1, vk::kF1},      // taken from the zoom command
            {1001, Qt::Key_F2, (vk::kF1 + 1)},      // the tool's F1 is freed
            {1002, Qt::Key_Space, 0},         // Space cannot be bound: clears
            {10501, Qt::Key_Home, vk::kHome},
            {1700, Qt::Key_Z, 'Z'},
        };
        for (const Step& s : steps) {
            PressOn(dialog, s.command, s.key);
            QCOMPARE(dialog.Table().KeyForCommand(s.command), s.bound);
        }
        QCOMPARE(dialog.Table().KeyForCommand(1300), 0);
        QCOMPARE(dialog.Table().Command(vk::kF1), uint16_t(0));
        QCOMPARE(dialog.Item(1300)->text(0), QStringLiteral("1段階拡大"));
        QVERIFY(dialog.Item(1001)->text(0).endsWith(QStringLiteral(" <<F2>>")));
        // A branch takes no key.
        Tree(dialog)->setCurrentItem(dialog.Item(1001)->parent());
        QTest::keyClick(Tree(dialog), Qt::Key_F3);
        QCOMPARE(dialog.Table().Command((vk::kF1 + 2)), uint16_t(0));

        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("1051")), Qt::LeftButton);
        QCOMPARE(dialog.Table(), KeyTable{});
        QCOMPARE(dialog.Item(1001)->text(0), QStringLiteral("ﾄﾞｯﾄﾍﾟﾝ"));
    }

    void AssignedKeyFiresAfterARestart() {
        QTemporaryDir dir;
        {
            ScriptedDialogs* dialogs = nullptr;
            auto app = StartScripted(dir.path(), dialogs);
            QVERIFY(app);
            // Cancel first: nothing changes, nothing is written.
            for (const bool ok : {false, true}) {
                QTimer::singleShot(0, [ok] {
                    auto* dialog = qobject_cast<KeyDialog*>(QApplication::activeModalWidget());
                    if (!dialog) qFatal("no key dialog");
                    PressOn(*dialog, 1002, Qt::Key_F5);  // tool: shape fill
                    Finish(*dialog, ok);
                });
                QVERIFY(app->Window()->Dispatch(10501));
                QCOMPARE(app->Keys().KeyForCommand(1002), ok ? vk::kF1 + 4 : 0);
                QCOMPARE(QFileInfo::exists(dir.path() + "/key.dat"), ok);
            }
            QVERIFY(!app->Keys().Modified());
            app->Window()->close();
            app->Shutdown();
        }
        ScriptedDialogs* dialogs = nullptr;
        auto app = StartScripted(dir.path(), dialogs);
        QVERIFY(app);
        QCOMPARE(app->Keys().KeyForCommand(1002), vk::kF1 + 4);
        QVERIFY(app->State().tools.toolNo != 2);
        app->Window()->OnKeyDown(vk::kF1 + 4, Qt::NoModifier);
        QCOMPARE(int(app->State().tools.toolNo), 2);
        app->Window()->close();
        app->Shutdown();
    }
};

QTEST_MAIN(KeyDialogTest)
#include "key_dialog_test.moc"

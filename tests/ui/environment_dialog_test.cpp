// The environment settings dialog driven by typing and clicking on its four pages: OK
// stores every field clamped to its range, Cancel stores nothing, and through the
// Settings menu the values take effect at once and reach config.ini.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

#include "dialog_controls.h"
#include "app/settings_file.h"
#include "environment_dialog.h"
#include "main_window.h"
#include "scripted_dialogs.h"

using namespace nibora;
using namespace nibora::ui;

namespace {

// Looks inside the page first, because pages reuse ids: 1201 is a field on pages 539, 540 and 541.
// It stands beside the two-argument Control of dialog_controls.h and is told apart by the extra
// page number.
template <class W>
W* Control(QWidget& dialog, int page, int id) {
    QWidget* p = dialog.findChild<QWidget*>(QString::number(page));
    W* w = p ? p->findChild<W*>(QString::number(id)) : nullptr;
    if (!w) qFatal("no control %d/%d", page, id);
    return w;
}

// A page has to be in front before its controls can take clicks and focus, so this comes before
// any edit on it.
void ShowTab(QWidget& dialog, int index) {
    QTabBar* bar = dialog.findChild<QTabWidget*>(QStringLiteral("1551"))->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

void Pick(QComboBox* combo, int index) {
    // Home goes to the first entry, so index counts from the top whatever was selected before.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
}

// Clicks 6 pixels from the left edge, on the box itself; the middle of a wide widget may lie
// beyond its label.
void Tick(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// One field of the dialog: its page (tab), control, what the user does, and what OK stores.
struct FieldCase {
    // Only the member that belongs to the action is used: text for Type, index for Choose, neither
    // for Click.
    int tab, page, control;
    enum { Type, Choose, Click } action;
    QString text;  // Type
    int index;     // Choose
    // Applies to a copy of the settings what OK should store, which is the clamped value and not
    // always the typed one: 900 is typed for defScale and 800 expected.
    std::function<void(Settings&)> expect;
};

// Clicking a box toggles it, so the flag cases hold only when editing starts from the default
// settings. There optFlag is 69; clearing 1, 4 and 0x40 leaves 0, and the box on the last page
// then sets 0x10000. The two animation cases change separate parts of one value: opacity 100 gives
// 0x80 in the top byte, and the colour fills the lower three.
const std::vector<FieldCase>& Cases() {
    static const std::vector<FieldCase> cases = {
        {0, 539, 1201, FieldCase::Type, "3000", 0, [](Settings& s) { s.env.defImgW = 3000; }},
        {0, 539, 1202, FieldCase::Type, "0", 0, [](Settings& s) { s.env.defImgH = 1; }},
        {0, 539, 1203, FieldCase::Type, "900", 0, [](Settings& s) { s.env.defScale = 800; }},
        {0, 539, 1204, FieldCase::Type, "20", 0, [](Settings& s) { s.env.scaleAddDown = 20; }},
        {0, 539, 1205, FieldCase::Type, "300", 0, [](Settings& s) { s.env.scaleAddUp = 300; }},
        {0, 539, 1208, FieldCase::Type, "30", 0, [](Settings& s) { s.env.rotateAdd = 30; }},
        {0, 539, 1206, FieldCase::Type, "500", 0, [](Settings& s) { s.env.undoCnt = 400; }},
        {0, 539, 1207, FieldCase::Type, "0.04", 0, [](Settings& s) { s.env.brushSizeAdd = 1; }},
        {0, 539, 1301, FieldCase::Choose, "", 2, [](Settings& s) { s.env.rBttFunc = 2; }},
        {0, 539, 1302, FieldCase::Choose, "", 1, [](Settings& s) { s.env.wheelFunc = 1; }},
        {0, 539, 1051, FieldCase::Click, "", 0, [](Settings& s) { s.env.canvasBkCol = 0x123456; }},
        // Every box of page 2 cleared (69: bits 0, 2 and 6 are set by default).
        {1, 540, 1401, FieldCase::Click, "", 0, [](Settings& s) { s.env.optFlag &= ~1u; }},
        {1, 540, 1403, FieldCase::Click, "", 0, [](Settings& s) { s.env.optFlag &= ~4u; }},
        {1, 540, 1407, FieldCase::Click, "", 0, [](Settings& s) { s.env.optFlag &= ~0x40u; }},
        {1, 540, 1201, FieldCase::Type, "500", 0, [](Settings& s) { s.env.brushCirSize = 400; }},
        // Row 2 of the animation colours: opacity and colour.
        {2, 541, 1201, FieldCase::Type, "100", 0,
         [](Settings& s) { s.anim.colours[1] = 0x80000000u | (s.anim.colours[1] & 0xFFFFFF); }},
        {2, 541, 1051, FieldCase::Click, "", 0,
         [](Settings& s) { s.anim.colours[1] = (s.anim.colours[1] & 0xFF000000u) | 0x123456; }},
        {3, 542, 1401, FieldCase::Click, "", 0, [](Settings& s) { s.env.optFlag |= 0x10000; }},
        {3, 542, 1301, FieldCase::Choose, "", 5, [](Settings& s) { s.env.sideFunc1 = 5; }},
        {3, 542, 1302, FieldCase::Choose, "", 3, [](Settings& s) { s.env.sideFunc2 = 3; }},
    };
    return cases;
}

// Does what every case says in the dialog; the expected settings after OK.
Settings EditEveryPage(QWidget& dialog, const Settings& start) {
    // Begins as a copy, so fields without a case are expected to keep their starting values and
    // are compared too.
    Settings expected = start;
    for (const FieldCase& c : Cases()) {
        ShowTab(dialog, c.tab);
        // The opacity field edits the selected row, so topLevelItem(1), which stands for
        // colours[1], is clicked first. The colour case comes right after it on the same page and
        // relies on that selection.
        if (c.page == 541 && c.control == 1201) {
            auto* list = Control<QTreeWidget>(dialog, 541, 1451);
            const QRect row = list->visualItemRect(list->topLevelItem(1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        }
        switch (c.action) {
            case FieldCase::Type: Retype(Control<QLineEdit>(dialog, c.page, c.control), c.text); break;
            case FieldCase::Choose: Pick(Control<QComboBox>(dialog, c.page, c.control), c.index); break;
            case FieldCase::Click:
                // Fetched as a plain widget first, since a Click case may be a check box or a push
                // button. The button asks the scripted dialogs for a colour, so their colour must
                // already be set to 0x123456.
                if (auto* box = qobject_cast<QCheckBox*>(Control<QWidget>(dialog, c.page, c.control))) {
                    Tick(box);
                } else {
                    QTest::mouseClick(Control<QPushButton>(dialog, c.page, c.control), Qt::LeftButton);
                }
                break;
        }
        c.expect(expected);
    }
    return expected;
}

}  // namespace

class EnvironmentDialogTest : public QObject {
    Q_OBJECT

private slots:
    void OkStoresEveryPageAndCancelNothing() {
        // Both passes make the same edits. After Cancel, Store is not called, and s must still
        // equal the defaults, which shows that the dialog does not write to the settings while it
        // is being edited.
        for (const bool ok : {true, false}) {
            ScriptedDialogs dialogs;
            dialogs.colour = 0x123456;
            Settings s;
            EnvironmentDialog dialog(nullptr, dialogs, s, {QStringLiteral("pen.cur")});
            dialog.show();
            QCOMPARE(Control<QLineEdit>(dialog, 539, 1207)->text(), QStringLiteral("1.0"));
            QCOMPARE(Control<QTreeWidget>(dialog, 541, 1451)->topLevelItem(1)->text(2), QStringLiteral("50"));
            const Settings expected = EditEveryPage(dialog, s);
            QCOMPARE(expected.env.optFlag, 0x10000u);
            Finish(dialog, ok);
            if (ok) dialog.Store(s);
            QVERIFY(s == (ok ? expected : Settings{}));
        }
    }

    void CursorEntryFollowsTheNameIgnoringCase() {
        ScriptedDialogs dialogs;
        Settings s;
        s.env.cursorName = "PEN.cur";
        EnvironmentDialog dialog(nullptr, dialogs, s, {QStringLiteral("arrow.cur"), QStringLiteral("pen.cur")});
        dialog.show();
        auto* list = Control<QComboBox>(dialog, 539, 1303);
        // Entry 0 is the built-in cursor, so the files start at 1 and pen.cur is entry 2 although
        // the setting spells it PEN.cur.
        QCOMPARE(list->currentIndex(), 2);
        Pick(list, 0);
        dialog.Store(s);
        QCOMPARE(s.env.cursorName, std::string());
    }

    void MenuCommandAppliesAndKeepsTheSettings() {
        QTemporaryDir dir;
        ScriptedDialogs* dialogs = nullptr;
        auto app = StartScripted(dir.path(), dialogs);
        QVERIFY(app);
        dialogs->colour = 0x123456;
        Settings expected;
        // Runs while Dispatch is blocked in the dialog. It fills expected by reference, so the
        // comparison after Dispatch already has it.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<EnvironmentDialog*>(QApplication::activeModalWidget());
            if (!dialog) qFatal("no environment dialog");
            expected = EditEveryPage(*dialog, app->Config());
            Finish(*dialog, true);
        });
        QVERIFY(app->Window()->Dispatch(10500));
        // Compares the whole settings, so a field changed by mistake fails here as well.
        QVERIFY(app->Config() == expected);
        // At once: the canvas background, the zoom steps and the undo steps.
        QCOMPARE(app->View().settings.canvasBkCol, 0x123456u);
        QCOMPARE(app->View().settings.scaleAddUp, 300);
        QCOMPARE(app->State().undo.limit, 400);
        // The window is closed and the application shut down before config.ini is read, so that
        // the file holds the final values.
        app->Window()->close();
        app->Shutdown();
        Settings read;
        WindowLayout layout;
        QVERIFY(ReadSettings((dir.path() + "/config.ini").toStdString(), read, layout));
        QCOMPARE(read.env.optFlag, 0x10000u);
        // QCOMPARE needs the same type on both sides, hence the int16_t. The typed 0.04 was raised
        // to 1 and must come back from the file as 1.
        QCOMPARE(read.env.brushSizeAdd, int16_t(1));
        QCOMPARE(read.anim.colours, expected.anim.colours);
    }
};

QTEST_MAIN(EnvironmentDialogTest)
#include "environment_dialog_test.moc"

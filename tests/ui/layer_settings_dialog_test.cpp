// The layer settings dialog driven by real mouse and key events: typed name and numbers,
// the RGB / HSV channels, the square with hue bar, the palette, OK and Cancel.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "dialog_controls.h"
#include "app/text_table.h"
#include "colour_palette_widget.h"
#include "colour_picker_widget.h"
#include "dialogs.h"
#include "image/colour_hsv.h"
#include "layer_settings_dialog.h"

using namespace nibora;
using namespace nibora::ui;

namespace {

// Feeds the layer settings dialog mouse and key events at fixed positions and compares the outcome
// with colours worked out by the HSV conversion functions. Most tests own the dialog and read its
// state directly while it is shown. The palette test goes through the blocking call instead, so
// its clicks are queued on a timer beforehand. The palette array is shared with the dialog and
// changes at once, whereas the settings change only when the dialog is accepted.
constexpr int kSide = 128;  // the picker's square
// Cells lie in rows of eight, so the 24 colours fill three rows.
constexpr int kCell = 18;   // a palette cell

// Each value lies inside its allowed range, so whatever a test finds changed comes from its own
// input. The tests also use this as the base of the expected result.
LayerSettings Sample() {
    LayerSettings s;
    s.name = u"Layer 1";
    s.opacityPercent = 50;
    s.colour = 0x123456;
    s.frameTicks = 3;
    s.frameKind = 1;
    return s;
}

std::array<uint32_t, 24> SamplePalette() {
    std::array<uint32_t, 24> p{};
    // Multiples of one colour, so all cells differ and a wrong index is noticed. The largest, 24
    // times 0x0A1428, is 0xF1E3C0 and still fits in 24 bits.
    for (size_t i = 0; i < p.size(); ++i) p[i] = 0x0A1428u * static_cast<uint32_t>(i + 1);
    return p;
}

// Returns the three channel edits in order; they hold H, S, V or R, G, B depending on the mode
// selected at the time.
QStringList Channels(QWidget& dialog) {
    QStringList out;
    for (int id : {1203, 1204, 1205}) out << Control<QLineEdit>(dialog, id)->text();
    return out;
}

// Cell 17, for example, is column 1 of row 2, so its centre is (27, 45).
QPoint CellCentre(int cell) { return {(cell % 8) * kCell + kCell / 2, (cell / 8) * kCell + kCell / 2}; }

}  // namespace

class LayerSettingsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void TypedValuesComeBackOnOk() {
        Dialogs dialogs;
        auto palette = SamplePalette();
        LayerSettingsDialog dialog(nullptr, dialogs, Sample(), palette);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        // The name box starts focused with all of it selected: typing replaces it; a name
        // longer than 24 units is cut on OK.
        auto* name = Control<QLineEdit>(dialog, 1201);
        QCOMPARE(dialog.focusWidget(), name);
        QCOMPARE(name->selectedText(), QStringLiteral("Layer 1"));
        // 27 characters are typed, so the last three, "ame", must be missing from the result.
        QTest::keyClicks(name, QStringLiteral("Ink 2 with a very long name"));
        Retype(Control<QLineEdit>(dialog, 1202), QStringLiteral("64"));
        // Up-down keys step the frame ticks within 1..1000; a number typed past the
        // range is limited on OK.
        auto* ticks = Control<QLineEdit>(dialog, 1206);
        Retype(ticks, QStringLiteral("999"));
        // The first step goes from 999 to 1000 and the second must stay there.
        QTest::keyClick(ticks, Qt::Key_Up);
        QTest::keyClick(ticks, Qt::Key_Up);
        QCOMPARE(ticks->text(), QStringLiteral("1000"));
        auto* kind = Control<QComboBox>(dialog, 1301);
        QCOMPARE(kind->count(), 4);
        QCOMPARE(kind->currentIndex(), 1);
        kind->setFocus();
        // The list index is the stored frame kind, so one step down turns 1 into 2.
        QTest::keyClick(kind, Qt::Key_Down);

        QTest::mouseClick(Control<QPushButton>(dialog, 1), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Starts from the sample, so comparing the whole struct also checks that the colour, which
        // was not touched, comes back unchanged.
        LayerSettings want = Sample();
        want.name = u"Ink 2 with a very long n";
        want.opacityPercent = 64;
        want.frameTicks = 1000;
        want.frameKind = 2;
        QCOMPARE(dialog.Result(), want);

        // Out-of-range and non-numeric edits are limited: opacity 0..100, ticks 1..1000.
        struct Case {
            const char* opacity;
            const char* ticks;
            int wantOpacity;
            int wantTicks;
        };
        // 250 is cut to 100 and 0 raised to 1. Text that is no number counts as 0, and
        // 99999999999, too large for a 32-bit integer, must still end at 1000 instead of wrapping.
        for (const Case c : {Case{"250", "0", 100, 1}, Case{"abc", "99999999999", 0, 1000}}) {
            LayerSettingsDialog again(nullptr, dialogs, Sample(), palette);
            again.show();
            Retype(Control<QLineEdit>(again, 1202), QString::fromLatin1(c.opacity));
            Retype(Control<QLineEdit>(again, 1206), QString::fromLatin1(c.ticks));
            // Result is read without pressing OK, so the limits must be applied by the time it
            // returns.
            QCOMPARE(again.Result().opacityPercent, c.wantOpacity);
            QCOMPARE(again.Result().frameTicks, c.wantTicks);
        }
    }

    // A right click in the name box offers copy and paste only.
    void NameBoxMenuCopiesAndPastes() {
        Dialogs dialogs;
        auto palette = SamplePalette();
        LayerSettingsDialog dialog(nullptr, dialogs, Sample(), palette);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* name = Control<QLineEdit>(dialog, 1201);
        // The timer is queued before the event is sent, because the menu runs its own loop while
        // the event is being handled.
        const auto choose = [name](const char* id, QStringList* seen) {
            QTimer::singleShot(0, [id, seen] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY(menu);
                // Entries are appended, so seen holds just one menu's actions only after the first
                // call, which is where it is checked.
                for (QAction* a : menu->actions()) *seen << a->objectName();
                QAction* action = menu->findChild<QAction*>(QString::fromLatin1(id));
                QVERIFY(action);
                // The action is looked up while the menu is open, then triggered after closing it;
                // nothing was chosen in the menu itself, so the action runs once.
                menu->close();
                action->trigger();
            });
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), name->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(name, &click);
        };
        QStringList seen;
        name->setSelection(0, 5);  // "Layer"
        choose("9000", &seen);
        QCOMPARE(seen, (QStringList{QStringLiteral("9000"), QStringLiteral("9001")}));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Layer"));
        // Moves the cursor to the end and drops the selection; otherwise the paste would replace
        // "Layer" instead of appending to the text.
        name->end(false);
        choose("9001", &seen);
        QCOMPARE(name->text(), QStringLiteral("Layer 1Layer"));
    }

    void SwitchingRgbAndHsvKeepsTheColour() {
        Dialogs dialogs;
        auto palette = SamplePalette();
        // 0x3A9F02 does not survive HSV and back (it would come back as 0x399F02): filling
        // the controls must not recompute the colour from them.
        for (uint32_t colour : {0xFF0000u, 0x123456u, 0x3A9F02u}) {
            LayerSettings s = Sample();
            s.colour = colour;
            LayerSettingsDialog dialog(nullptr, dialogs, s, palette);
            dialog.show();
            QCOMPARE(dialog.Colour(), colour);
            const Hsv hsv = RgbToHsv(colour);
            const QStringList hsvText{QString::number(hsv.h), QString::number(hsv.s), QString::number(hsv.v)};
            // The dialog opens in HSV mode, so no radio button is clicked first.
            QCOMPARE(Channels(dialog), hsvText);
            QCOMPARE(Control<QLabel>(dialog, 1107)->text(), QStringLiteral("H"));
            // The first slider changes its range with the mode: hue ends at 359, red at 255.
            QCOMPARE(Control<QSlider>(dialog, 1002)->maximum(), 359);

            QTest::mouseClick(Control<QRadioButton>(dialog, 1351), Qt::LeftButton);
            // Splits the colour into its bytes: 0x123456 must show 18, 52 and 86.
            QCOMPARE(Channels(dialog), (QStringList{QString::number(colour >> 16), QString::number((colour >> 8) & 0xFF),
                                                    QString::number(colour & 0xFF)}));
            QCOMPARE(Control<QLabel>(dialog, 1107)->text(), QStringLiteral("R"));
            QCOMPARE(Control<QSlider>(dialog, 1002)->maximum(), 255);
            QCOMPARE(Control<QSlider>(dialog, 1002)->value(), int(colour >> 16));
            QTest::mouseClick(Control<QRadioButton>(dialog, 1352), Qt::LeftButton);
            QCOMPARE(Channels(dialog), hsvText);
            // Must be the exact starting colour after both switches, not one rebuilt from the
            // rounded H, S and V.
            QCOMPARE(dialog.Colour(), colour);
        }

        // Red: H typed as 400 becomes 359; in RGB a slider moved by key sets its channel.
        LayerSettings s = Sample();
        s.colour = 0xFF0000;
        LayerSettingsDialog dialog(nullptr, dialogs, s, palette);
        dialog.show();
        Retype(Control<QLineEdit>(dialog, 1203), QStringLiteral("400"));
        // The slider and the colour both follow the limited hue, while the edit's own text is not
        // checked here.
        QCOMPARE(Control<QSlider>(dialog, 1002)->value(), 359);
        QCOMPARE(dialog.Colour(), HsvToRgb(359, 255, 255));
        QTest::mouseClick(Control<QRadioButton>(dialog, 1351), Qt::LeftButton);
        auto* blue = Control<QSlider>(dialog, 1004);
        blue->setFocus();
        QTest::keyClick(blue, Qt::Key_End);
        QCOMPARE(Control<QLineEdit>(dialog, 1205)->text(), QStringLiteral("255"));
        // The mask keeps red and green as the hue left them and only blue becomes 255, so moving
        // one channel must not disturb the others.
        QCOMPARE(dialog.Colour(), (HsvToRgb(359, 255, 255) & 0xFFFF00u) | 0xFFu);
    }

    void SquareAndHueBarPickTheColourUnderTheCursor() {
        Dialogs dialogs;
        auto palette = SamplePalette();
        LayerSettings s = Sample();
        s.colour = 0x00FF00;  // hue 120
        LayerSettingsDialog dialog(nullptr, dialogs, s, palette);
        dialog.show();
        auto* picker = Control<ColourPickerWidget>(dialog, 1005);
        // 26 pixels beyond the square hold the gap and the hue bar; the clicks below rely on this
        // layout.
        QCOMPARE(picker->size(), QSize(kSide + 26, kSide));

        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(100, 40));
        // Column and row 0..127 are scaled to 0..255 with integer division, the value falling
        // downwards: x 100 gives saturation 200, and y 40 gives 255 - 80 = 175.
        const uint32_t square = HsvToRgb(120, 100 * 255 / 127, 255 - 40 * 255 / 127);
        QCOMPARE(dialog.Colour(), square);
        // The edits are expected to show the HSV of the resulting RGB colour, which can differ by
        // rounding from the numbers used to make it.
        const Hsv hsv = RgbToHsv(square);
        QCOMPARE(Channels(dialog), (QStringList{QString::number(hsv.h), QString::number(hsv.s), QString::number(hsv.v)}));

        // A drag out of the square stops at its edge: full saturation, value from the row.
        QTest::mousePress(picker, Qt::LeftButton, {}, QPoint(60, 60));
        // x is 168, past the whole widget, and counts as the last column, 127, which gives
        // saturation 255. Row 20 gives 255 - 40 = 215.
        QTest::mouseMove(picker, QPoint(kSide + 40, 20));
        QTest::mouseRelease(picker, Qt::LeftButton, {}, QPoint(kSide + 40, 20));
        QCOMPARE(dialog.Colour(), HsvToRgb(120, 255, 255 - 20 * 255 / 127));

        // The hue bar: the hue of the row, the cursor kept.
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(kSide + 18, 96));
        // Row 96 gives hue 96 * 359 / 127 = 271, with the saturation 255 and value 215 of the drag
        // before.
        QCOMPARE(dialog.Colour(), HsvToRgb(96 * 359 / 127, 255, 255 - 20 * 255 / 127));
        // The gap between them picks nothing.
        const uint32_t before = dialog.Colour();
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(kSide + 5, 10));
        QCOMPARE(dialog.Colour(), before);
    }

    // Left click takes a cell's colour (and moves the picker to it); right click stores
    // the current colour in the shared palette, which stays when the dialog is cancelled.
    void PaletteClicksAndCancel() {
        Dialogs dialogs;
        auto palette = SamplePalette();
        const LayerSettings original = Sample();
        LayerSettings settings = original;
        // Queued first because AskLayerSettings blocks until the dialog closes.
        QTimer::singleShot(0, [&palette] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* cells = Control<ColourPaletteWidget>(*dialog, 1006);
            QTest::mouseClick(cells, Qt::LeftButton, {}, CellCentre(5));
            QCOMPARE(static_cast<LayerSettingsDialog*>(dialog)->Colour(), palette[5]);
            const Hsv hsv = RgbToHsv(palette[5]);
            // Besides the colour itself, the picker and the channel edits must follow the cell.
            QCOMPARE(Control<ColourPickerWidget>(*dialog, 1005)->Picker().Hue(), hsv.h);
            QCOMPARE(Control<QLineEdit>(*dialog, 1203)->text(), QString::number(hsv.h));
            QTest::mouseClick(cells, Qt::RightButton, {}, CellCentre(17));
            // Reads a pixel of the drawn palette, so the widget must have repainted the cell and
            // not only stored the colour.
            QCOMPARE(cells->Palette().Image().GetPixel(CellCentre(17).x(), CellCentre(17).y()), palette[5]);
            QTest::mouseClick(Control<QPushButton>(*dialog, 2), Qt::LeftButton);
        });
        QVERIFY(!dialogs.AskLayerSettings(nullptr, settings, palette));
        // A cancelled call returns false and leaves the caller's settings alone, though a colour
        // was taken from the palette.
        QCOMPARE(settings, original);
        std::array<uint32_t, 24> want = SamplePalette();
        // Cell 17 received the current colour, which the left click had just taken from cell 5.
        want[17] = want[5];
        QCOMPARE(palette, want);

        // OK through the same call hands back the edited copy.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QTest::mouseClick(Control<ColourPaletteWidget>(*dialog, 1006), Qt::LeftButton, {}, CellCentre(23));
            // The name is not cleared first: its text is still selected from opening, so the
            // typing replaces it.
            QTest::keyClicks(Control<QLineEdit>(*dialog, 1201), QStringLiteral("Tone"));
            // Return on the dialog acts as OK.
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        QVERIFY(dialogs.AskLayerSettings(nullptr, settings, palette));
        LayerSettings edited = original;
        edited.name = u"Tone";
        // Cell 23 still has its sample colour, since the first dialog changed only cell 17.
        edited.colour = palette[23];
        QCOMPARE(settings, edited);
    }

    void LabelsFollowTheLanguage() {
        TextTable english;
        QCOMPARE(english.LoadFile(std::filesystem::path(NIBORA_TEST_DATA_DIR) / ".." / ".." / "data" / "lang_en.txt"),
                 TextTable::LoadResult::Ok);
        Dialogs dialogs;
        // The table is handed over by address, so it is declared before dialogs and outlives it.
        // It must be set before the dialog is built, as the labels are read without showing it.
        dialogs.UseTexts(&english);
        auto palette = SamplePalette();
        LayerSettingsDialog dialog(nullptr, dialogs, Sample(), palette);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Layer Settings"));
        QCOMPARE(Control<QLabel>(dialog, 1101)->text(), QStringLiteral("Name"));
        QCOMPARE(Control<QGroupBox>(dialog, 1106)->title(), QStringLiteral("Line colour"));
        QCOMPARE(Control<QPushButton>(dialog, 2)->text(), QStringLiteral("Cancel"));
        QCOMPARE(Control<QComboBox>(dialog, 1301)->itemText(3), QStringLiteral("Hidden"));
        // The label spans two lines, so the line break in the language text must arrive as a real
        // newline.
        QCOMPARE(Control<QLabel>(dialog, 1110)->text(), QStringLiteral("[Palette]\nRight click registers a colour"));
    }
};

// Supplies main with a QApplication, which the widgets need; the test slots are found through the
// moc file included below.
QTEST_MAIN(LayerSettingsDialogTest)
#include "layer_settings_dialog_test.moc"

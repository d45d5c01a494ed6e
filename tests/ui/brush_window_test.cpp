// The brush window as a user drives it: the size slider and the next stroke, the list
// menu (copy and paste as text, the 200-entry limit), presets raising the size maximum,
// tips that cannot be used, and the gradation editor of the gradation page.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/brush_controls.h"
#include "app/option_controls.h"
#include "application.h"
#include "brush_list_view.h"
#include "brush_window.h"
#include "canvas_widget.h"
#include "draw/brush_list.h"
#include "format/png_codec.h"
#include "gradation_editor.h"
#include "image_file_chooser.h"
#include "main_window.h"
#include "option_window.h"
#include "preset_pane.h"
#include "scripted_dialogs.h"
#include "tool_window.h"

using namespace nibora;
using namespace nibora::ui;

namespace {

// Makes the folders on the way first, since init writes into data/brush before anything else has
// created it. False means the picture could not be created or saved, so callers wrap the call in
// QVERIFY.
bool WritePicture(const QString& path, int w, int h) {
    QDir().mkpath(QFileInfo(path).path());
    RgbImage picture;
    if (!picture.Create(w, h)) return false;
    picture.Fill(0xFF000000);
    return savePng(picture, path.toStdString(), 6, false, -1);
}

// The next popup menu gets the item with that object name triggered, then closes.
void ChooseInNextPopup(const QString& name, bool& found) {
    // The timer holds found by reference, so the caller's variable has to live until the popup has
    // been handled. Call this before the click that opens the menu: the timer then fires while the
    // menu is up, and found can be checked straight after the click.
    found = false;
    QTimer::singleShot(0, [name, &found] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* action = menu ? menu->findChild<QAction*>(name) : nullptr;
        // A missing or disabled item leaves found false, which callers report as a failure.
        if (action && action->isEnabled()) {
            found = true;
            action->trigger();
        }
        // The menu is closed even when the item was not there, so that a failed lookup does not
        // leave the test waiting in an open popup.
        if (menu) menu->close();
    });
}

// The next modal dialog of type D gets f run on it.
template <class D>
void OnNextDialog(std::function<void(D*)> f) {
    // Has to be armed before the action that opens the dialog, because a modal dialog blocks the
    // test code that opened it. f is copied into the timer, so a temporary lambda may be passed. A
    // modal widget of another type is left alone.
    QTimer::singleShot(0, [f] {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) f(d);
    });
}

// Where a click lands on a control: near its left end, on a check box's or radio
// button's box.
QPoint ClickPoint(const QWidget* w) { return QPoint(std::min(8, w->width() / 2), w->height() / 2); }

}  // namespace

// Each test gets its own application on its own temporary folder, built in init and taken down in
// cleanup, so edits to brushes, presets or gradations do not reach the next test. The helpers go
// through app_ on each call and are valid only between the two.
class BrushWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Declared after dir_, so it is also destroyed before the folder if cleanup does not get to
    // run.
    std::unique_ptr<Application> app_;
    ScriptedDialogs* dialogs_ = nullptr;

    MainWindow* Main() { return app_->Window(); }
    BrushWindow* Window() { return Main()->BrushSettings(); }
    BrushList& Brushes() { return app_->Brushes(); }
    CanvasWidget* Canvas() { return Main()->Canvas(); }

    // Tests name canvas pixels, while mouse events need widget positions. Going through the
    // current view keeps the strokes in place whatever the zoom or scroll offset is.
    QPoint At(int cx, int cy) {
        const ViewPoint p = app_->View().CanvasToWindow(cx, cy);
        return QPoint(p.x, p.y);
    }
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, from);
        // Multiplying before dividing puts the last of the ten moves exactly on the release point,
        // so the release adds no further segment.
        for (int i = 1; i <= 10; ++i) QTest::mouseMove(Canvas(), from + (to - from) * i / 10);
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, to);
    }
    // Rows of the current layer with ink in canvas column x.
    int InkRows(int x) {
        const Document& doc = app_->State().doc;
        int n = 0;
        // Each comparison adds 0 or 1. For a horizontal stroke crossing column x the sum is the
        // thickness of the stroke there, in pixels.
        for (int y = 0; y < doc.height; ++y) n += doc.currentLayer->image.GetPixel(x, y) != 0;
        return n;
    }
    void ListMenu(int row, const QString& item) {
        bool found = false;
        // Armed before the press below, which is what opens the menu.
        ChooseInNextPopup(item, found);
        BrushListView* list = Window()->List();
        // A negative row presses 2 pixels above the list's lower edge instead of on an entry; the
        // paste steps use this.
        QTest::mousePress(list, Qt::RightButton, Qt::NoModifier, row >= 0 ? list->RowCentre(row) : QPoint(5, list->height() - 2));
        QVERIFY2(found, qPrintable(item));
    }
    void Click(QWidget* w, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // A failed check returns from this helper only; the test is marked as failed, but its next
        // line still runs.
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton, mods, ClickPoint(w));
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        const QString data = dir_->filePath(QStringLiteral("data"));
        // Three files for the tip test: one that is not square (16 by 8), one that is, and one
        // whose bytes are no picture at all.
        QVERIFY(WritePicture(data + QStringLiteral("/brush/wide.png"), 16, 8));
        QVERIFY(WritePicture(data + QStringLiteral("/brush/square.png"), 16, 16));
        QFile bad(data + QStringLiteral("/brush/bad.png"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        app_ = StartScripted(dir_->path(), dialogs_, data);
        QVERIFY(app_);
        // Both windows must be on screen before a test sends mouse events to them or asks for
        // positions inside them.
        QVERIFY(QTest::qWaitForWindowExposed(Main()));
        QVERIFY(QTest::qWaitForWindowExposed(Window()));
        QVERIFY(Brushes().Current());
    }
    void cleanup() {
        // The application goes first, because it was started on this folder and should not outlive
        // it.
        app_.reset();
        dir_.reset();
    }

    void SizeSliderSetsTheNextStrokesWidth() {
        Click(Main()->Tools()->Button(2000));
        Click(Main()->Tools()->Button(2100));
        auto* size = qobject_cast<QSlider*>(Window()->Control(brush_page::kMain, 1001));
        QVERIFY(size);
        BrushRecord r = Brushes().Working().record;
        r.minSize = 1000;  // the mouse draws at full pressure anyway; no taper either way
        Brushes().EditWorking(r);
        // Sizes are in tenths of a pixel: 60 should give 6 rows and 300 should give 30. Two rows
        // either way are allowed for soft edges, so 4 to 8 and 28 to 32 pass.
        for (const int tenths : {60, 300}) {
            size->setValue(tenths);
            QCOMPARE(int(Brushes().Working().record.size), tenths);
            Drag(At(40, 150), At(300, 150));
            // Column 170 is halfway between 40 and 300, well away from the stroke's rounded or
            // tapered ends.
            const int rows = InkRows(170);
            QVERIFY2(std::abs(rows - tenths / 10) <= 2, qPrintable(QStringLiteral("%1 rows for %2").arg(rows).arg(tenths)));
            // Undo takes the stroke back, as the next one follows the same line and must be
            // measured on its own.
            QTest::keyClick(Canvas(), Qt::Key_Z, Qt::ControlModifier);
        }
    }

    void CopyAndPasteAsText() {
        Window()->SelectBrush(0);
        auto* density = qobject_cast<QSlider*>(Window()->Control(brush_page::kMain, 1002));
        density->setValue(99);  // an edit of the working copy is what gets copied
        const int count = Brushes().Count();
        ListMenu(0, QStringLiteral("105"));
        QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("NBRW2BR;")));
        ListMenu(-1, QStringLiteral("106"));
        QCOMPARE(Brushes().Count(), count + 1);
        // With count entries before the paste, the new one has index count: it is appended, equals
        // the copied entry and becomes the current brush.
        QCOMPARE(Brushes().At(count)->record, Brushes().At(0)->record);
        QCOMPARE(Brushes().Current(), Brushes().At(count));
        // A text that is not a brush line changes nothing.
        QApplication::clipboard()->setText(QStringLiteral("hello"));
        // The item is still enabled and triggered, since ListMenu checks that. The text lacks the
        // prefix seen above, so the count stays where the first paste left it.
        ListMenu(-1, QStringLiteral("106"));
        QCOMPARE(Brushes().Count(), count + 1);
        // A full list takes no new entry.
        while (Brushes().Count() < BrushList::kMaxEntries) QVERIFY(Brushes().AddBrush());
        // The loop added entries straight to the brush list, so the window is brought up to date
        // before a row position is taken from its view.
        Window()->Refresh();
        ListMenu(0, QStringLiteral("100"));
        // The menu item can still be chosen when the list is full; it is the command that leaves
        // the count alone.
        QCOMPARE(Brushes().Count(), BrushList::kMaxEntries);
    }

    void PresetAboveTheMaximumRaisesIt() {
        bool found = false;
        // Starts from a low maximum of 100 so that the 2500 preset lies far above it.
        QWidget* maxima = Window()->Control(brush_page::kMain, brush_control::kSizeMaxMenu);
        ChooseInNextPopup(QStringLiteral("100"), found);
        Click(maxima);
        QVERIFY(found);
        QCOMPARE(int(Brushes().Working().record.sizeMax), 100);
        // The answer to the text prompt has to be in place before the menu item asks for it. 250
        // pixels become a preset of 2500 tenths.
        dialogs_->texts = {QStringLiteral("250")};
        ChooseInNextPopup(QStringLiteral("200"), found);
        QTest::mousePress(Window()->Presets(), Qt::RightButton, Qt::NoModifier, QPoint(2, 2));
        QVERIFY(found);
        int cell = -1;
        // The new preset's place is not assumed but looked up by value. If none matches, cell
        // stays -1 and the check below stops the test.
        for (int i = 0; i < int(Brushes().Presets().size()); ++i) {
            if (Brushes().Presets()[i] == MakeSizePreset(2500)) cell = i;
        }
        QVERIFY(cell >= 0);
        QTest::mouseClick(Window()->Presets(), Qt::LeftButton, Qt::NoModifier, Window()->Presets()->CellRect(cell).center());
        QCOMPARE(int(Brushes().Working().record.size), 2500);
        // The maximum goes to 3000, not just to the 2500 that was needed, and the slider must
        // follow; with its old range it would have cut the value off at 100.
        QCOMPARE(int(Brushes().Working().record.sizeMax), 3000);
        auto* size = qobject_cast<QSlider*>(Window()->Control(brush_page::kMain, 1001));
        QCOMPARE(size->maximum(), 3000);
        QCOMPARE(size->value(), 2500);
        // Alt+click removes the cell.
        const size_t cells = Brushes().Presets().size();
        QTest::mouseClick(Window()->Presets(), Qt::LeftButton, Qt::AltModifier, Window()->Presets()->CellRect(cell).center());
        QCOMPARE(Brushes().Presets().size(), cells - 1);
    }

    void TipsThatCannotBeUsedLeaveTheBrush() {
        Window()->SelectTab(3);
        QWidget* box = Window()->Control(brush_page::kTip, brush_control::kTipName);
        const auto choose = [&](const QString& name) {
            OnNextDialog<ImageFileChooser>([name](ImageFileChooser* chooser) {
                const auto items = chooser->List()->findItems(name, Qt::MatchExactly);
                // Rejecting closes the dialog, so a file missing from the list shows up as a
                // failed check afterwards and not as a test that hangs.
                if (items.isEmpty()) return chooser->reject();
                chooser->List()->setCurrentItem(items.first());
                QTest::keyClick(chooser->List(), Qt::Key_Return);
            });
            Click(box);
        };
        // A full copy of the record, so a refused tip is caught if it changes any field and not
        // just the name.
        const BrushRecord before = Brushes().Working().record;
        for (const char* name : {"wide.png", "bad.png"}) {
            // Errors pile up in the list, so it is emptied for each file to see that each one
            // reports exactly once.
            dialogs_->errors.clear();
            choose(QString::fromLatin1(name));
            QCOMPARE(dialogs_->errors.size(), 1);
            QCOMPARE(Brushes().Working().record, before);
        }
        choose(QStringLiteral("square.png"));
        QCOMPARE(QString::fromStdString(Brushes().Working().record.TipName()), QStringLiteral("square.png"));
        // The name alone is not enough: the picture itself must have been loaded along with it.
        QVERIFY(Brushes().Working().images.tip != nullptr);
        // A right click goes back to the default tip.
        QTest::mouseClick(box, Qt::RightButton);
        QVERIFY(Brushes().Working().record.TipName().empty());
    }

    void GradationEditorOkStoresAndCancelDiscards() {
        Click(Main()->Tools()->Button(2007));
        Main()->Options()->SelectTab(0);
        QWidget* page = Main()->Options()->Page(option_page::kGradation);
        auto* edit = page->findChild<QPushButton*>(QStringLiteral("1051"));
        const Gradation before = app_->Gradations().current;
        // Cancel runs first, while the current gradation still equals before. The other way round,
        // the accepted edit would make the comparison fail.
        for (const bool ok : {false, true}) {
            OnNextDialog<GradationEditor>([ok](GradationEditor* editor) {
                GradationBar* bar = editor->Bar();
                // A press on the bar's middle inserts a point, made darker by the slider.
                QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() - 3));
                editor->findChild<QSlider*>(QStringLiteral("1002"))->setValue(10);
                // The editor's buttons are found by object name: 1 accepts and 2 cancels.
                QPushButton* button = editor->findChild<QPushButton*>(ok ? QStringLiteral("1") : QStringLiteral("2"));
                if (button) QTest::mouseClick(button, Qt::LeftButton);
            });
            Click(edit);
            if (!ok) QCOMPARE(app_->Gradations().current, before);
        }
        const Gradation& g = app_->Gradations().current;
        // Only the accepted pass may have added a point. It sits between the existing ones, at
        // index 1.
        QCOMPARE(g.count, 3);
        QCOMPARE(int(g.points[1].value), 10);
        // The middle of the bar is about 512. The range leaves 112 on either side, because the
        // position comes from a whole pixel on a bar of unknown width.
        QVERIFY(g.points[1].position > 400 && g.points[1].position < 624);
        QVERIFY(app_->Gradations().modified);
    }
};

QTEST_MAIN(BrushWindowTest)
#include "brush_window_test.moc"

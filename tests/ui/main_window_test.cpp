// The program as a user drives it: real mouse, key and tablet events to the real widgets
// on the offscreen platform.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointingDevice>
#include <QScrollBar>
#include <QTabletEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <fstream>

#include "scripted_dialogs.h"
#include "doc/document_ops.h"
#include "app/menu_model.h"
#include "app/settings_file.h"
#include "application.h"
#include "canvas_area.h"
#include "canvas_widget.h"
#include "dialogs.h"
#include "format/image_reader.h"
#include "format/png_codec.h"
#include "input/tool_state.h"
#include "input/virtual_key.h"
#include "main_window.h"
#include "tool_window.h"
#include "view/view_flags.h"
#include "wait_dialog.h"
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <atomic>

using namespace nibora;
using namespace nibora::ui;

namespace {

// Answers the program's questions as a test says and records the messages shown.

int CountInk(const Layer* layer, int w, int h) {
    // The comparison adds 0 or 1, so a faint pixel counts as much as a full one: the result is an
    // area, not an amount of ink. Callers pass the document's width and height, and the layer must
    // not be null.
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) n += layer->image.GetPixel(x, y) != 0;
    return n;
}

}  // namespace

// Qt Test runs init before and cleanup after each private slot, so every test has its own
// application and temporary folder, and nothing one test draws or configures reaches the next.
// Tests act through widget events or numbered commands, then look at the document, the view, the
// configuration and the messages the scripted dialogs recorded.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Declared after dir_, so it is also destroyed before it if the fixture goes away without
    // cleanup.
    std::unique_ptr<Application> app_;
    // Set anew by each StartScripted call; it belongs to the application started last and is not
    // owned here.
    ScriptedDialogs* dialogs_ = nullptr;

    // dataDir: a folder searched first for the data files (language files).
    void Start(const QString& dataDir = QString()) {
        // A test may call Start a second time; the folder is then kept, along with the files the
        // test has written into it.
        if (!dir_) dir_ = std::make_unique<QTemporaryDir>();
        app_ = StartScripted(dir_->path(), dialogs_, dataDir);
        QVERIFY(app_);
        // Input events and window positions mean something only once the window is really shown.
        QVERIFY(QTest::qWaitForWindowExposed(app_->Window()));
    }

    CanvasWidget* Canvas() { return app_->Window()->Canvas(); }

    // The window position of a canvas pixel.
    QPoint At(int cx, int cy) {
        // The result holds for the present scroll and mirror state only. Ask again after the view
        // has moved instead of keeping the point.
        const ViewPoint p = app_->View().CanvasToWindow(cx, cy);
        return QPoint(p.x, p.y);
    }

    // Both points are window positions, so canvas pixels go through At first.
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, from);
        // Multiplying before dividing makes step 10 land exactly on the end point. A drag 200
        // pixels to the right moves in steps of 20.
        for (int i = 1; i <= 10; ++i) QTest::mouseMove(Canvas(), from + (to - from) * i / 10);
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, to);
    }

    // button: the one that goes down or up (press and release); buttons: those held after.
    void SendTablet(QEvent::Type type, QPointF pos, double pressure, Qt::MouseButtons buttons,
                    Qt::MouseButton button = Qt::LeftButton) {
        // Made once and never freed, because the events carry only a pointer to their device.
        static const QPointingDevice* pen = new QPointingDevice(
            QStringLiteral("test pen"), 1, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
        // A move has no button that changes, so the button argument is dropped for it; what is
        // held down travels in buttons alone.
        QTabletEvent ev(type, pen, pos, Canvas()->mapToGlobal(pos), pressure, 0, 0, 0, 0, 0, Qt::NoModifier,
                        type == QEvent::TabletMove ? Qt::NoButton : button, buttons);
        // sendEvent returns only after the widget has handled the event, so the event can live on
        // the stack and the caller can check the outcome at once.
        QApplication::sendEvent(Canvas(), &ev);
    }

    void TabletStroke(QPoint from, QPoint to, double pressure) {
        // The pen comes into range (hovering) before it touches.
        SendTablet(QEvent::TabletMove, from, 0, Qt::NoButton);
        SendTablet(QEvent::TabletPress, from, pressure, Qt::LeftButton);
        // Twenty moves at one constant pressure, so that the width of the stroke depends on that
        // pressure alone.
        for (int i = 1; i <= 20; ++i) SendTablet(QEvent::TabletMove, from + (to - from) * i / 20, pressure, Qt::LeftButton);
        SendTablet(QEvent::TabletRelease, to, 0, Qt::NoButton);
    }

private slots:
    void init() { Start(); }
    void cleanup() {
        // The application goes first: destroying dir_ deletes the folder the application was
        // started with.
        app_.reset();
        dir_.reset();
    }

    void MirrorPutsTheScrollBarsBackWithTheView() {
        QScrollBar* h = app_->Window()->Area()->HorizontalBar();
        QScrollBar* v = app_->Window()->Area()->VerticalBar();
        QVERIFY(h->isVisible() && v->isVisible());  // shown by default
        // A bar's value is its centre plus the scroll offset, one to one: 40 up on one bar and 25
        // down on the other read back as {40, -25}.
        h->setValue(h->value() + 40);
        v->setValue(v->value() - 25);
        QCOMPARE(app_->View().viewScroll, (ViewPoint{40, -25}));
        // Ctrl+Q mirrors about the window centre and drops the scroll offset: the bars
        // follow, so the next bar step starts from where the picture is.
        QTest::keyClick(Canvas(), Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(app_->View().mirrored);
        QCOMPARE(app_->View().viewScroll, (ViewPoint{0, 0}));
        // With the offset at zero each bar must stand at its centre. A bar left at its old value
        // would make the picture jump by 40 or 25 pixels at the next step.
        QCOMPARE(h->value(), app_->View().hBar.centre);
        QCOMPARE(v->value(), app_->View().vBar.centre);
    }

    void PenSideSwitchesActAsTheDriversMouseButtonsByDefault() {
        // SideFunc 0 leaves the side switches to the driver, which makes them the middle
        // and right mouse buttons (what Qt reports with the tablet events).
        CanvasState& s = app_->State();
        QCOMPARE(app_->Config().env.sideFunc1, uint8_t(0));
        QCOMPARE(app_->Config().env.sideFunc2, uint8_t(0));
        struct Case {
            Qt::MouseButton button;
            uint8_t rBttFunc;
            bool scrolls;  // else it undoes
        };
        // The middle button scrolls with rBttFunc at 0, while the right button follows rBttFunc: 1
        // scrolls and 2 undoes.
        const Case cases[] = {
            {Qt::MiddleButton, 0, true},
            {Qt::RightButton, 1, true},
            {Qt::RightButton, 2, false},
        };
        for (const Case& c : cases) {
            app_->Config().env.rBttFunc = c.rBttFunc;
            // The case before may have left the view at {30, 20}; the expected offsets below count
            // from zero.
            app_->View().viewScroll = {};
            // Gives the undo case something to remove, and the scrolling cases ink that must still
            // be there afterwards.
            Drag(At(100, 200), At(300, 200));
            QVERIFY(CountInk(s.doc.currentLayer, s.doc.width, s.doc.height) > 0);
            // The pen moves by (-30, -20) in five steps of (-6, -4). The expected scroll is {30,
            // 20}, as the offset grows against the direction of the pen.
            const QPoint from(150, 150), to(120, 130);
            SendTablet(QEvent::TabletMove, from, 0, Qt::NoButton);
            SendTablet(QEvent::TabletPress, from, 0, c.button, c.button);
            for (int i = 1; i <= 5; ++i) SendTablet(QEvent::TabletMove, from + (to - from) * i / 5, 0, c.button);
            SendTablet(QEvent::TabletRelease, to, 0, Qt::NoButton, c.button);
            // The release has to name the same button as the press; the drag must be over before
            // the result is read.
            QVERIFY(!DragActive(app_->Tool()));
            if (c.scrolls) {
                QCOMPARE(app_->View().viewScroll, (ViewPoint{30, 20}));
                QVERIFY(CountInk(s.doc.currentLayer, s.doc.width, s.doc.height) > 0);
            } else {
                QCOMPARE(app_->View().viewScroll, (ViewPoint{0, 0}));
                QCOMPARE(CountInk(s.doc.currentLayer, s.doc.width, s.doc.height), 0);
            }
            // After a scrolling case this takes the stroke away, so the next case starts on an
            // empty layer and its ink count speaks for its own stroke.
            QTest::keyClick(Canvas(), Qt::Key_Z, Qt::ControlModifier);
        }
    }

    void LayerFromAPictureAndTheLayerAsAlphaPng() {
        CanvasState& s = app_->State();
        // A 40 x 30 white picture with a black 10 x 10 square: ink where it is dark.
        RgbImage picture;
        QVERIFY(picture.Create(40, 30));
        picture.Fill(0xFFFFFFFF);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) picture.Row(y)[x] = 0xFF000000;
        const QString in = dir_->filePath(QStringLiteral("ink.png"));
        QVERIFY(savePng(picture, in.toStdString(), 6, false, -1));
        // The answer has to be in place before the key click, since the command asks for the file
        // while the click is being handled.
        dialogs_->openPath = in;
        QTest::keyClick(Canvas(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        // Comparing with an empty list, instead of checking the size, prints the message texts
        // when the test fails.
        QCOMPARE(dialogs_->errors, QStringList());
        QCOMPARE(s.doc.layers.Count(), 2);
        QCOMPARE(QString::fromStdU16String(s.doc.currentLayer->name), QStringLiteral("ink"));
        // Darkness becomes coverage: the black square at (5, 5) gives 255 and the white at (20,
        // 20) gives 0.
        QCOMPARE(s.doc.currentLayer->image.GetPixel(5, 5), 255);
        QCOMPARE(s.doc.currentLayer->image.GetPixel(20, 20), 0);
        // The mask drops the top byte, so only the colour is compared.
        QCOMPARE(s.canvasImage.GetPixel(5, 5) & 0xFFFFFF, 0u);  // shown at once

        // Command 12014 (here from an assigned key): the current layer in its colour, the
        // coverage as alpha.
        s.doc.currentLayer->colour = 0x3366CC;
        // Four keys after F1 is F5, the key clicked below.
        QVERIFY(app_->Keys().Bind(12014, vk::kF1 + 4));
        dialogs_->savePath = dir_->filePath(QStringLiteral("layer.png"));
        QTest::keyClick(Canvas(), Qt::Key_F5);
        QCOMPARE(dialogs_->errors, QStringList());
        LoadedImage out;
        QCOMPARE(loadImage(dialogs_->savePath.toStdString(), out), ReadResult::Ok);
        QVERIFY(out.hasAlpha);
        // The picture has the size of the document, not the 40 x 30 of the file that was imported.
        QCOMPARE(out.image.Width(), s.doc.width);
        // Coverage 255 is the top byte FF, with the layer colour 3366CC below it. Where the
        // coverage is 0 only the alpha is checked, so the colour under it stays open.
        QCOMPARE(out.image.GetPixel(5, 5), 0xFF3366CCu);
        QCOMPARE(out.image.GetPixel(20, 20) >> 24, 0u);
    }

    void KeysOfDisabledMenuCommandsNeverReachTheKeyTable() {
        // Tools 3 and 4 on C and D; Ctrl+C and Ctrl+D belong to menu commands that are not
        // available (copy, deselect).
        KeyTable& keys = app_->Keys();
        QVERIFY(keys.Bind(1003, 'C'));
        QVERIFY(keys.Bind(1004, 'D'));
        struct Case {
            Qt::Key key;
            int command;
            int tool;
        };
        const Case cases[] = {{Qt::Key_C, 10203, 3}, {Qt::Key_D, 10200, 4}};
        // The same keys go to the canvas and to the window itself, as either can receive them.
        for (QWidget* target : {static_cast<QWidget*>(Canvas()), static_cast<QWidget*>(app_->Window())}) {
            for (const Case& c : cases) {
                // The test depends on these commands being disabled. Should one become available
                // in a new document, choose another command here.
                QVERIFY(app_->Window()->Action(c.command) && !app_->Window()->Action(c.command)->isEnabled());
                // The round before ended with tool 3 or 4 chosen; without the reset the first
                // check would see that tool.
                app_->State().tools.toolNo = 0;
                QTest::keyClick(target, c.key, Qt::ControlModifier);
                QCOMPARE(app_->State().tools.toolNo, uint8_t(0));
                QTest::keyClick(target, c.key);  // the key alone is the assigned one
                QCOMPARE(app_->State().tools.toolNo, uint8_t(c.tool));
            }
        }
    }

    void WindowStaysAtLeast200By200() {
        MainWindow* w = app_->Window();
        // Qt limits resize to the minimum size of the widget, so both sides asked for here must
        // come out larger.
        w->resize(120, 90);
        QVERIFY2(w->width() >= 200 && w->height() >= 200,
                 qPrintable(QStringLiteral("%1 x %2").arg(w->width()).arg(w->height())));
    }

    void LanguageChangeRelabelsTheToolChooserAndTheHint() {
        // A language file of our own: UTF-16 with a byte-order mark.
        const QString data = dir_->filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(data));
        QFile file(data + QStringLiteral("/lang_zz.txt"));
        // Opened without the Text flag, so the bytes are written as they are and the line ends are
        // not translated.
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QString text = QStringLiteral("\uFEFF[801]\r\n0=ZZ brush\r\n[802]\r\n0=ZZ free line\r\n"
                                            "[805]\r\n43100=ZZ hint\r\n");
        // size() counts UTF-16 units of two bytes each. They go out in the machine's own byte
        // order, which the mark at the start tells the reader.
        file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        file.close();
        // Start builds the new application before its assignment drops the old one, so without
        // this reset two would exist at once over the same folder.
        app_.reset();
        Start(data);
        MainWindow* w = app_->Window();
        ToolWindow* tools = w->Tools();
        // The texts checked below are those of tool 0 with draw type 0, so the state is fixed
        // before the language changes.
        app_->State().tools.toolNo = 0;
        app_->State().tools.toolDrawType[0] = 0;
        QAction* zz = nullptr;
        // The language is found by its label, so the test does not depend on which id in this
        // range it was given.
        for (int id = 8100; id <= 8159; ++id) {
            if (w->Action(id) && w->Action(id)->text() == QStringLiteral("zz")) zz = w->Action(id);
        }
        QVERIFY(zz);
        zz->trigger();
        // Entry 0 of section 801 labels button 2000, entry 0 of section 802 labels button 2100,
        // and 43100 of section 805 is the status hint.
        QCOMPARE(tools->Button(2000)->toolTip(), QStringLiteral("ZZ brush"));
        QCOMPARE(tools->Button(2100)->toolTip(), QStringLiteral("ZZ free line"));
        QCOMPARE(w->StatusPart(3)->text(), QStringLiteral("ZZ hint"));
        QVERIFY(w->Dispatch(10550));  // back to the built-in texts
        QCOMPARE(tools->Button(2000)->toolTip(), QString::fromUtf8("ﾌﾞﾗｼ描画"));
    }

    void WaitDialogStaysOnTopOfTheMainWindow() {
        // Atomic because the work given to Run waits on it while the timer, which needs a running
        // event loop, sets it from another thread.
        std::atomic<bool> release{false};
        Qt::WindowFlags flags;
        QWindow* transientParent = nullptr;
        // Set up before Run, which does not return until the work has ended. What the test wants
        // to know is copied out here, while the dialog still exists.
        QTimer::singleShot(50, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                flags = modal->windowFlags();
                if (modal->windowHandle()) transientParent = modal->windowHandle()->transientParent();
            }
            // Outside the if, so that a missing dialog fails the checks below and does not leave
            // the work waiting forever.
            release = true;
        });
        // Started from a widget inside the main window.
        WaitDialog::Run(Canvas(), [&](Progress&) {
            while (!release) QThread::msleep(5);
            return 0;
        });
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        // Run was given the canvas, yet the dialog must belong to the top-level window around it.
        QCOMPARE(transientParent, app_->Window()->windowHandle());
    }

    void MouseDragDrawsAndUndoRemovesIt() {
        CanvasState& s = app_->State();
        QCOMPARE(app_->Window()->windowTitle(), QStringLiteral("Nibora2 - new"));
        Drag(At(100, 200), At(300, 200));
        const int ink = CountInk(s.doc.currentLayer, s.doc.width, s.doc.height);
        // Canvas columns 100 to 300 are 201 pixels for a line one pixel wide, so the stroke has to
        // cover its whole length.
        QVERIFY2(ink > 200, qPrintable(QString::number(ink)));
        // The composed canvas shows it.
        QVERIFY(s.canvasImage.GetPixel(200, 200) != s.canvasImage.GetPixel(200, 50));
        QTest::keyClick(Canvas(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(CountInk(s.doc.currentLayer, s.doc.width, s.doc.height), 0);
        QCOMPARE(s.canvasImage.GetPixel(200, 200) & 0xFFFFFF, 0xFFFFFFu);
        QTest::keyClick(Canvas(), Qt::Key_Y, Qt::ControlModifier);
        // Redo must bring back the same number of pixels, not merely some ink.
        QCOMPARE(CountInk(s.doc.currentLayer, s.doc.width, s.doc.height), ink);
    }

    void TabletPressureNarrowsTheStroke() {
        CanvasState& s = app_->State();
        // The pen brush's width follows the pressure (its minimum size is below 100 %).
        TabletStroke(At(50, 100), At(350, 100), 1.0);
        const int full = CountInk(s.doc.currentLayer, s.doc.width, s.doc.height);
        // Removes the full stroke first; otherwise the second count would include it and could not
        // come out smaller.
        QTest::keyClick(Canvas(), Qt::Key_Z, Qt::ControlModifier);
        TabletStroke(At(50, 100), At(350, 100), 0.3);
        const int light = CountInk(s.doc.currentLayer, s.doc.width, s.doc.height);
        QVERIFY2(light > 0 && light < full, qPrintable(QStringLiteral("%1 %2").arg(light).arg(full)));
    }

    void MouseClickRightAfterPenUpIsIgnored() {
        CanvasState& s = app_->State();
        uint32_t now = 100000;
        // The canvas reads its time from now, so time passes only when the test adds to it.
        Canvas()->SetClock([&now] { return now; });
        TabletStroke(At(50, 50), At(60, 50), 1.0);
        // Empties the layer, so that a count of 0 after the next drag means the drag drew nothing.
        QTest::keyClick(Canvas(), Qt::Key_Z, Qt::ControlModifier);
        // The pen went up at 100000. A drag at 100499 is ignored and one at 100500 draws, which
        // puts the limit at exactly 500.
        now += 499;
        Drag(At(100, 300), At(200, 300));
        QCOMPARE(CountInk(s.doc.currentLayer, s.doc.width, s.doc.height), 0);
        now += 1;
        Drag(At(100, 300), At(200, 300));
        QVERIFY(CountInk(s.doc.currentLayer, s.doc.width, s.doc.height) > 0);
    }

    void SaveAndReopenGivesTheSamePixels() {
        CanvasState& s = app_->State();
        Drag(At(80, 80), At(320, 300));
        std::vector<int> before;
        for (int y = 0; y < s.doc.height; ++y)
            for (int x = 0; x < s.doc.width; ++x) before.push_back(s.doc.currentLayer->image.GetPixel(x, y));
        dialogs_->savePath = dir_->filePath(QStringLiteral("drawing.nbd"));
        QVERIFY(app_->Window()->Dispatch(10004));
        QCOMPARE(app_->Window()->windowTitle(), QStringLiteral("Nibora2 - ") + dialogs_->savePath);
        QCOMPARE(dialogs_->errors, QStringList());
        QVERIFY(app_->Window()->Dispatch(12000));  // another layer, so the document differs
        // The added layer leaves the document modified; should opening ask about it, No goes on
        // without saving.
        dialogs_->answer = QMessageBox::No;
        QCOMPARE(app_->Window()->OpenFlow(dialogs_->savePath, false), 0);
        // One layer instead of two shows that the saved document really replaced the changed one.
        QCOMPARE(s.doc.layers.Count(), 1);
        std::vector<int> after;
        for (int y = 0; y < s.doc.height; ++y)
            for (int x = 0; x < s.doc.width; ++x) after.push_back(s.doc.currentLayer->image.GetPixel(x, y));
        QVERIFY(before == after);
        QCOMPARE(QString::fromStdString(app_->Config().recentFiles[0]), dialogs_->savePath);
    }

    void DamagedFileShowsItsMessageAndKeepsADocument() {
        const QString path = dir_->filePath(QStringLiteral("broken.nbd"));
        std::ofstream(path.toStdString(), std::ios::binary) << "NBRWDAT\x00garbage";
        QVERIFY(app_->Window()->OpenFlow(path, false) != 0);
        QCOMPARE(dialogs_->errors.size(), 1);
        CanvasState& s = app_->State();
        // A failed open must still leave a document with a current layer, which the drag and the
        // count below rely on.
        QVERIFY(s.doc.layers.Count() >= 1 && s.doc.currentLayer);
        Drag(At(100, 100), At(200, 100));
        QVERIFY(CountInk(s.doc.currentLayer, s.doc.width, s.doc.height) > 0);
    }

    void CloseAsksWhenModifiedAndCancelKeepsRunning() {
        Drag(At(100, 100), At(200, 100));
        // The drag made the document modified, so closing asks once. Cancel makes close() return
        // false; No then lets it close without saving.
        dialogs_->answer = QMessageBox::Cancel;
        QVERIFY(!app_->Window()->close());
        QCOMPARE(dialogs_->questions, 1);
        QVERIFY(app_->Window()->isVisible());
        dialogs_->answer = QMessageBox::No;
        QVERIFY(app_->Window()->close());
    }

    void SettingsSurviveARestart() {
        app_->Config().env.gridW = 37;
        app_->Config().env.etcViewFlag |= kViewFlagMirror | kViewFlagFullScreen | kViewFlagGrid;  // the first two never survive
        app_->State().tools.toolNo = 1;
        // Closing writes the settings. The application object lives on, so its configuration can
        // still be compared below.
        QVERIFY(app_->Window()->close());
        Settings read;
        WindowLayout layout;
        QVERIFY(ReadSettings(std::filesystem::path(dir_->path().toStdString()) / "config.ini", read, layout));
        QCOMPARE(read.env.gridW, int16_t(37));
        QCOMPARE(read.draw.toolNo, uint8_t(1));
        // The mask keeps the grid flag and those that must not survive; equality with the grid
        // flag alone proves that one was kept and the others were dropped.
        QCOMPARE(read.env.etcViewFlag & (kViewFlagsNotKept | kViewFlagGrid), kViewFlagGrid);
        Settings expected = app_->Config();
        // The running configuration still holds the flags set above, so they are cleared in the
        // copy before everything is compared.
        expected.env.etcViewFlag &= ~kViewFlagsNotKept;
        QVERIFY(read == expected);
    }

    void WaitDialogBlocksCommandsAndCannotBeCancelled() {
        std::atomic<bool> release{false};
        bool stayedUp = false;
        QTimer::singleShot(100, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal) {
                QTest::keyClick(app_->Window(), Qt::Key_S, Qt::ControlModifier);  // Save
                // Escape and close() are both tried, and the dialog must still be the active one
                // after them.
                QTest::keyClick(modal, Qt::Key_Escape);
                modal->close();
                stayedUp = QApplication::activeModalWidget() == modal;
            }
            release = true;
        });
        // The work reports two steps, with the wait between them, and its return value 7 must come
        // back through Run.
        const int result = WaitDialog::Run(app_->Window(), [&](Progress& p) {
            p.SetRange(2);
            p.Step();
            while (!release) QThread::msleep(5);
            p.Step();
            return 7;
        });
        QCOMPARE(result, 7);
        QVERIFY(stayedUp);
        // The Ctrl+S sent during the wait must not have reached the save command.
        QCOMPARE(dialogs_->saveAsks, 0);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void EraserEndErasesWithRegisteredBrushOne() {
        CanvasState& s = app_->State();
        Drag(At(50, 200), At(350, 200));
        const int ink = CountInk(s.doc.currentLayer, s.doc.width, s.doc.height);
        // The default list registers its eraser as brush [1]: the pen's other end erases.
        static const QPointingDevice* eraser = new QPointingDevice(
            QStringLiteral("test eraser"), 2, QInputDevice::DeviceType::Stylus,
            QPointingDevice::PointerType::Eraser,
            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
        // SendTablet always uses the pen device, so the eraser needs its own sender.
        auto send = [&](QEvent::Type type, QPointF pos, Qt::MouseButton b, Qt::MouseButtons bs) {
            QTabletEvent ev(type, eraser, pos, Canvas()->mapToGlobal(pos), 1.0, 0, 0, 0, 0, 0, Qt::NoModifier, b, bs);
            QApplication::sendEvent(Canvas(), &ev);
        };
        // The eraser passes over columns 150 to 250 of a line from 50 to 350: column 200 must be
        // empty and column 100 must keep its ink.
        const QPoint from = At(150, 200), to = At(250, 200);
        send(QEvent::TabletMove, from, Qt::NoButton, Qt::NoButton);
        send(QEvent::TabletPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 20; ++i) send(QEvent::TabletMove, from + (to - from) * i / 20, Qt::NoButton, Qt::LeftButton);
        send(QEvent::TabletRelease, to, Qt::LeftButton, Qt::NoButton);
        const int left = CountInk(s.doc.currentLayer, s.doc.width, s.doc.height);
        QVERIFY2(left > 0 && left < ink, qPrintable(QStringLiteral("%1 of %2").arg(left).arg(ink)));
        QCOMPARE(s.doc.currentLayer->image.GetPixel(200, 200), 0);
        QVERIFY(s.doc.currentLayer->image.GetPixel(100, 200) > 0);
    }

    void RecentFilesMoveToTopAndVanishedOnesAreRemoved() {
        MainWindow* w = app_->Window();
        const QString a = dir_->filePath(QStringLiteral("a.nbd")), b = dir_->filePath(QStringLiteral("B.nbd"));
        w->AddRecentFile(a);
        w->AddRecentFile(b);
        w->AddRecentFile(dir_->filePath(QStringLiteral("b.nbd")));  // the same file in another case
        // A reference to the live list, so the checks after the Dispatch below see the changed
        // entries.
        const auto& files = app_->Config().recentFiles;
        // Adding b.nbd replaces B.nbd, with the newest spelling on top. The list is then b.nbd,
        // a.nbd, and the third place is empty.
        QCOMPARE(QString::fromStdString(files[0]), dir_->filePath(QStringLiteral("b.nbd")));
        QCOMPARE(QString::fromStdString(files[1]), a);
        QVERIFY(files[2].empty());
        // Neither file exists: choosing the entry says so and drops it from the list.
        QVERIFY(w->Dispatch(8000));
        QCOMPARE(dialogs_->errors, QStringList{QStringLiteral("no file")});
        QCOMPARE(QString::fromStdString(files[0]), a);
        QVERIFY(files[1].empty());
        // The menu follows the list: one file left means one entry, 8000, and no 8001.
        QVERIFY(w->Action(8000) != nullptr && w->Action(8001) == nullptr);
    }

    void ShortcutsToolChooserAndViewChecksGoThroughTheCommands() {
        MainWindow* w = app_->Window();
        // Read first, so the test only needs the flag to flip, whatever its default is.
        const bool grid = app_->Config().env.etcViewFlag & kViewFlagGrid;
        QTest::keyClick(Canvas(), Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(app_->View().settings.showGrid, !grid);
        auto* viewMenu = w->menuBar()->findChild<QMenu*>(QString::number(kViewMenuPopup));
        QVERIFY(viewMenu);
        // The check marks are brought up to date when the menu is about to show. The test never
        // opens it, so it sends the signal itself.
        emit viewMenu->aboutToShow();
        QCOMPARE(w->Action(10412)->isChecked(), !grid);

        // The tool window's buttons run the tool commands.
        QTest::mouseClick(w->Tools()->Button(2012), Qt::LeftButton);  // rectangle edit
        QCOMPARE(app_->State().tools.toolNo, uint8_t(12));
        QVERIFY(w->Tools()->SubTypeBar(4)->isVisible());
        // Button 2402 belongs to bar 4 and picks draw type 2, which is stored for the current
        // tool, 12, alone.
        QTest::mouseClick(w->Tools()->Button(2402), Qt::LeftButton);
        QCOMPARE(app_->State().tools.toolDrawType[12], uint8_t(2));
    }

    void MenuHasEveryTopLevelMenu() {
        QMenuBar* bar = app_->Window()->menuBar();
        QVERIFY(bar->actions().size() >= 6);
        QVERIFY(app_->Window()->Action(10100) != nullptr);
        QCOMPARE(app_->Window()->Action(10100)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs the slots in the order they are
// declared. The moc file is included because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"

// The tool and option windows as a user drives them: tool and sub-type buttons, the view
// panel, the option pages writing their settings, the texture chooser, and the floating
// windows' places kept through config.ini.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSplitter>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/option_controls.h"
#include "app/sub_type_bars.h"
#include "application.h"
#include "brush_window.h"
#include "canvas_widget.h"
#include "format/png_codec.h"
#include "image_file_chooser.h"
#include "input/tool_state.h"
#include "main_window.h"
#include "option_window.h"
#include "scripted_dialogs.h"
#include "tool_window.h"
#include "view/view_flags.h"

using namespace nibora;
using namespace nibora::ui;

namespace {

// A w x w grey picture as a PNG at path (folders made).
bool WritePicture(const QString& path, int w, int h) {
    QDir().mkpath(QFileInfo(path).path());
    RgbImage picture;
    if (!picture.Create(w, h)) return false;
    picture.Fill(0xFF808080);
    return savePng(picture, path.toStdString(), 6, false, -1);
}

// Where a click lands on a control: near its left end, on a check box's or radio
// button's box.
QPoint ClickPoint(const QWidget* w) { return QPoint(std::min(8, w->width() / 2), w->height() / 2); }

}  // namespace

class ToolWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Application> app_;
    ScriptedDialogs* dialogs_ = nullptr;

    MainWindow* Main() { return app_->Window(); }
    ToolWindow* Tools() { return Main()->Tools(); }
    OptionWindow* Options() { return Main()->Options(); }
    DrawSettings& Draw() { return app_->State().tools; }
    QString Data() { return dir_->filePath(QStringLiteral("data")); }

    void Start() {
        app_ = StartScripted(dir_->filePath(QStringLiteral("config")), dialogs_, Data());
        QVERIFY(app_);
        QVERIFY(QTest::qWaitForWindowExposed(Main()));
        QVERIFY(QTest::qWaitForWindowExposed(Tools()));
        QVERIFY(QTest::qWaitForWindowExposed(Options()));
    }

    template <class W>
    W* OnPage(int page, int id) {
        QWidget* p = Options()->Page(page);
        return p ? p->findChild<W*>(QString::number(id)) : nullptr;
    }

    void Click(QWidget* w) {
        QVERIFY(w);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, ClickPoint(w));
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir().mkpath(dir_->filePath(QStringLiteral("config"))));
        QVERIFY(WritePicture(Data() + QStringLiteral("/texture/a/b/grain.png"), 8, 8));
        Start();
    }
    void cleanup() {
        app_.reset();
        dir_.reset();
    }

    // Every tool and every sub-type button: the settings, the pressed buttons, the bar
    // shown and the status bar hint follow; the option window's tool tab follows too.
    void ToolAndSubTypeButtonsSetTheToolAndTheHint() {
        Options()->SelectTab(0);
        for (int tool = 0; tool < kToolCount; ++tool) {
            Click(Tools()->Button(2000 + tool));
            QCOMPARE(int(Draw().toolNo), tool);
            QVERIFY(Tools()->Button(2000 + tool)->isChecked());
            const int bar = SubTypeBar(tool);
            for (int k = 0; k < kSubTypeBarCount; ++k) QCOMPARE(Tools()->SubTypeBar(k)->isVisible(), k == bar);
            const int page = OptionPageForTool(tool);
            QCOMPARE(Options()->ShownPage(), page ? Options()->Page(page) : nullptr);
            for (int i = bar < 0 ? 0 : SubTypeButtonCount(bar) - 1; bar >= 0 && i >= 0; --i) {
                QToolButton* b = Tools()->Button(SubTypeButtonCommand(bar, i));
                Click(b);
                QCOMPARE(int(Draw().toolDrawType[tool]), i);
                QVERIFY(b->isChecked());
                QCOMPARE(Main()->StatusPart(3)->text(), app_->Text(ToolHintText(static_cast<ToolId>(tool), i)));
            }
            if (bar < 0) {
                QCOMPARE(Main()->StatusPart(3)->text(), app_->Text(ToolHintText(static_cast<ToolId>(tool), 0)));
            }
        }
        // Coming back to the dot pen shows its remembered sub-type pressed.
        Click(Tools()->Button(2001));
        QVERIFY(Tools()->Button(SubTypeButtonCommand(0, Draw().toolDrawType[1]))->isChecked());
        QCOMPARE(Options()->ShownPage(), Options()->Page(option_page::kDotPen));
    }

    void ViewPanelAndSwitches() {
        QSlider* zoom = Tools()->ZoomSlider();
        QTest::keyClick(zoom, Qt::Key_End);
        QCOMPARE(app_->View().zoom, 800);
        Click(Tools()->Button(1053));  // 100 %
        QCOMPARE(app_->View().zoom, 100);
        QCOMPARE(zoom->value(), 100);
        Click(Tools()->Button(1054));  // one rotation step
        QCOMPARE(app_->View().angle, app_->Config().env.rotateAdd * 100);
        QCOMPARE(Tools()->AngleSlider()->value(), int(app_->Config().env.rotateAdd));
        Click(Tools()->Button(1056));
        QCOMPARE(app_->View().angle, 0);
        Click(Tools()->Button(10413));
        QVERIFY(app_->View().mirrored);
        QVERIFY(Tools()->Button(10413)->isChecked());
        // The close box hides the window through its WindowFlags bit.
        Tools()->close();
        QVERIFY(!Tools()->isVisible());
        QVERIFY(!(app_->Config().env.winViewFlag & WindowFlagBit(FloatingWindow::Tool)));
        QVERIFY(Main()->Dispatch(10400));
        QVERIFY(Tools()->isVisible());
    }

    void ToolPagesWriteTheirSettings() {
        Options()->SelectTab(0);
        // Fill: the threshold slider only for the rule "below the given density".
        Click(Tools()->Button(2004));
        auto* rule = OnPage<QComboBox>(option_page::kFill, 1301);
        auto* threshold = OnPage<QSlider>(option_page::kFill, 1002);
        QVERIFY(rule && threshold);
        QCOMPARE(rule->currentIndex(), 0);
        QVERIFY(!threshold->isEnabled());
        QTest::keyClick(rule, Qt::Key_Down);
        QCOMPARE((Draw().toolPaint >> 1) & 3, 1u);
        QVERIFY(threshold->isEnabled());
        threshold->setValue(77);
        QCOMPARE((Draw().toolPaint >> 16) & 255, 77u);
        // Selection: 50 % colour density stores 64 in the top byte; the colour button.
        Click(Tools()->Button(2013));
        auto* density = OnPage<QSlider>(option_page::kSelection, 1001);
        QVERIFY(density);
        density->setValue(50);
        QCOMPARE(Draw().toolSel >> 24, 64u);
        dialogs_->colour = 0x123456;
        Click(OnPage<QToolButton>(option_page::kSelection, 1051));
        QCOMPARE(Draw().toolSel, (64u << 24) | 0x123456u);
        // Dot pen: the radio and check boxes.
        Click(Tools()->Button(2001));
        Click(OnPage<QRadioButton>(option_page::kDotPen, 1353));
        Click(OnPage<QCheckBox>(option_page::kDotPen, 1401));
        QCOMPARE(Draw().toolDot, uint16_t(0x102));
        // Command 9900 shows settings changed elsewhere.
        Draw().toolDot = 1;
        QVERIFY(Main()->Dispatch(kRefreshPageCommand));
        QVERIFY(OnPage<QRadioButton>(option_page::kDotPen, 1352)->isChecked());
    }

    void FixedPages() {
        // Head and tail: row 2's bytes, each edit at once and within 0..100.
        Click(Options()->Tab(3));
        QCOMPARE(int(app_->Config().env.optTabSel), 3);
        QCOMPARE(Options()->ShownPage(), Options()->Page(option_page::kHeadTail));
        auto* rows = OnPage<QComboBox>(option_page::kHeadTail, 1301);
        QTest::keyClick(rows, Qt::Key_Down);
        QTest::keyClick(rows, Qt::Key_Down);
        auto* head = OnPage<QLineEdit>(option_page::kHeadTail, 1201);
        auto* tail = OnPage<QLineEdit>(option_page::kHeadTail, 1202);
        head->selectAll();
        QTest::keyClicks(head, QStringLiteral("30"));
        tail->selectAll();
        QTest::keyClicks(tail, QStringLiteral("250"));
        QCOMPARE(app_->State().headTail[2], uint16_t((30 << 8) | 100));
        QCOMPARE(app_->State().headTail[0], uint16_t(0));

        // Settings: a paper colour swatch recomposes the canvas; the tabs wrap into rows.
        Click(Options()->Tab(4));
        app_->Config().env.colImgBkReg[2] = 0x00FF00;
        QVERIFY(Main()->Dispatch(kRefreshPageCommand));
        auto* swatches = OnPage<QComboBox>(option_page::kSettings, 1301);
        QTest::keyClick(swatches, Qt::Key_Down);
        QTest::keyClick(swatches, Qt::Key_Down);
        QCOMPARE(int(app_->Config().env.colImgBkSel), 2);
        QCOMPARE(app_->State().canvasImage.GetPixel(5, 5) & 0xFFFFFFu, 0x00FF00u);
        Click(OnPage<QCheckBox>(option_page::kSettings, 1401));
        QVERIFY(app_->Config().env.etcViewFlag & kViewFlagOptionTabRows);
        QTRY_VERIFY(Options()->Tab(4)->geometry().top() > Options()->Tab(0)->geometry().top());

        // Ruler: the type picker and the buttons its type enables.
        Click(Options()->Tab(1));
        Click(Options()->Page(option_page::kRuler)->findChild<QToolButton*>(QStringLiteral("ruler4")));
        QCOMPARE(int(app_->Tool().ruler.rulerType), 4);
        QVERIFY(!OnPage<QPushButton>(option_page::kRuler, 1051)->isEnabled());
        QVERIFY(OnPage<QPushButton>(option_page::kRuler, 1052)->isEnabled());
    }

    // The texture page's chooser: into two folders and a file, stored with "/" between.
    void TextureChosenFromNestedFolders() {
        Click(Options()->Tab(2));
        QWidget* box = Options()->Page(option_page::kTexture)->findChild<QWidget*>(QStringLiteral("1002"));
        QStringList seen;
        std::function<void()> step = [&] {
            auto* chooser = qobject_cast<ImageFileChooser*>(QApplication::activeModalWidget());
            if (!chooser) {
                QTimer::singleShot(10, step);
                return;
            }
            QListWidget* list = chooser->List();
            seen << list->item(0)->text();
            list->setCurrentRow(list->count() - 1);  // the last entry: a folder, then the file
            QTest::keyClick(list, Qt::Key_Return);
            if (chooser->isVisible()) QTimer::singleShot(0, step);
        };
        QTimer::singleShot(0, step);
        Click(box);
        QCOMPARE(QString::fromStdString(app_->Config().env.texSel), QStringLiteral("a/b/grain.png"));
        QCOMPARE(seen, (QStringList{QStringLiteral("<a>"), QStringLiteral("<..Back>"), QStringLiteral("<..Back>")}));
        QCOMPARE(app_->State().textureImage.Width(), 8);
        // A right click clears it.
        QTest::mouseClick(box, Qt::RightButton);
        QVERIFY(app_->Config().env.texSel.empty());
        QVERIFY(app_->State().textureImage.Empty());
    }

    void PlacesSurviveARestart() {
        Tools()->move(123, 145);
        Options()->setGeometry(400, 300, 300, 260);
        BrushWindow* brushes = Main()->BrushSettings();
        brushes->setGeometry(460, 100, 320, 640);  // on the screen: a place off it would move
        QSplitter* split = brushes->findChild<QSplitter*>();
        split->setSizes({150, 70, 380});
        // What the windows took (their layouts may ask for more room).
        const QRect options = Options()->geometry(), brushRect = brushes->geometry();
        const QList<int> panes = split->sizes().mid(0, 2);
        Click(Options()->Tab(2));
        brushes->SelectTab(3);
        Main()->close();
        app_.reset();
        Start();
        QCOMPARE(Tools()->pos(), QPoint(123, 145));
        QCOMPARE(Options()->geometry(), options);
        brushes = Main()->BrushSettings();
        QCOMPARE(brushes->geometry(), brushRect);
        split = brushes->findChild<QSplitter*>();
        QTRY_COMPARE(split->sizes().mid(0, 2), panes);
        QCOMPARE(Options()->CurrentTab(), 2);
        QCOMPARE(Options()->ShownPage(), Options()->Page(option_page::kTexture));
        QCOMPARE(brushes->Tabs()->currentIndex(), 3);
    }
};

QTEST_MAIN(ToolWindowTest)
#include "tool_window_test.moc"

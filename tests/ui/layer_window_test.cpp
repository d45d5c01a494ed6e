// The layer window as a user drives it: real mouse events on the list, files dropped on
// the window, and the list following the document through undo, redo and open.
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QUrl>
#include <QtTest>

#include "scripted_dialogs.h"
#include "application.h"
#include "canvas_widget.h"
#include "dialogs.h"
#include "doc/document_ops.h"
#include "format/png_codec.h"
#include "layer_list_pane.h"
#include "layer_window.h"
#include "main_window.h"
#include "view/layer_pane_layout.h"
#include "view/view_flags.h"

using namespace nibora;
using namespace nibora::ui;

namespace {

constexpr uint32_t kListBackground = 0xAAAAAA;
constexpr uint32_t kVisibleMark = 0x002080;

// A w x h white picture with a black 10 x 10 square at the top-left, as a PNG.
QString WritePicture(const QTemporaryDir& dir, const QString& name) {
    RgbImage picture;
    if (!picture.Create(40, 30)) return {};
    picture.Fill(0xFFFFFFFF);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) picture.Row(y)[x] = 0xFF000000;
    const QString path = dir.filePath(name);
    return savePng(picture, path.toStdString(), 6, false, -1) ? path : QString();
}

}  // namespace

class LayerWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Application> app_;
    ScriptedDialogs* dialogs_ = nullptr;

    LayerWindow* Window() { return app_->Window()->Layers(); }
    LayerListPane* List() { return Window()->List(); }
    Document& Doc() { return app_->State().doc; }
    uint32_t Pixel(int x, int y) { return List()->Picture().GetPixel(x, y) & 0xFFFFFF; }
    // Whether entry i of the list shows a visible layer (its eye is drawn).
    bool EntryShown(int i) { return Pixel(39, i * kLayerEntryHeight + 9) == kVisibleMark; }
    QPoint Entry(int i, int x, int row) { return QPoint(x, i * kLayerEntryHeight + row); }
    // A double click as the platform reports it: press, release, double click, release.
    void DoubleClick(QPoint at) {
        QTest::mouseDClick(Window()->windowHandle(), Qt::LeftButton, Qt::NoModifier, List()->mapTo(Window(), at));
    }

    // The next popup menu gets the item with that id chosen (found: it had one; checked:
    // whether it showed a check mark), then closes.
    static void ChooseInNextPopup(int id, bool& found, bool* checked = nullptr) {
        found = false;
        QTimer::singleShot(0, [id, &found, checked] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QAction* action = menu ? menu->findChild<QAction*>(QString::number(id)) : nullptr;
            if (action) {
                found = true;
                if (checked) *checked = action->isChecked();
                action->trigger();
            }
            if (menu) menu->close();
        });
    }

    // Right click on an entry and choose the menu item with that id.
    void ChooseFromEntryMenu(int entry, int id, bool* checked = nullptr) {
        bool found = false;
        ChooseInNextPopup(id, found, checked);
        QTest::mousePress(List(), Qt::RightButton, Qt::NoModifier, Entry(entry, 100, 5));
        QVERIFY2(found, qPrintable(QString::number(id)));
    }

    // Layers top to bottom.
    std::vector<const Layer*> Order() {
        std::vector<const Layer*> order;
        for (int i = 0; i < Doc().layers.Count(); ++i) order.push_back(Doc().layers.LayerAt(i));
        return order;
    }

    void AddLayers(int n) {
        for (int i = 0; i < n; ++i) QVERIFY(app_->Window()->Dispatch(12000));
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        app_ = StartScripted(dir_->path(), dialogs_);
        QVERIFY(app_);
        QVERIFY(QTest::qWaitForWindowExposed(app_->Window()));
        QVERIFY(QTest::qWaitForWindowExposed(Window()));
    }
    void cleanup() {
        app_.reset();
        dir_.reset();
    }

    void ShownAndHiddenThroughItsWindowFlag() {
        const uint16_t bit = WindowFlagBit(FloatingWindow::Layer);
        QVERIFY(app_->Config().env.winViewFlag & bit);
        QVERIFY(app_->Window()->Dispatch(10401));
        QVERIFY(!Window()->isVisible());
        QVERIFY(!(app_->Config().env.winViewFlag & bit));
        QVERIFY(app_->Window()->Dispatch(10401));
        QVERIFY(Window()->isVisible());
        // Show/hide all (Tab) hides it and brings it back.
        QTest::keyClick(app_->Window()->Canvas(), Qt::Key_Tab);
        QVERIFY(!Window()->isVisible());
        QTest::keyClick(app_->Window()->Canvas(), Qt::Key_Tab);
        QVERIFY(Window()->isVisible());
        // Closing the window is the same command as its menu item.
        Window()->close();
        QVERIFY(!Window()->isVisible());
        QVERIFY(!(app_->Config().env.winViewFlag & bit));
        // Hidden by hand, it stays hidden through show/hide all.
        QTest::keyClick(app_->Window()->Canvas(), Qt::Key_Tab);
        QTest::keyClick(app_->Window()->Canvas(), Qt::Key_Tab);
        QVERIFY(!Window()->isVisible());
    }

    // Each control of the second entry changes its one flag (or the opacity) of that
    // layer only, and the entry is drawn again.
    void ClicksOnTheControlsChangeTheirFlag() {
        AddLayers(2);
        struct Case {
            int x, row;     // the click, in entry 1
            uint8_t flag;   // the flag it flips; 0: the opacity goes to 0
            int px, prow;   // a pixel of the control's picture that changes
        };
        const Case cases[] = {
            {39, 9, kLayerVisible, 35, 5},
            {39, 25, kLayerMaskLayer, 34, 20},
            {54, 25, kLayerFillReference, 49, 20},
            {69, 25, kLayerLinked, 64, 20},
            {82, 26, kLayerChecked, 79, 23},
            {90, 26, 0, 120, 26},
        };
        for (const Case& c : cases) {
            const std::vector<const Layer*> layers = Order();
            std::vector<uint8_t> flags, opacities;
            for (const Layer* l : layers) {
                flags.push_back(l->flags);
                opacities.push_back(l->opacity);
            }
            const uint32_t before = Pixel(c.px, kLayerEntryHeight + c.prow);
            QTest::mouseClick(List(), Qt::LeftButton, Qt::NoModifier, Entry(1, c.x, c.row));
            QCOMPARE(Order(), layers);
            for (size_t i = 0; i < layers.size(); ++i) {
                const uint8_t flip = i == 1 ? c.flag : 0;
                QCOMPARE(int(layers[i]->flags ^ flags[i]), int(flip));
                QCOMPARE(int(layers[i]->opacity), i == 1 && c.flag == 0 ? 0 : int(opacities[i]));
            }
            QVERIFY2(Pixel(c.px, kLayerEntryHeight + c.prow) != before, qPrintable(QString::number(c.x)));
        }
        QCOMPARE(Doc().currentIndex, 0);  // the controls do not select
    }

    // A double click on an icon acts twice: the eye ends as it was, the mask icon of a
    // plain layer ends masked by the lower one. On the body it opens the settings.
    void DoubleClicks() {
        AddLayers(1);
        Layer* second = Doc().layers.LayerAt(1);
        DoubleClick(Entry(1, 39, 9));
        QVERIFY(second->Visible());
        DoubleClick(Entry(1, 39, 25));
        QCOMPARE(int(second->flags & (kLayerMaskLayer | kLayerMaskByLower)), int(kLayerMaskByLower));
        QCOMPARE(dialogs_->layerSettingsAsks, 0);
        dialogs_->layerSettings = [](LayerSettings& s) { s.name = u"ink"; };
        DoubleClick(Entry(1, 120, 5));
        QCOMPARE(dialogs_->layerSettingsAsks, 1);
        QCOMPARE(Doc().currentIndex, 1);
        QVERIFY(second->name == u"ink");
    }

    // The buttons run their commands; the menu button pops up the layer menu, whose items
    // run theirs.
    void ToolBarButtons() {
        QToolBar* bar = Window()->ToolBar();
        const auto button = [bar](int id) {
            QAction* action = bar->findChild<QAction*>(QString::number(id));
            return action ? bar->widgetForAction(action) : nullptr;
        };
        QVERIFY(button(12000));
        QTest::mouseClick(button(12000), Qt::LeftButton);
        QCOMPARE(Doc().layers.Count(), 2);
        bool found = false;
        ChooseInNextPopup(12002, found);
        QTest::mouseClick(button(100), Qt::LeftButton);
        QVERIFY(found);
        QCOMPARE(Doc().layers.Count(), 3);
    }

    void EntryMenuSetsColourFrameKindAndFlags() {
        AddLayers(1);
        Layer* second = Doc().layers.LayerAt(1);
        app_->Config().layerPal[5] = 0x123456;
        ChooseFromEntryMenu(1, 3005);
        QCOMPARE(second->colour, 0x123456u);
        QCOMPARE(Pixel(26, kLayerEntryHeight + 29), 0x123456u);  // the swatch
        ChooseFromEntryMenu(1, 3102);
        QCOMPARE(int(second->frameKind), int(kFrameCommon));
        bool checked = true;
        ChooseFromEntryMenu(1, 3302, &checked);
        QVERIFY(!checked);
        QVERIFY(second->Has(kLayerMaskByLower));
        ChooseFromEntryMenu(1, 3302, &checked);
        QVERIFY(checked);
        QVERIFY(!second->Has(kLayerMaskByLower));
        QCOMPARE(Doc().currentIndex, 0);  // the menu does not select
        QVERIFY(!Doc().layers.LayerAt(0)->Has(kLayerMaskByLower));
    }

    void DraggingTheThirdEntryToTheTopIsOneUndoStep() {
        AddLayers(3);
        const std::vector<const Layer*> before = Order();
        QTest::mousePress(List(), Qt::LeftButton, Qt::NoModifier, Entry(2, 10, 10));
        QCOMPARE(Doc().currentIndex, 2);  // the press selected it
        QTest::mouseMove(List(), Entry(1, 10, 10));
        QTest::mouseMove(List(), Entry(0, 10, 5));
        QCOMPARE(Pixel(5, 0), 0xFF0000u);  // the gap mark at the top
        QTest::mouseRelease(List(), Qt::LeftButton, Qt::NoModifier, Entry(0, 10, 5));
        const std::vector<const Layer*> moved = {before[2], before[0], before[1], before[3]};
        QCOMPARE(Order(), moved);
        QCOMPARE(Doc().currentIndex, 0);
        QVERIFY(Pixel(5, 0) != 0xFF0000u);
        QTest::keyClick(app_->Window()->Canvas(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Order(), before);
        // Released over its own entry: nothing moves, nothing is recorded.
        QTest::mousePress(List(), Qt::LeftButton, Qt::NoModifier, Entry(1, 10, 10));
        QTest::mouseMove(List(), Entry(1, 12, 20));
        QTest::mouseRelease(List(), Qt::LeftButton, Qt::NoModifier, Entry(1, 12, 20));
        QCOMPARE(Order(), before);
    }

    void DroppedPicturesBecomeLayers() {
        const QString path = WritePicture(*dir_, QStringLiteral("ink.png"));
        QVERIFY(!path.isEmpty());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(dir_->filePath(QStringLiteral("none.png"))),
                      QUrl::fromLocalFile(path)});
        const QPointF at = List()->mapTo(Window(), QPoint(20, 10));
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window(), &drop);
        // The second file cannot be read: the batch stops there with one message.
        QCOMPARE(dialogs_->errors.size(), 1);
        QCOMPARE(Doc().layers.Count(), 2);
        const Layer* added = Doc().currentLayer;
        QCOMPARE(Doc().currentIndex, 0);
        QVERIFY(added->name == u"ink");
        QVERIFY(added->image.GetPixel(5, 5) != 0);
        QCOMPARE(int(added->image.GetPixel(20, 20)), 0);
        QVERIFY(EntryShown(0) && EntryShown(1));
    }

    // The end of a stroke redraws the layer's thumbnail in the list.
    void DrawingUpdatesTheThumbnail() {
        const auto thumbnail = [this] {
            std::vector<uint32_t> pixels;
            for (int y = 3; y < 3 + kThumbnailHeight; ++y)
                for (int x = 3; x < 3 + kThumbnailWidth; ++x) pixels.push_back(Pixel(x, y));
            return pixels;
        };
        const std::vector<uint32_t> before = thumbnail();
        CanvasWidget* canvas = app_->Window()->Canvas();
        const auto at = [this](int cx, int cy) {
            const ViewPoint p = app_->View().CanvasToWindow(cx, cy);
            return QPoint(p.x, p.y);
        };
        const QPoint from = at(20, 200), to = at(380, 200);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 10; ++i) QTest::mouseMove(canvas, from + (to - from) * i / 10);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
        QVERIFY(thumbnail() != before);
    }

    void TheListFollowsUndoRedoAndOpen() {
        QVERIFY(EntryShown(0));
        QVERIFY(!EntryShown(1));
        QTest::keyClick(app_->Window()->Canvas(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Doc().layers.Count(), 2);
        QVERIFY(EntryShown(1));
        QTest::keyClick(app_->Window()->Canvas(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Doc().layers.Count(), 1);
        QVERIFY(!EntryShown(1));
        QCOMPARE(Pixel(39, kLayerEntryHeight + 9), kListBackground);
        QTest::keyClick(app_->Window()->Canvas(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(EntryShown(1));

        // Ten layers scroll to the one empty row under the last one.
        AddLayers(8);
        QScrollBar* bar = List()->ScrollBar();
        QCOMPARE(bar->maximum(), ScrollLimit(10, List()->VisibleRows()));

        const QString path = WritePicture(*dir_, QStringLiteral("open.png"));
        QCOMPARE(app_->Window()->OpenFlow(path, false), 0);
        QCOMPARE(Doc().layers.Count(), 1);
        QVERIFY(EntryShown(0));
        QVERIFY(!EntryShown(1));
        QCOMPARE(bar->maximum(), ScrollLimit(1, List()->VisibleRows()));
    }
};

QTEST_MAIN(LayerWindowTest)
#include "layer_window_test.moc"

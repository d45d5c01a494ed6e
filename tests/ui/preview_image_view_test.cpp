// The preview window and the image view window as a user drives them: a stroke on the
// canvas reaches the preview, a click in the preview moves the main view, the image view
// steps through a folder with its keys, refuses a bad file and hands a colour to the
// current layer and a darkness to the brush.
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include "scripted_dialogs.h"
#include "application.h"
#include "brush_window.h"
#include "canvas_widget.h"
#include "draw/brush_list.h"
#include "format/png_codec.h"
#include "image_view_window.h"
#include "main_window.h"
#include "menu_button.h"
#include "preview_window.h"
#include "view/view_commands.h"
#include "view/view_flags.h"

using namespace nibora;
using namespace nibora::ui;

namespace {

// A 30 x 20 picture of one colour, as a PNG.
QString WritePicture(const QTemporaryDir& dir, const QString& name, uint32_t rgb) {
    // An empty path stands for a failure at either step, creating the picture or writing the PNG.
    RgbImage picture;
    if (!picture.Create(30, 20)) return {};
    picture.Fill(0xFF000000u | rgb);
    const QString path = dir.filePath(name);
    return savePng(picture, path.toStdString(), 6, false, -1) ? path : QString();
}

// Row by row from the top, so pixel (x, y) is at index y * w + x. The top byte is masked off,
// which keeps alpha out of the comparisons.
std::vector<uint32_t> Pixels(const RgbImage& buffer, int w, int h) {
    std::vector<uint32_t> v;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) v.push_back(buffer.GetPixel(x, y) & 0xFFFFFF);
    return v;
}

// The next popup menu: the enabled state of item `id` is noted and item `choose` chosen
// with a click (0: the menu is closed).
void AnswerNextMenu(int id, bool& enabled, int choose) {
    // Call this before the click that opens the menu. `enabled` is captured by reference and
    // written when the timer fires, so the caller's variable must live until then. Items are
    // looked up by object name; a missing `id` counts as disabled, and a missing `choose` closes
    // the menu just as 0 does.
    QTimer::singleShot(0, [id, &enabled, choose] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) qFatal("no popup menu");
        auto* item = menu->findChild<QAction*>(QString::number(id));
        enabled = item && item->isEnabled();
        auto* chosen = choose ? menu->findChild<QAction*>(QString::number(choose)) : nullptr;
        if (chosen) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        else menu->close();
    });
}

}  // namespace

// Each test drives a freshly started application in its own temporary folder. The accessors fetch
// the windows from the main window at each call, and positions are given in canvas coordinates and
// converted through the current view.
class PreviewImageViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<Application> app_;
    ScriptedDialogs* dialogs_ = nullptr;

    MainWindow* Main() { return app_->Window(); }
    CanvasWidget* Canvas() { return Main()->Canvas(); }
    PreviewWindow* Preview() { return Main()->Preview(); }
    ImageViewWindow* Viewer() { return Main()->ImageView(); }
    uint16_t WindowBits() const { return app_->Config().env.winViewFlag; }
    // Goes through the live view, so a canvas point is still hit after the view has been turned or
    // mirrored.
    QPoint At(int cx, int cy) {
        const ViewPoint p = app_->View().CanvasToWindow(cx, cy);
        return QPoint(p.x, p.y);
    }
    // The preview pixel over canvas point (cx, cy).
    QPoint PreviewAt(int cx, int cy) {
        // Distances are taken from the centre of the document, scaled, and laid out from the
        // centre of the preview. With a 400 wide document, a 160 wide preview, scale 0.4 and no
        // offset, canvas x 100 gives 80 - 40 = 40. The cast drops fractions, so converting back
        // can miss by a few canvas pixels.
        const FloatingView& v = Preview()->Preview().view;
        const Document& doc = app_->State().doc;
        return QPoint(v.clientW / 2 + static_cast<int>((cx - doc.width / 2) * v.scale) - v.offset.x,
                      v.clientH / 2 + static_cast<int>((cy - doc.height / 2) * v.scale) - v.offset.y);
    }
    void ShowWindow(int command, FloatingWindow window) {
        // The command is sent just when the window's bit in winViewFlag is clear, so a window that
        // is already shown is left as it is.
        if (!(WindowBits() & WindowFlagBit(window))) Main()->Dispatch(command);
    }
    void Key(int key) { QTest::keyClick(Viewer(), static_cast<Qt::Key>(key)); }
    QString Caption() { return Viewer()->windowTitle(); }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        app_ = StartScripted(dir_->path(), dialogs_);
        QVERIFY(app_);
        QVERIFY(QTest::qWaitForWindowExposed(Main()));
    }
    void cleanup() {
        // The application goes first, while the folder it was started in still exists.
        app_.reset();
        dir_.reset();
    }

    void PreviewFollowsAStrokeAndAClickCentresTheMainView() {
        ShowWindow(10404, FloatingWindow::Preview);
        QVERIFY(QTest::qWaitForWindowExposed(Preview()));
        Preview()->resize(160, 160);
        // The resize may reach the preview later, so this waits until the view has the new width.
        // The snapshots below are indexed by that width and must share one size.
        QTRY_COMPARE(Preview()->Preview().view.clientW, 160);
        // A reference to the live view, not a copy: `before` and `after` read the same buffer at
        // two moments.
        const FloatingView& v = Preview()->Preview().view;
        const std::vector<uint32_t> before = Pixels(v.buffer, v.clientW, v.clientH);

        // A brush stroke across the middle of the canvas, drawn in a turned and mirrored view.
        SetAngle(app_->View(), app_->State().canvasImage, 3000, false, false);
        // With the view turned and mirrored, a preview that used window coordinates instead of
        // canvas coordinates would show the stroke in the wrong place.
        ToggleMirror(app_->View(), app_->State().canvasImage, false);
        app_->State().tools.toolNo = 0;
        app_->State().tools.toolDrawType[0] = 0;
        QTest::mousePress(Canvas(), Qt::LeftButton, Qt::NoModifier, At(100, 200));
        // Ten steps of 20 canvas pixels, from x 100 to x 300 at y 200.
        for (int k = 1; k <= 10; ++k) QTest::mouseMove(Canvas(), At(100 + 20 * k, 200));
        QTest::mouseRelease(Canvas(), Qt::LeftButton, Qt::NoModifier, At(300, 200));

        const std::vector<uint32_t> after = Pixels(v.buffer, v.clientW, v.clientH);
        // `mid` lies on the stroke and `far` 160 canvas pixels above it, so one must change and
        // the other must not.
        const QPoint mid = PreviewAt(200, 200), far = PreviewAt(200, 40);
        QVERIFY(after[mid.y() * v.clientW + mid.x()] != before[mid.y() * v.clientW + mid.x()]);
        QCOMPARE(after[far.y() * v.clientW + far.x()], before[far.y() * v.clientW + far.x()]);
        // What the edits left equals the whole picture made again.
        Preview()->Refresh();
        QVERIFY(Pixels(v.buffer, v.clientW, v.clientH) == after);

        // A click jumps the main view there; Ctrl+click too with the buttons swapped.
        const QPoint target = PreviewAt(100, 300);
        QTest::mouseClick(Preview(), Qt::LeftButton, Qt::NoModifier, target);
        ViewState& view = app_->View();
        // The expected point comes from the preview's own conversion of the clicked pixel, for a
        // 400 x 400 canvas. The next check but one ties it to the intended (100, 300), with 3
        // pixels of slack because a preview pixel can cover several canvas pixels.
        const ViewPoint want = Preview()->Preview().CanvasPointAt(target.x(), target.y(), 400, 400);
        QCOMPARE(view.viewOrigin, want);
        QVERIFY(std::abs(want.x - 100) <= 3 && std::abs(want.y - 300) <= 3);
        // The jump also has to clear the scroll; a leftover amount would keep the wanted point
        // away from the middle of the window, which is checked next.
        QCOMPARE(view.viewScroll, ViewPoint{});
        QCOMPARE(view.WindowToCanvas(view.clientW / 2, view.clientH / 2), want);
        app_->Config().env.prevFlag |= kPreviewSwapButtons;
        const QPoint other = PreviewAt(300, 100);
        QTest::mouseClick(Preview(), Qt::LeftButton, Qt::ControlModifier, other);
        QCOMPARE(view.viewOrigin, Preview()->Preview().CanvasPointAt(other.x(), other.y(), 400, 400));

        // The menu sets 200 % and turns fitting off; the close box hides the window.
        bool fitEnabled = false;
        AnswerNextMenu(kPreviewMenuFit, fitEnabled, kPreviewMenuScaleFirst + 10);
        QTest::mouseClick(Preview()->Button(), Qt::LeftButton);
        // The scale is kept in hundredths of a percent, so 20000 is the 200.00% of the title.
        // Choosing a fixed scale also clears the fit bit.
        QCOMPARE(app_->Config().env.prevScale, 20000);
        QCOMPARE(app_->Config().env.prevFlag & kPreviewFit, 0);
        QCOMPARE(Preview()->windowTitle(), QStringLiteral("prev [200.00%] "));
        Preview()->close();
        // Closing must clear the window's bit as well as hide it, since ShowWindow goes by that
        // bit.
        QVERIFY(!(WindowBits() & WindowFlagBit(FloatingWindow::Preview)));
        QVERIFY(!Preview()->isVisible());
    }

    // The mixed case of the names tests the folder order: ignoring case it is a, B, c, while plain
    // byte order would put B.png before a.png and the first step right would land on c.png.
    void ImageViewStepsThroughItsFolder() {
        QTemporaryDir pictures;
        const QString a = WritePicture(pictures, QStringLiteral("a.png"), 0xFF0000);
        QVERIFY(!WritePicture(pictures, QStringLiteral("B.png"), 0x00FF00).isEmpty());
        QVERIFY(!WritePicture(pictures, QStringLiteral("c.png"), 0x0000FF).isEmpty());
        ShowWindow(10405, FloatingWindow::ImageView);
        QVERIFY(QTest::qWaitForWindowExposed(Viewer()));
        // The scripted dialog returns this path when the O key asks for a file, so it has to be
        // set before the key is sent.
        dialogs_->openPath = a;
        Key(Qt::Key_O);
        QCOMPARE(QString::fromStdString(app_->Config().env.imgViewDir), pictures.path());
        // The middle of the view lies inside the 30 x 20 picture at both 100 % and 200 %, so its
        // colour tells which file is shown.
        const auto centre = [this] {
            const FloatingView& v = Viewer()->Viewer().view;
            return v.buffer.GetPixel(v.clientW / 2, v.clientH / 2) & 0xFFFFFF;
        };
        QCOMPARE(Caption(), QStringLiteral("[100.00%] a.png"));
        QCOMPARE(centre(), 0xFF0000u);
        const struct {
            int key;
            const char* caption;
            uint32_t colour;
        } steps[] = {
            {Qt::Key_Right, "[100.00%] B.png", 0x00FF00}, {Qt::Key_Right, "[100.00%] c.png", 0x0000FF},
            {Qt::Key_Right, "[100.00%] c.png", 0x0000FF},  // the last file: nothing happens
            {Qt::Key_Left, "[100.00%] B.png", 0x00FF00},   {Qt::Key_Up, "[200.00%] B.png", 0x00FF00},
            {Qt::Key_Z, "[100.00%] B.png", 0x00FF00},
        };
        // The steps build on one another: Left returns to B.png from c.png, Up doubles the scale
        // there, and Z brings it back to 100 %.
        for (const auto& s : steps) {
            Key(s.key);
            QCOMPARE(Caption(), QString::fromUtf8(s.caption));
            QCOMPARE(centre(), s.colour);
        }
        // C empties the view: the caption falls back to text 40105 and the middle shows the
        // background.
        Key(Qt::Key_C);
        QCOMPARE(Caption(), app_->Text(40105));
        QCOMPARE(centre(), kImageViewBackground);
        QVERIFY(dialogs_->errors.isEmpty());
    }

    void UnreadableFileShowsItsMessageAndLeavesTheWindowEmpty() {
        const QString good = WritePicture(*dir_, QStringLiteral("good.png"), 0x123456);
        const QString bad = dir_->filePath(QStringLiteral("bad.png"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A valid PNG signature followed by junk, so the file looks like a PNG at its start and
        // fails when the rest is read.
        f.write("\x89PNG\r\n\x1a\n broken");
        f.close();
        ShowWindow(10405, FloatingWindow::ImageView);
        QVERIFY(QTest::qWaitForWindowExposed(Viewer()));
        // A good picture is loaded first; otherwise an empty window at the end would prove nothing
        // about the failed load.
        QVERIFY(Viewer()->LoadImage(good, false));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(bad)});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers the event before it returns, so the acceptance and the outcome of the
        // drop can be checked right away. The MIME data belongs to this function and outlives both
        // events.
        QApplication::sendEvent(Viewer(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Viewer(), &drop);
        QCOMPARE(dialogs_->errors, QStringList{app_->Ui().ErrorText(41000)});
        QVERIFY(!Viewer()->Viewer().HasImage());
        QCOMPARE(Caption(), app_->Text(40105));
        const FloatingView& v = Viewer()->Viewer().view;
        // No pixel of the earlier good picture may remain anywhere in the buffer, not just at its
        // centre.
        for (const uint32_t pixel : Pixels(v.buffer, v.clientW, v.clientH)) QCOMPARE(pixel, kImageViewBackground);
    }

    void RightClickGivesTheColourToTheLayerAndTheDarknessToTheBrush() {
        ShowWindow(10405, FloatingWindow::ImageView);
        QVERIFY(QTest::qWaitForWindowExposed(Viewer()));
        // The picture covers the middle of the window, so the right click there picks up its
        // colour.
        const QPoint centre(Viewer()->width() / 2, Viewer()->height() / 2);

        QVERIFY(Viewer()->LoadImage(WritePicture(*dir_, QStringLiteral("ink.png"), 0xC03020), false));
        bool densityEnabled = false;
        // One menu answers two questions: whether the brush entry is enabled for this colour, and
        // what choosing the layer entry does.
        AnswerNextMenu(image_view_menu::kBrushDensity, densityEnabled, image_view_menu::kLayerColour);
        QTest::mouseClick(Viewer(), Qt::RightButton, Qt::NoModifier, centre);
        QVERIFY(densityEnabled);
        QCOMPARE(app_->State().doc.currentLayer->colour, 0xC03020u);

        QVERIFY(Viewer()->LoadImage(WritePicture(*dir_, QStringLiteral("grey.png"), 0x808080), false));
        AnswerNextMenu(image_view_menu::kBrushDensity, densityEnabled, image_view_menu::kBrushDensity);
        QTest::mouseClick(Viewer(), Qt::RightButton, Qt::NoModifier, centre);
        // The grey's darkness must arrive in the working brush; the expected value is computed by
        // ColourDarkness instead of being written out here.
        QCOMPARE(static_cast<int>(app_->Brushes().Working().record.density), ColourDarkness(0x808080));

        // White has no darkness: the brush entry is disabled.
        QVERIFY(Viewer()->LoadImage(WritePicture(*dir_, QStringLiteral("white.png"), 0xFFFFFF), false));
        AnswerNextMenu(image_view_menu::kBrushDensity, densityEnabled, 0);
        QTest::mouseClick(Viewer(), Qt::RightButton, Qt::NoModifier, centre);
        // The flag was still true from the grey picture, so false here must come from the menu
        // just opened. That menu was closed without a choice.
        QVERIFY(!densityEnabled);
        QVERIFY(dialogs_->errors.isEmpty());
    }
};

QTEST_MAIN(PreviewImageViewTest)
#include "preview_image_view_test.moc"

/*
 * Shows a reference picture in a floating window and turns mouse, key, menu and drop input into
 * changes of viewer_. Menu and keys meet in Command, while files from the open dialog, a drop or a
 * step to a neighbour meet in LoadImage. Changes of picture or zoom end in Shown, which fits the
 * window, limits the offset and renders. Painting copies the viewer's buffer, so a change is
 * visible only after RenderAll has drawn it there.
 */
#include "image_view_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QUrl>
#include <algorithm>

#include "app/builtin_texts.h"
#include "app/menu_model.h"
#include "app/picture_folder.h"
#include "app/text_table.h"
#include "application.h"
#include "rgb_image_view.h"
#include "brush_window.h"
#include "dialogs.h"
#include "file_filter.h"
#include "format/image_reader.h"
#include "main_window.h"
#include "menu_button.h"
#include "model_menu.h"
#include "saved_rect.h"
#include "session/settings.h"

namespace nibora::ui {

namespace {
constexpr int kMinSide = 100;
constexpr int kFirstW = 240, kFirstH = 240;
constexpr int kNoImageText = 40105;
constexpr int kLoadFailedText = 41000;
constexpr int kPictureFilters = 40000;

}  // namespace

ImageViewWindow::ImageViewWindow(Application& app, MainWindow& main)
    : QWidget(&main, Qt::Tool), app_(app), main_(main), viewer_(app.Config().env.imgVFlag) {
    setObjectName(QStringLiteral("ImageView"));
    // Showing the window leaves the keyboard focus where it was, so work in the main window goes
    // on.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt does not clear the background first, so paintEvent has to cover the whole exposed area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(kMinSide, kMinSide);
    // At most one of the two fits.
    uint16_t& flag = app_.Config().env.imgVFlag;
    // When the settings hold both bits, fitting the image wins and fitting the window is dropped.
    if ((flag & kImageViewFitImage) && (flag & kImageViewFitWindow)) flag &= ~kImageViewFitWindow;
    // Made before the resize, because resizeEvent moves the button.
    button_ = new MenuButton(this);
    connect(button_, &MenuButton::clicked, this, &ImageViewWindow::ShowMenu);
    resize(kFirstW, kFirstH);
    ApplyLanguage();
}

void ImageViewWindow::ApplyLanguage() {
    setWindowTitle(QString::fromStdString(viewer_.Caption(app_.Text(kNoImageText).toStdString())));
}

void ImageViewWindow::RenderAll() {
    viewer_.Render();
    update();
}

// The order matters: the window takes its fitted size first, then the offset is limited for the
// resulting view, and the picture is rendered last.
void ImageViewWindow::Shown() {
    ApplyLanguage();
    if (viewer_.FitWindow()) {
        if (const std::optional<ViewPoint> size = viewer_.FittedClientSize()) {
            // Neither side goes below the minimum: a fitted size of 60 x 300 gives a window of 100
            // x 300.
            resize(std::max(size->x, kMinSide), std::max(size->y, kMinSide));  // lays out again
        }
    }
    if (viewer_.HasImage()) viewer_.view.ClampOffset(viewer_.image.Width(), viewer_.image.Height());
    RenderAll();
}

// Reads into a local picture first, and the viewer changes once the result is known. On failure
// the previous picture is cleared too, not kept.
bool ImageViewWindow::LoadImage(const QString& path, bool remember) {
    LoadedImage loaded;
    const ReadResult result = loadImage(path.toStdString(), loaded);
    if (result != ReadResult::Ok) {
        app_.ShowError(kLoadFailedText);
        viewer_.Clear();
        Shown();
        return false;
    }
    // Reached only after a successful read, so a broken file does not change the remembered
    // folder.
    if (remember) app_.Config().env.imgViewDir = QFileInfo(path).absolutePath().toStdString();
    // The pixels are moved out of loaded, which must not be used after this.
    viewer_.Show(std::move(loaded.image), path.toStdString());
    Shown();
    return true;
}

void ImageViewWindow::OpenImage() {
    const std::string filter = app_.Texts().Text(text_section::kFileFilters, 0, kPictureFilters);
    const QString path =
        app_.Ui().AskOpenPath(this, QtFilter(filter), QString::fromStdString(app_.Config().env.imgViewDir));
    // An empty path means no file was chosen; the picture shown stays as it is.
    if (!path.isEmpty()) LoadImage(path, true);
}

void ImageViewWindow::StepImage(bool next) {
    if (!viewer_.HasImage()) return;
    const std::filesystem::path to = NeighbourPicture(viewer_.path, next);
    // With no neighbour the present picture stays. Stepping passes false, so the folder of the
    // open dialog is left alone.
    if (!to.empty()) LoadImage(QString::fromStdString(to.string()), false);
}

void ImageViewWindow::Command(int id) {
    namespace m = image_view_menu;
    switch (id) {
        case m::kOpen: OpenImage(); return;
        case m::kNext: StepImage(true); return;
        case m::kPrevious: StepImage(false); return;
        case m::kClear:
            viewer_.Clear();
            Shown();
            return;
        case m::kZoomIn:
        case m::kZoomOut:
            // ZoomStep reports whether anything changed; without a change the window is neither
            // fitted nor drawn again.
            if (viewer_.ZoomStep(id == m::kZoomIn)) Shown();
            return;
        case m::kFitImage:
        case m::kFitWindow:
            viewer_.ToggleFit(id);
            Shown();
            return;
        default:
            // The fixed zoom entries are consecutive ids, and the offset from the first is the
            // index given to SetMenuZoom. The range test must come first, as unknown ids also land
            // here.
            if (id >= m::kZoomFirst && id < m::kZoomFirst + m::kZoomCount && viewer_.SetMenuZoom(id - m::kZoomFirst))
                Shown();
            return;
    }
}

void ImageViewWindow::ShowMenu() {
    // The lambda gives the check state: the two fit entries follow the viewer, any other entry
    // gets false.
    const int id = RunModelMenu(this, app_.Texts(), kImageViewMenu, button_->MenuPos(), [this](int item) {
        return item == image_view_menu::kFitImage ? viewer_.FitImage()
                                                  : item == image_view_menu::kFitWindow && viewer_.FitWindow();
    });
    if (id) Command(id);
}

void ImageViewWindow::ShowPickMenu(QPoint pos) {
    // The colour is read before the menu opens, so the choice applies to the pixel that was
    // clicked. The position is in window coordinates and is mapped to the screen just for the
    // menu.
    const std::optional<PickedColour> picked = viewer_.PickAt(pos.x(), pos.y());
    if (!picked) return;
    const int id = RunModelMenu(
        this, app_.Texts(), kImagePickMenu, mapToGlobal(pos), {},
        [&picked](int item) { return item != image_view_menu::kBrushDensity || picked->darkness != 0; });
    if (id) UseColour(id, *picked);
}

void ImageViewWindow::UseColour(int id, const PickedColour& picked) {
    if (id == image_view_menu::kLayerColour) {
        Layer* layer = app_.State().doc.currentLayer;
        // Without a current layer the colour has nowhere to go and the command does nothing.
        if (!layer) return;
        layer->colour = picked.colour;
        main_.RefreshAll();  // the layer window is redrawn with it
    } else if (id == image_view_menu::kBrushDensity && picked.darkness > 0) {
        main_.BrushSettings()->SetDensity(picked.darkness);
    }
}

// --- events ---

void ImageViewWindow::paintEvent(QPaintEvent* event) {
    PaintBackBuffer(*this, *event, viewer_.view.buffer, kImageViewBackground);
}

void ImageViewWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The viewer takes the new size before RenderAll draws into it.
    viewer_.Resize(width(), height());
    button_->move(width() - MenuButton::kSide, 0);
    ApplyLanguage();
    RenderAll();
}

void ImageViewWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // A drag needs a picture; while one is running, the right button opens no menu.
    if (event->button() == Qt::LeftButton && viewer_.HasImage()) {
        dragging_ = true;
        last_ = pos;
    } else if (event->button() == Qt::RightButton && !dragging_) {
        ShowPickMenu(pos);
    }
}

void ImageViewWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const QPoint pos = event->position().toPoint();
    if (viewer_.ScrollMove({last_.x(), last_.y()}, {pos.x(), pos.y()})) RenderAll();
    // Moved on even when nothing scrolled, so the next step is measured from the latest position
    // and not from where the drag began.
    last_ = pos;
}

void ImageViewWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
}

void ImageViewWindow::keyPressEvent(QKeyEvent* event) {
    namespace m = image_view_menu;
    int id = 0;
    switch (event->key()) {
        case Qt::Key_O: id = m::kOpen; break;
        case Qt::Key_Right: id = m::kNext; break;
        case Qt::Key_Left: id = m::kPrevious; break;
        case Qt::Key_C: id = m::kClear; break;
        case Qt::Key_Up: id = m::kZoomIn; break;
        case Qt::Key_Down: id = m::kZoomOut; break;
        case Qt::Key_Z: id = m::kZoom100; break;
        default: QWidget::keyPressEvent(event); return;
    }
    // Ctrl and Alt combinations go to the base class, so Ctrl+Z does not set the zoom as a plain Z
    // does. Shift is not tested and makes no difference.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    Command(id);
}

void ImageViewWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Takes any URL for now; dropEvent decides whether the first one is a local file.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void ImageViewWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Just the first of several dropped files counts; a remote address is not accepted.
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    LoadImage(urls.first().toLocalFile(), true);
}

void ImageViewWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps Qt from hiding the window itself; showing and hiding is left to the
    // command.
    event->ignore();
    main_.Dispatch(10405);
}

// --- placement ---

void ImageViewWindow::PlaceFromLayout(const WindowLayout& l) {
    if (l.imgVLeft == kUnplaced) {
        // No stored place yet: the offset is 240 + 260 = 500 across and 240 + 40 = 280 down, so a
        // main window ending at (1919, 1079) puts this one at (1419, 799).
        move(main_.geometry().bottomRight() - QPoint(kFirstW + 260, kFirstH + 40));
        return;
    }
    setGeometry(LoadRect(l.imgVLeft, l.imgVTop, l.imgVRight, l.imgVBottom, kMinSide));
}

void ImageViewWindow::StoreLayout(WindowLayout& l) const {
    // geometry() excludes the window frame, as does the setGeometry call that restores it, so the
    // window does not creep between runs.
    StoreRect(geometry(), l.imgVLeft, l.imgVTop, l.imgVRight, l.imgVBottom);
}

}  // namespace nibora::ui

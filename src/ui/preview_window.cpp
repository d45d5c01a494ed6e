/*
 * Shows the canvas in a small floating window and lets the mouse scroll that view or move the main
 * one. The work is split: preview_ holds the view state and renders into a buffer, and paintEvent
 * puts that buffer on screen, so a change becomes visible only after a render followed by
 * update(). shownW_ and shownH_ remember the canvas size the view was last fitted to; Refresh and
 * UpdateRect compare them with the document and start over through Reset when they differ.
 */
#include "preview_window.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <algorithm>

#include "app/menu_model.h"
#include "application.h"
#include "rgb_image_view.h"
#include "main_window.h"
#include "menu_button.h"
#include "model_menu.h"
#include "saved_rect.h"
#include "session/settings.h"

namespace nibora::ui {

namespace {
constexpr int kMinSide = 80;
constexpr int kFirstSide = 200;
}  // namespace

PreviewWindow::PreviewWindow(Application& app, MainWindow& main)
    : QWidget(&main, Qt::Tool),
      app_(app),
      main_(main),
      preview_(app.Config().env.prevScale, app.Config().env.prevFlag) {
    setObjectName(QStringLiteral("Preview"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt no longer clears the background before painting, so paintEvent has to cover the exposed
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(kMinSide, kMinSide);
    if (app_.Config().env.prevScale < 1) app_.Config().env.prevScale = 10000;
    preview_.Create();
    // Must exist before the first resize event, because resizeEvent moves it.
    button_ = new MenuButton(this);
    connect(button_, &MenuButton::clicked, this, &PreviewWindow::ShowMenu);
    resize(kFirstSide, kFirstSide);
    setWindowTitle(QString::fromStdString(preview_.Caption()));
}

int PreviewWindow::CanvasW() const { return app_.State().doc.width; }
int PreviewWindow::CanvasH() const { return app_.State().doc.height; }

void PreviewWindow::RenderAll() {
    // The caption is read again with each full render, so a command that changes it shows up in
    // the title too.
    setWindowTitle(QString::fromStdString(preview_.Caption()));
    preview_.Render(app_.State().canvasImage, app_.View().settings.canvasBkCol);
    update();
}

void PreviewWindow::Refresh() {
    if (CanvasW() != shownW_ || CanvasH() != shownH_) {
        Reset();
        return;
    }
    RenderAll();
}

void PreviewWindow::Reset() {
    shownW_ = CanvasW();
    shownH_ = CanvasH();
    preview_.Reset(shownW_, shownH_);
    RenderAll();
}

void PreviewWindow::UpdateRect(const Box& b) {
    if (b.Empty()) return;
    // A changed canvas size makes the mapping from canvas to window stale, so a partial render
    // would land in the wrong place; the whole view is fitted again instead.
    if (CanvasW() != shownW_ || CanvasH() != shownH_) {
        Reset();
        return;
    }
    const std::optional<Rect> r = preview_.WindowRectOf(shownW_, shownH_, b.x1, b.y1, b.Width(), b.Height());
    // No window rectangle for this box means there is nothing to redraw.
    if (!r) return;
    preview_.Render(app_.State().canvasImage, app_.View().settings.canvasBkCol, *r);
    update(QRect(r->x, r->y, r->w, r->h));
}

void PreviewWindow::Command(int id) {
    if (preview_.Command(id, CanvasW(), CanvasH()) == PreviewCommand::Render) RenderAll();
}

void PreviewWindow::ShowMenu() {
    const int id = RunModelMenu(this, app_.Texts(), kPreviewMenu, button_->MenuPos(),
                                [this](int item) { return preview_.Checked(item); });
    if (id) Command(id);
}

// --- events ---

void PreviewWindow::paintEvent(QPaintEvent* event) {
    PaintBackBuffer(*this, *event, preview_.view.buffer, app_.View().settings.canvasBkCol);
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Recording the size here keeps the next Refresh from resetting a view that was just fitted to
    // the same canvas.
    shownW_ = CanvasW();
    shownH_ = CanvasH();
    preview_.Resize(width(), height(), shownW_, shownH_);
    button_->move(width() - MenuButton::kSide, 0);
    RenderAll();
}

void PreviewWindow::Jump(QPoint pos) {
    main_.ShowCanvasPoint(preview_.CanvasPointAt(pos.x(), pos.y(), CanvasW(), CanvasH()));
}

void PreviewWindow::mousePressEvent(QMouseEvent* event) {
    // One drag at a time: a second button pressed meanwhile is ignored, and mouseReleaseEvent ends
    // the drag only for the button that began it.
    if (drag_ != PreviewDrag::None) return;
    const Qt::MouseButton button = event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton) return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    drag_ = preview_.PressMode(button == Qt::LeftButton, mods & Qt::ControlModifier, mods & Qt::ShiftModifier);
    dragButton_ = button;
    last_ = event->position().toPoint();
    if (drag_ == PreviewDrag::Jump) Jump(last_);
}

void PreviewWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (drag_ == PreviewDrag::Jump) {
        Jump(pos);
    } else if (drag_ == PreviewDrag::Scroll) {
        if (preview_.ScrollMove({last_.x(), last_.y()}, {pos.x(), pos.y()}, CanvasW(), CanvasH())) RenderAll();
    }
    // Moves on with each event, so ScrollMove gets steps rather than the distance from the press:
    // going from x = 50 to 53 and then 58 passes 50 to 53, then 53 to 58.
    last_ = pos;
}

void PreviewWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == dragButton_) {
        drag_ = PreviewDrag::None;
        dragButton_ = Qt::NoButton;
    }
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    // The window does not close itself; the request goes to the main window as a command.
    event->ignore();
    main_.Dispatch(10404);
}

// --- placement ---

void PreviewWindow::PlaceFromLayout(const WindowLayout& l) {
    // The left edge alone marks a layout without a stored place. The window then goes 8 pixels
    // right of and 240 above the main window's bottom left corner, which leaves about 40 pixels
    // below its first height of 200.
    if (l.prevLeft == kUnplaced) {
        move(main_.geometry().bottomLeft() + QPoint(8, -kFirstSide - 40));
        return;
    }
    setGeometry(LoadRect(l.prevLeft, l.prevTop, l.prevRight, l.prevBottom, kMinSide));
}

void PreviewWindow::StoreLayout(WindowLayout& l) const {
    // geometry() leaves out the window frame, as setGeometry does when the place is restored, so
    // the window does not creep by the frame's width between sessions.
    StoreRect(geometry(), l.prevLeft, l.prevTop, l.prevRight, l.prevBottom);
}

}  // namespace nibora::ui

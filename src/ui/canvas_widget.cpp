#include "canvas_widget.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTabletEvent>
#include <QWheelEvent>
#include <chrono>

#include "application.h"
#include "dialogs.h"
#include "document_controller.h"
#include "input/tablet.h"
#include "input/virtual_key.h"
#include "main_window.h"
#include "rgb_image_view.h"
#include "session/draw_operation.h"
#include "session/scale_rotate_preview.h"
#include "util/progress.h"
#include "view/view_commands.h"

namespace nibora::ui {

CanvasWidget::CanvasWidget(Application& app, MainWindow& window, QWidget* parent)
    : QWidget(parent), app_(app), window_(window) {
    setObjectName(QStringLiteral("Client"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TabletTracking);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(16, 16);
    clock_ = [] {
        using namespace std::chrono;
        return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
    SetCursorFile(app.Config().env.cursorName);
}

bool CanvasWidget::SetCursorFile(const std::string& name) {
    if (!drawCursor_.SetFile(name, app_.Paths())) return false;
    ResetCursor();
    return true;
}

void CanvasWidget::ResetCursor() {
    const int tool = app_.State().tools.toolNo;
    const QCursor* cursor = drawCursor_.Cursor();
    if (cursor && (tool == kToolBrush || tool == kToolDot)) {
        setCursor(*cursor);
    } else {
        unsetCursor();
    }
}

ToolEnv CanvasWidget::Env() {
    return ToolEnv{app_.State(), app_.View(),  app_.Config().env, app_.Brushes(),
                   app_.Keys(),  app_.Tool(),  *this,             &app_.Gradations().current,
                   &app_.TextPlacing()};
}

namespace {

// The status bar's progress bar (object name "5001") as a Progress.
class BarProgress final : public Progress {
public:
    explicit BarProgress(QProgressBar* bar) : bar_(bar) {}
    void SetRange(int maximum) override { bar_->setRange(0, maximum); }
    void SetPosition(int position) override { bar_->setValue(position); }
    void SetStep(int step) override { step_ = step; }
    void Step() override { bar_->setValue(bar_->value() + step_); }

private:
    QProgressBar* bar_;
    int step_ = 1;
};

QProgressBar* StatusBar(QWidget& window) { return window.findChild<QProgressBar*>(QStringLiteral("5001")); }

}  // namespace

Progress* CanvasWidget::StatusProgress() {
    QProgressBar* bar = StatusBar(window_);
    if (!bar) return nullptr;
    bar->setValue(0);
    bar->show();
    statusProgress_ = std::make_unique<BarProgress>(bar);
    return statusProgress_.get();
}

void CanvasWidget::ProgressDone() {
    if (QProgressBar* bar = StatusBar(window_)) bar->hide();
    statusProgress_.reset();
}

void CanvasWidget::RedrawView(bool smooth) {
    nibora::RedrawView(app_.View(), app_.State().canvasImage, smooth);
    // A running drag's rubber bands were painted over: put them back so that erasing them
    // later inverts them away.
    if (DragActive(app_.Tool())) {
        ToolEnv env = Env();
        RestoreRubberBands(env);
    }
    update();
}

void CanvasWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ViewState& view = app_.View();
    // The first real size keeps the canvas point chosen for the reference point (the
    // canvas centre of a new document); later ones keep the point at the old centre.
    std::optional<ViewPoint> keep;
    if (view.clientW <= 0 || view.clientH <= 0) keep = view.viewOrigin;
    ResizeView(view, app_.State().canvasImage, width(), height(), true, keep);
    if (DragActive(app_.Tool())) {
        ToolEnv env = Env();
        RestoreRubberBands(env);
    }
    update();
    emit ViewUpdated();
}

void CanvasWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    RgbImage& buffer = app_.View().windowBuffer;
    if (buffer.Empty()) {
        painter.fillRect(event->rect(), QColor::fromRgb(app_.View().settings.canvasBkCol));
        return;
    }
    // The window buffer's memory is shown as it is: no copy.
    const QImage image = ImageOver(buffer);
    for (const QRect& r : event->region()) painter.drawImage(r.topLeft(), image, r);
}

// --- input ---

void CanvasWidget::NoteModifiers(Qt::KeyboardModifiers mods) { mods_ = mods; }

int CanvasWidget::ButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton: return kButtonLeft;
        case Qt::RightButton: return kButtonRight;
        case Qt::MiddleButton: return kButtonMiddle;
        default: return -1;
    }
}

void CanvasWidget::mousePressEvent(QMouseEvent* event) {
    NoteModifiers(event->modifiers());
    lastPos_ = ViewPoint{static_cast<int32_t>(event->position().x()), static_cast<int32_t>(event->position().y())};
    const int button = ButtonOf(event->button());
    if (button < 0) return;
    if (button == kButtonLeft && !window_.isActiveWindow()) window_.activateWindow();
    setFocus(Qt::MouseFocusReason);
    ToolEnv env = Env();
    PointerDown(env, button, false, true);
}

void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click is two presses to the tool (further clicks of the multi-click drags).
    mousePressEvent(event);
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event) {
    NoteModifiers(event->modifiers());
    lastPos_ = ViewPoint{static_cast<int32_t>(event->position().x()), static_cast<int32_t>(event->position().y())};
    ToolEnv env = Env();
    PointerMove(env, true);
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
    NoteModifiers(event->modifiers());
    lastPos_ = ViewPoint{static_cast<int32_t>(event->position().x()), static_cast<int32_t>(event->position().y())};
    const int button = ButtonOf(event->button());
    if (button < 0) return;
    ToolEnv env = Env();
    PointerUp(env, button, true);
}

void CanvasWidget::tabletEvent(QTabletEvent* event) {
    // Accepting the event keeps Qt from sending the mouse events it would make from it.
    event->accept();
    NoteModifiers(event->modifiers());
    const QPointF pos = event->position();
    lastPos_ = ViewPoint{static_cast<int32_t>(pos.x()), static_cast<int32_t>(pos.y())};
    uint32_t buttons = 0;
    // The tip is the left button; the barrel switches are the middle and right ones.
    if (event->buttons() & Qt::LeftButton) buttons |= kTabletTip;
    if (event->buttons() & Qt::MiddleButton) buttons |= kTabletSide1;
    if (event->buttons() & Qt::RightButton) buttons |= kTabletSide2;
    if (event->type() == QEvent::TabletRelease) {
        if (event->button() == Qt::LeftButton) buttons &= ~kTabletTip;
        if (event->button() == Qt::MiddleButton) buttons &= ~kTabletSide1;
        if (event->button() == Qt::RightButton) buttons &= ~kTabletSide2;
    }
    const bool eraser = event->pointerType() == QPointingDevice::PointerType::Eraser;
    const TabletPacket packet = MakeTabletPacket(eraser, buttons, pos.x(), pos.y(), event->pressure(), kMaxPressure);
    ToolEnv env = Env();
    env.tool.tablet.maxPressure = kMaxPressure;
    // Tablet events are accepted, so Qt makes no mouse events from them: the packets drive
    // the drags that follow the mouse too.
    env.tool.tablet.mouseEcho = true;
    OnPacket(env, packet);
}

void CanvasWidget::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (DragActive(app_.Tool())) return;
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    ToolEnv env = Env();
    WheelStep(env, delta > 0);
}

bool CanvasWidget::event(QEvent* e) {
    // Tab and Backtab are commands here, not focus moves.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::event(e);
}

void CanvasWidget::keyPressEvent(QKeyEvent* event) {
    NoteModifiers(event->modifiers());
    const int code = VirtualKeyFromQtKey(event->key(), event->modifiers() & Qt::KeypadModifier);
    if (code > 0) keys_.Press(code);
    if (event->isAutoRepeat() && DragActive(app_.Tool())) return;
    if (DragActive(app_.Tool())) {
        // The running drag receives Backspace, Enter and Escape; other keys wait.
        if (code == vk::kBack || code == vk::kReturn || code == vk::kEscape) {
            ToolEnv env = Env();
            DragKey(env, code);
        }
        return;
    }
    if (code > 0) window_.OnKeyDown(code, event->modifiers());
}

void CanvasWidget::keyReleaseEvent(QKeyEvent* event) {
    NoteModifiers(event->modifiers());
    if (event->isAutoRepeat()) return;
    const int code = VirtualKeyFromQtKey(event->key(), event->modifiers() & Qt::KeypadModifier);
    if (code > 0) keys_.Release(code);
}

void CanvasWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    keys_.ReleaseAll();
    // Losing the focus takes the mouse away from a running drag: end it now rather than
    // leave its bands and its edit open.
    if (DragActive(app_.Tool()) && event->reason() != Qt::PopupFocusReason) {
        ToolEnv env = Env();
        CancelDrag(env);
    }
}

// --- PointerHost ---

ViewPoint CanvasWidget::CursorPos() const { return lastPos_; }

bool CanvasWidget::KeyHeld(int virtualKey) const {
    switch (virtualKey) {
        case vk::kControl: return mods_ & Qt::ControlModifier;
        case vk::kShift: return mods_ & Qt::ShiftModifier;
        case vk::kMenu: return mods_ & Qt::AltModifier;
        default: return keys_.IsHeld(virtualKey);
    }
}

uint32_t CanvasWidget::TickMs() const { return clock_(); }

// Qt grabs the mouse for the widget that got the press until the release.
void CanvasWidget::CaptureMouse() {}
void CanvasWidget::ReleaseMouse() {}

bool CanvasWidget::ModalDialogOpen() const { return QApplication::activeModalWidget() != nullptr; }

void CanvasWidget::CanvasChanged(const Box& b, bool showNow) {
    if (b.Empty()) return;
    window_.CanvasBoxChanged(b);
    const auto rect = RenderCanvasRect(app_.View(), app_.State().canvasImage, b.x1, b.y1, b.Width(), b.Height());
    if (!rect) return;
    if (showNow) repaint(QRect(rect->x, rect->y, rect->w, rect->h));
    else update(QRect(rect->x, rect->y, rect->w, rect->h));
}

void CanvasWidget::EditFinished(int layerIndex) { window_.LayerEdited(layerIndex); }

void CanvasWidget::RepaintWindow(const Rect& r) { update(QRect(r.x, r.y, r.w, r.h)); }

void CanvasWidget::ViewChanged() {
    update();
    emit ViewUpdated();
}

void CanvasWidget::BrushChanged() { window_.BrushChanged(); }

void CanvasWidget::LayersChanged() { window_.LayersChanged(); }

void CanvasWidget::ShowHint(int textId) {
    window_.ShowStatusHint(textId > 0 ? app_.Text(textId) : QString());
}

void CanvasWidget::ShowStatusText(const std::string& text) { window_.ShowStatusHint(QString::fromStdString(text)); }

void CanvasWidget::SetCursorShape(PointerCursor cursor) {
    switch (cursor) {
        case PointerCursor::Scroll: setCursor(Qt::ClosedHandCursor); break;
        case PointerCursor::Rotate: setCursor(Qt::SizeAllCursor); break;
        case PointerCursor::Wait: setCursor(Qt::WaitCursor); break;
        default: ResetCursor(); break;
    }
}

void CanvasWidget::Undo() { window_.Dispatch(10100); }

bool CanvasWidget::AskScaleRotate(ScaleRotatePreview& preview, double& scale, double& angle) {
    const bool ok = app_.Ui().AskScaleRotate(this, preview, scale, angle);
    app_.Config().env.scaleRotOpt = preview.Options();  // the preview switches and colour are kept
    return ok;
}

void CanvasWidget::CanvasResized() {
    const CanvasState& s = app_.State();
    app_.View().ResetViewOrigin(s.doc.width, s.doc.height);
    window_.UpdateStatusTexts();
    window_.RefreshAll();
}

void CanvasWidget::TextPlacingStarted() {
    // Holding the key of the text tool's "key + press" sends the focus to the preview switch.
    class Held final : public HeldKeys {
    public:
        explicit Held(const CanvasWidget& w) : w_(w) {}
        bool IsHeld(int code) const override { return w_.KeyHeld(code); }

    private:
        const CanvasWidget& w_;
    };
    constexpr int kHeldTextTool = 1408;
    window_.OpenTextDialog(HeldCommand(app_.Keys(), Held(*this), kHeldTextTool, kHeldTextTool) >= 0);
}

void CanvasWidget::ShowMessage(int textId) { app_.ShowError(textId); }

}  // namespace nibora::ui

#include "canvas_widget.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include "view/renderer.h"

namespace nibora::ui {

CanvasWidget::CanvasWidget(CanvasState& state, ViewState& view, QWidget* parent)
    : QWidget(parent), state_(state), view_(view) {
    setObjectName(QStringLiteral("Client"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(16, 16);
}

void CanvasWidget::RedrawView() {
    UpdateWindowRect(view_.ClientRect());
}

void CanvasWidget::UpdateWindowRect(const Rect& r) {
    if (r.Empty()) return;
    const bool smooth = view_.zoom < 100 || view_.angle != 0;
    RenderView(view_, state_.canvasImage, r, smooth);
    update(QRect(r.x, r.y, r.w, r.h));
}

void CanvasWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    view_.clientW = width();
    view_.clientH = height();
    view_.EnsureWindowBuffer();
    view_.UpdateScrollBars(state_.width, state_.height);
    RedrawView();
    emit ViewChanged();
}

void CanvasWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    RgbImage& buffer = view_.windowBuffer;
    if (buffer.Empty()) {
        painter.fillRect(event->rect(), QColor::fromRgb(view_.settings.canvasBkCol));
        return;
    }
    // The window buffer's memory is shown as it is: no copy.
    const QImage image(reinterpret_cast<const uchar*>(buffer.Bits()), buffer.Width(), buffer.Height(),
                       buffer.StrideBytes(), QImage::Format_RGB32);
    for (const QRect& r : event->region()) painter.drawImage(r.topLeft(), image, r);
}

}  // namespace nibora::ui

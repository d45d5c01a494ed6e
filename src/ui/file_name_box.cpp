/*
 * Paints one line of text in a frame and reports left and right mouse presses through a signal.
 * SetText stores the text and schedules a repaint; paintEvent shortens only what it draws, so
 * Text() still returns the whole stored string.
 */
#include "file_name_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace nibora::ui {

namespace {
constexpr int kInset = 4;
}

FileNameBox::FileNameBox(int id, QWidget* parent) : QFrame(parent) {
    setObjectName(QString::number(id));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMinimumWidth(60);
}

void FileNameBox::SetText(const QString& text) {
    // The box holds at most 31 UTF-16 units.
    text_ = text.left(31);
    update();
}

QSize FileNameBox::sizeHint() const { return QSize(140, fontMetrics().height() + 2 * kInset); }

void FileNameBox::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before QFrame opens its own on the same widget. The
        // frame comes last because the fill covers the whole rectangle.
        QPainter p(this);
        p.fillRect(rect(), isEnabled() ? QColor(Qt::white) : QColor(0xE0, 0xE0, 0xE0));
        p.setPen(Qt::black);
        const QRect inner = rect().adjusted(kInset, kInset, -kInset, -kInset);
        p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text_, Qt::ElideRight, inner.width()));
    }
    QFrame::paintEvent(event);
}

void FileNameBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit Clicked(false);
    else if (event->button() == Qt::RightButton) emit Clicked(true);
}

}  // namespace nibora::ui

#include "brush_list_view.h"

#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "application.h"
#include "brush_window.h"
#include "draw/brush_list.h"

namespace nibora::ui {

BrushListView::BrushListView(Application& app, BrushWindow& window, QWidget* parent)
    : QWidget(parent), app_(app), window_(window) {
    setObjectName(QStringLiteral("brushList"));
    scrollBar_ = new QScrollBar(Qt::Vertical, parent);
    scrollBar_->setObjectName(QStringLiteral("brushListScroll"));
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int v) {
        app_.Brushes().listScroll = static_cast<uint16_t>(v);
        update();
    });
    setMinimumHeight(kBrushRowHeight);
}

void BrushListView::Refresh() {
    const BrushList& list = app_.Brushes();
    const int visible = std::max(1, height() / kBrushRowHeight);
    scrollBar_->setRange(0, std::max(0, list.Count() - visible));
    scrollBar_->setPageStep(visible);
    scrollBar_->setValue(list.listScroll);
    update();
}

int BrushListView::RowAt(QPoint at) const {
    const int row = at.y() / kBrushRowHeight + scrollBar_->value();
    return at.y() >= 0 && row < app_.Brushes().Count() ? row : -1;
}

QPoint BrushListView::RowCentre(int row) const {
    return QPoint(width() / 2, (row - scrollBar_->value()) * kBrushRowHeight + kBrushRowHeight / 2);
}

void BrushListView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF4, 0xF4, 0xF4));
    const BrushList& list = app_.Brushes();
    const int first = scrollBar_->value();
    for (int row = first; row < list.Count(); ++row) {
        const int y = (row - first) * kBrushRowHeight;
        if (y > height()) break;
        const BrushEntry* e = list.At(row);
        const QRect r(0, y, width(), kBrushRowHeight);
        const bool current = e == list.Current();
        p.fillRect(r.adjusted(0, 0, 0, -1), current ? QColor(0x3A, 0x6E, 0xC0) : QColor(Qt::white));
        p.setPen(QColor(0xD8, 0xD8, 0xD8));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        // The size as a dot of up to the row's height, then the name and the slots.
        const int dot = std::clamp(e->record.size / 40, 2, kBrushRowHeight - 7);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(current ? QColor(Qt::white) : QColor(0x30, 0x30, 0x30));
        p.drawEllipse(QPointF(12, y + kBrushRowHeight / 2.0), dot / 2.0, dot / 2.0);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(current ? QColor(Qt::white) : QColor(Qt::black));
        QString marks;
        for (int s = 0; s < BrushList::kSlots; ++s) {
            if (list.Registered(s) == e) marks += QStringLiteral("[%1]").arg(s + 1);
        }
        const QRect text = r.adjusted(26, 0, -4, 0);
        p.drawText(text, Qt::AlignVCenter | Qt::AlignRight, marks);
        p.drawText(text.adjusted(0, 0, -fontMetrics().horizontalAdvance(marks) - 4, 0),
                   Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdU16String(e->record.Name()));
    }
}

void BrushListView::resizeEvent(QResizeEvent*) { Refresh(); }

void BrushListView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const int row = RowAt(at);
    if (event->button() == Qt::RightButton) {
        window_.ShowListMenu(row, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton || row < 0) return;
    window_.SelectBrush(row);
    pressedRow_ = row;
    dragging_ = false;
}

void BrushListView::mouseMoveEvent(QMouseEvent* event) {
    if (pressedRow_ < 0) return;
    if (RowAt(event->position().toPoint()) != pressedRow_) dragging_ = true;
}

void BrushListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressedRow_ < 0) return;
    if (dragging_) {
        int to = RowAt(event->position().toPoint());
        if (to < 0) to = app_.Brushes().Count() - 1;
        window_.MoveCurrentBrush(to);
    }
    pressedRow_ = -1;
    dragging_ = false;
}

void BrushListView::wheelEvent(QWheelEvent* event) {
    scrollBar_->setValue(scrollBar_->value() - event->angleDelta().y() / 120 * 3);
    event->accept();
}

}  // namespace nibora::ui

/*
 * Draws the preset list as a scrolling grid and turns clicks into calls on the brush window. The
 * pane keeps no copy of the list: painting, hit testing and the scroll range each read it from the
 * application, so Refresh has to run after the list changes to bring the range up to date.
 * CellRect and CellAt are opposite mappings that share the column count and the scroll value.
 */
#include "preset_pane.h"

#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "app/brush_controls.h"
#include "application.h"
#include "brush_window.h"
#include "draw/brush_list.h"

namespace nibora::ui {

// The top byte tells the kinds apart: 0x01000032 gives SizeText(50), while 0x00500000 shows bits
// 16 to 23, the density 80.
QString PresetText(uint32_t cell) {
    if ((cell >> 24) == 1) return QString::fromStdString(SizeText(static_cast<int>(cell & 0xFFFF)));
    return QString::number((cell >> 16) & 255);
}

PresetPane::PresetPane(Application& app, BrushWindow& window, QWidget* parent)
    : QWidget(parent), app_(app), window_(window) {
    setObjectName(QStringLiteral("presets"));
    scrollBar_ = new QScrollBar(Qt::Vertical, parent);
    scrollBar_->setObjectName(QStringLiteral("presetScroll"));
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this] { update(); });
    QFont small = font();
    small.setPixelSize(11);
    small.setStyleStrategy(QFont::NoAntialias);
    setFont(small);
    setMinimumHeight(kCellHeight);
}

// Never below 1, since Refresh and CellRect divide by it.
int PresetPane::Columns() const { return std::max(1, width() / kCellWidth); }

void PresetPane::Refresh() {
    const int count = static_cast<int>(app_.Brushes().Presets().size());
    // Rounds up: 23 presets in 5 columns need 5 rows, and with 3 rows visible the scroll value
    // runs from 0 to 2.
    const int rows = (count + Columns() - 1) / Columns();
    const int visible = std::max(1, height() / kCellHeight);
    scrollBar_->setRange(0, std::max(0, rows - visible));
    scrollBar_->setPageStep(visible);
    update();
}

QRect PresetPane::CellRect(int cell) const {
    const int row = cell / Columns() - scrollBar_->value();
    return QRect((cell % Columns()) * kCellWidth, row * kCellHeight, kCellWidth, kCellHeight);
}

int PresetPane::CellAt(QPoint at) const {
    // Integer division rounds towards zero, so y = -5 would land in row 0; a point right of the
    // last column would pick a cell of the next row.
    if (at.x() < 0 || at.y() < 0 || at.x() >= Columns() * kCellWidth) return -1;
    const int cell = (at.y() / kCellHeight + scrollBar_->value()) * Columns() + at.x() / kCellWidth;
    return cell < static_cast<int>(app_.Brushes().Presets().size()) ? cell : -1;
}

void PresetPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xEC, 0xEC, 0xEC));
    const std::vector<uint32_t>& presets = app_.Brushes().Presets();
    for (int i = 0; i < static_cast<int>(presets.size()); ++i) {
        const QRect r = CellRect(i);
        if (r.bottom() < 0 || r.top() > height()) continue;
        const bool size = (presets[i] >> 24) == 1;
        p.fillRect(r.adjusted(1, 1, -1, -1), size ? QColor(Qt::white) : QColor(0xFF, 0xF4, 0xD8));
        p.setPen(QColor(0xA0, 0xA0, 0xA0));
        p.drawRect(r.adjusted(1, 1, -2, -2));
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, PresetText(presets[i]));
    }
}

void PresetPane::resizeEvent(QResizeEvent*) { Refresh(); }

void PresetPane::mousePressEvent(QMouseEvent* event) {
    const int cell = CellAt(event->position().toPoint());
    // Handled before the cell test, so the menu also opens beside the cells, with cell -1.
    if (event->button() == Qt::RightButton) {
        window_.ShowPresetMenu(cell, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton || cell < 0) return;
    if (event->modifiers() & Qt::AltModifier) window_.RemovePreset(cell);
    else window_.ApplyPreset(cell);
}

}  // namespace nibora::ui

/*
 * Paints a small framed button by hand and emits clicked on a left press, not on the release, so
 * its owner can open a menu at MenuPos.
 */
#include "menu_button.h"

#include <QMouseEvent>
#include <QPainter>

namespace nibora::ui {

MenuButton::MenuButton(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MenuButton"));
    setFixedSize(kSide, kSide);
    setCursor(Qt::ArrowCursor);
}

QPoint MenuButton::MenuPos() const { return mapToGlobal(QPoint(width(), height())); }

void MenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xC1, 0xC1, 0xFF));
    p.setPen(Qt::white);
    // With a one-pixel pen drawRect covers one pixel more than the size given, so kSide - 1 ends
    // on the last pixel, 16.
    p.drawRect(0, 0, kSide - 1, kSide - 1);
    p.setPen(Qt::black);
    p.drawRect(1, 1, kSide - 3, kSide - 3);
    // Rows of 5, 3 and 1 pixels.
    for (int row = 0; row < 3; ++row) p.drawLine(6 + row, 10 + row, 10 - row, 10 + row);
}

void MenuButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit clicked();
}

}  // namespace nibora::ui

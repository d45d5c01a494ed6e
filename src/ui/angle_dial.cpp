/*
 * Shows an angle as a hand on a round dial and lets the left mouse button turn it. Press and drag
 * both go through TurnTo, which derives the angle from the pointer, stores it through SetAngle and
 * then emits Turned. Calling SetAngle directly repaints without emitting.
 */
#include "angle_dial.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace nibora::ui {

// Setting the lowest bit makes the side odd, so a true centre pixel exists: 40 becomes 41, with
// centre pixel 20.
AngleDial::AngleDial(QWidget* parent, int side) : QWidget(parent), side_(side | 1) {
    setFixedSize(side_, side_);
    setCursor(Qt::PointingHandCursor);
}

void AngleDial::SetAngle(double radians) {
    angle_ = radians;
    update();
}

void AngleDial::TurnTo(QPointF pos) {
    const double c = side_ / 2;  // the centre pixel
    const double dx = pos.x() - c, dy = pos.y() - c;
    // The centre itself has no direction, so the old angle stays.
    if (dx == 0 && dy == 0) return;
    SetAngle(std::atan2(dy, dx));
    emit Turned(angle_);
}

void AngleDial::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) TurnTo(event->position());
}

void AngleDial::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) TurnTo(event->position());
}

void AngleDial::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel moves to the middle of the centre pixel: side 41 gives 20.5.
    const QPointF c(side_ / 2 + 0.5, side_ / 2 + 0.5);
    const double r = side_ / 2 - 2;
    p.setPen(QPen(palette().color(QPalette::Mid), 1));
    p.setBrush(palette().color(QPalette::Base));
    p.drawEllipse(c, r, r);
    p.setPen(QPen(palette().color(QPalette::Text), 2));
    p.drawLine(c, c + QPointF(std::cos(angle_) * (r - 3), std::sin(angle_) * (r - 3)));
    p.setBrush(palette().color(QPalette::Text));
    p.drawEllipse(c, 2.5, 2.5);
}

}  // namespace nibora::ui

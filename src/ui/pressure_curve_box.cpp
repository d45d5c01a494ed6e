/*
 * Shows a curve given by one number and lets the mouse edit it. Plain presses and drags go through
 * DragTo, which stores the new exponent, repaints and emits Changed. SetExponent stores and
 * repaints without the signal, so an owner can load a value without getting it back as a change.
 */
#include "pressure_curve_box.h"

#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "draw/pressure_curve.h"

namespace nibora::ui {

PressureCurveBox::PressureCurveBox(int id, QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(id));
    setFixedSize(sizeHint());
}

void PressureCurveBox::SetExponent(int exponent) {
    exponent_ = exponent;
    update();
}

void PressureCurveBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int s = std::min(width(), height());
    p.fillRect(0, 0, s, s, isEnabled() ? QColor(Qt::white) : QColor(0xE0, 0xE0, 0xE0));
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    p.drawLine(0, s - 1, s - 1, 0);
    p.setPen(Qt::black);
    p.drawRect(0, 0, s - 1, s - 1);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    for (int x = 0; x < s; ++x) {
        const double in = static_cast<double>(x) / (s - 1);
        // Widget y grows downwards, so the output is flipped: with s = 64, output 0 lies at y = 63
        // and output 1 at y = 0.
        const QPointF pt(x, (s - 1) * (1.0 - PressureCurve(in, exponent_)));
        if (x == 0) path.moveTo(pt);
        else path.lineTo(pt);
    }
    p.setPen(QPen(QColor(0x2C, 0x6C, 0xC8), 1.5));
    p.drawPath(path);
}

void PressureCurveBox::DragTo(QPoint at) {
    const int s = std::min(width(), height());
    // Offsets from the centre with up as positive: the point (48, 16) in a 64 pixel box gives 16
    // and 16.
    const int e = PressureExponentFromDrag(at.x() - s / 2, s / 2 - at.y(), s);
    // Mouse moves that leave the exponent as it is send no signal.
    if (e == exponent_) return;
    exponent_ = e;
    update();
    emit Changed(e);
}

void PressureCurveBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (event->modifiers() & Qt::ControlModifier) {
        exponent_ = kExponentLinear;
        update();
        emit Changed(exponent_);
        return;
    }
    DragTo(event->position().toPoint());
}

void PressureCurveBox::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) DragTo(event->position().toPoint());
}

}  // namespace nibora::ui

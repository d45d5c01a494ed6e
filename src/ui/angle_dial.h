#pragma once
// A round dial for an angle: pressing or dragging on it turns its hand towards the
// pointer (the angle is atan2 of the pointer about the centre, y down, so positive turns
// clockwise). Its side is kept odd so that the centre is a pixel.
#include <QWidget>

namespace nibora::ui {

class AngleDial : public QWidget {
    Q_OBJECT
public:
    explicit AngleDial(QWidget* parent = nullptr, int side = 81);

    double Angle() const { return angle_; }  // radians
    void SetAngle(double radians);           // no Turned signal

    QSize sizeHint() const override { return QSize(side_, side_); }

signals:
    // The user turned the dial.
    void Turned(double radians);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void TurnTo(QPointF pos);

    int side_;
    double angle_ = 0;
};

}  // namespace nibora::ui

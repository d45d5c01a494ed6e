#pragma once
// A pressure curve box of the brush window: the curve output = input^(e / 100) in a
// square, set by dragging from the centre, reset to linear by Ctrl+click. Emits Changed
// with the new exponent.
#include <QWidget>

namespace nibora::ui {

class PressureCurveBox : public QWidget {
    Q_OBJECT
public:
    PressureCurveBox(int id, QWidget* parent);

    void SetExponent(int exponent);
    int Exponent() const { return exponent_; }
    QSize sizeHint() const override { return QSize(64, 64); }

signals:
    void Changed(int exponent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void DragTo(QPoint at);

    int exponent_ = 100;
};

}  // namespace nibora::ui

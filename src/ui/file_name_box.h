#pragma once
// A framed box showing one file name in black on white (light grey when disabled), cut
// with an ellipsis at the end. A left click emits Clicked(false), a right click
// Clicked(true).
#include <QFrame>

namespace nibora::ui {

class FileNameBox : public QFrame {
    Q_OBJECT
public:
    explicit FileNameBox(int id, QWidget* parent);

    void SetText(const QString& text);
    QString Text() const { return text_; }
    QSize sizeHint() const override;

signals:
    void Clicked(bool right);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString text_;
};

}  // namespace nibora::ui

#pragma once
// The small button at the top-right corner of the preview and image view windows that
// opens the window's menu: 17 x 17 pixels, light blue, framed white then black, with a
// black downward triangle near its bottom.
#include <QWidget>

namespace nibora::ui {

class MenuButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 17;
    explicit MenuButton(QWidget* parent);
    // Where the menu opens: the button's bottom-right corner, in global coordinates.
    QPoint MenuPos() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace nibora::ui

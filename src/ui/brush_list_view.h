#pragma once
// The brush list of the brush window: one 21-pixel row per brush with its name and the
// registered slots it fills, the current brush highlighted. A click selects a brush, a
// drag moves the current brush to the drop row, a right click opens the list menu on the
// row under the pointer.
#include <QWidget>

class QScrollBar;

namespace nibora::ui {

class Application;
class BrushWindow;

inline constexpr int kBrushRowHeight = 21;

class BrushListView : public QWidget {
    Q_OBJECT
public:
    BrushListView(Application& app, BrushWindow& window, QWidget* parent);

    QScrollBar* ScrollBar() const { return scrollBar_; }
    // The rows changed: the range follows, the picture is redrawn.
    void Refresh();
    // The row under a point of the view; -1 below the last.
    int RowAt(QPoint at) const;
    QPoint RowCentre(int row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    Application& app_;
    BrushWindow& window_;
    QScrollBar* scrollBar_ = nullptr;
    int pressedRow_ = -1;
    bool dragging_ = false;
};

}  // namespace nibora::ui

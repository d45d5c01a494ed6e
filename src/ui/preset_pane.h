#pragma once
// The brush window's size and density presets: a grid of cells (sizes first, then
// densities). A click applies a cell to the current brush, Alt+click removes it, a right
// click opens the preset menu.
#include <QWidget>

class QScrollBar;

namespace nibora::ui {

class Application;
class BrushWindow;

class PresetPane : public QWidget {
    Q_OBJECT
public:
    PresetPane(Application& app, BrushWindow& window, QWidget* parent);

    static constexpr int kCellWidth = 38;
    static constexpr int kCellHeight = 17;

    QScrollBar* ScrollBar() const { return scrollBar_; }
    void Refresh();
    // The cell under a point; -1 when none.
    int CellAt(QPoint at) const;
    QRect CellRect(int cell) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int Columns() const;

    Application& app_;
    BrushWindow& window_;
    QScrollBar* scrollBar_ = nullptr;
};

// The text of a preset cell: a size in pixels with one decimal, or a density.
QString PresetText(uint32_t cell);

}  // namespace nibora::ui

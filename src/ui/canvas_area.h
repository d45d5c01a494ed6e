#pragma once
// The canvas window with its two scroll bars.
#include <QWidget>

class QScrollBar;

namespace nibora::ui {

class Application;
class CanvasWidget;
class MainWindow;

class CanvasArea : public QWidget {
    Q_OBJECT
public:
    CanvasArea(Application& app, MainWindow& window, QWidget* parent = nullptr);

    CanvasWidget* Canvas() const { return canvas_; }
    QScrollBar* HorizontalBar() const { return hBar_; }
    QScrollBar* VerticalBar() const { return vBar_; }
    // Shows or hides the scroll bars and takes their ranges and positions from the view.
    void SyncScrollBars();

private:
    void BarMoved(bool horizontal, int value);

    Application& app_;
    CanvasWidget* canvas_ = nullptr;
    QScrollBar* hBar_ = nullptr;
    QScrollBar* vBar_ = nullptr;
    bool syncing_ = false;
};

}  // namespace nibora::ui

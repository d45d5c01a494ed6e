#pragma once
// The main window: menu bar, status bar and the canvas window.
#include <QMainWindow>

namespace nibora::ui {

class Application;
class CanvasWidget;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Application& app);

    CanvasWidget* Canvas() const { return canvas_; }
    // Recomposes the whole canvas and redraws the view.
    void RefreshAll();
    void UpdateTitle();

private:
    Application& app_;
    CanvasWidget* canvas_ = nullptr;
};

}  // namespace nibora::ui
